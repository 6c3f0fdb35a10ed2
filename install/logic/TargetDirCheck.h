#pragma once

class QString;

namespace dosfs {
class DosFileSystem;
}

namespace install {

// What the target-directory screen makes of the text typed as the target directory.
enum class TargetDirVerdict {
    Accepted,
    InvalidPath,      // "Invalid directory path!"
    SameAsSource,     // "Source and destination paths cannot be the same!"
};

// The checks made before anything is created or copied, in the order the first failure decides:
// no trailing backslash; at least three characters with a backslash third (so "X:\name" in
// practice); no two backslashes in a row (which also refuses network paths); not the source
// directory in any letter case. The first two characters are deliberately not examined: a drive
// that cannot hold the directory is refused later, when creating it fails.
//
// Then the directory the text stands for, resolved from the source directory as the copy resolves
// it ("." and ".." applied, ".." stopping at the drive's root, '/' separating as '\' does): a
// drive's root is an invalid path, the source directory in any spelling is the source.
TargetDirVerdict checkTargetDir(const QString &text, const QString &sourceDir);

// After the text checks: the target is the source directory itself, reached by another spelling
// (another drive, a link, a name the text checks cannot see through). Compares what the two
// paths reach on the host, device and inode; a target that does not exist is not the source.
bool reachesSourceDir(const dosfs::DosFileSystem &fileSystem, const QString &targetDir,
                      const QString &sourceDir);

// A drive letter, a colon and a backslash begin the text.
bool isFullDosPath(const QString &text);

// The directory that names the installed files outside the installer: the target directory exactly
// as typed when it is a full path (a drive letter, a colon, a backslash), otherwise the full DOS
// path it resolves to from the source directory, where the copy put the files.
QString fullTargetDir(const QString &targetDir, const QString &sourceDir);

} // namespace install
