#pragma once

#include <QString>

namespace progman {

// Whether a menu entry should run the file rather than open it: the file is a regular file that
// this user may execute and it starts like a program the kernel runs, an ELF image ("\x7fELF") or
// a script ("#!"). Execute bits alone say little: media and archives often mark every file
// executable, texts included. Only the first bytes are read; a file that cannot be read, or is no
// regular file (a FIFO, a device), is no program, and nothing here waits on it.
bool isProgramFile(const QString &hostPath);

} // namespace progman
