#pragma once

#include <string>

namespace dosfs {
class DosFileSystem;
}

namespace install {

// Copies the distribution file `name` (a bare name, read from the current directory) to
// targetDir + "\" + name, expanding it when it is LZ-compressed. The destination keeps the source's
// permission bits, writable by its owner, and is replaced only once it is complete: after any
// failure the old file, or no file, is there.
//
// Throws dosfs::FileError when the source cannot be opened ("File not found", ...), the
// destination cannot be created ("File access denied" for a read-only file or a directory of that
// name), the disk is full ("Disk full") or a close fails; throws ELZCOPYERROR when the expansion
// fails otherwise.
void CopySetFile(const dosfs::DosFileSystem &fileSystem, const std::string &name, const std::string &targetDir);

} // namespace install
