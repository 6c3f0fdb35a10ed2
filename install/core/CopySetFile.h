#pragma once

#include <string>
#include <sys/types.h>

namespace dosfs {
class DosFileSystem;
}

namespace install {

// The permission bits of an installed file: its source's, limited by the user's umask as every file
// the user creates is, and always writable by its owner, as Windows creates it without the
// read-only attribute (files from a read-only medium would otherwise refuse the next installation).
mode_t installedPermissions(mode_t source, mode_t umask);

// Copies the distribution file `name` (a bare name, read from the current directory) to
// targetDir + "\" + name, expanding it when it is LZ-compressed. The destination gets
// installedPermissions() of the source's bits and the process's umask, and is replaced only once it
// is complete: after any failure the old file, or no file, is there.
//
// Throws dosfs::FileError when the source cannot be opened ("File not found", ...), the
// destination cannot be created ("File access denied" for a read-only file or a directory of that
// name), the disk is full ("Disk full") or a close fails; throws ELZCOPYERROR when the expansion
// fails otherwise.
void CopySetFile(const dosfs::DosFileSystem &fileSystem, const std::string &name, const std::string &targetDir);

} // namespace install
