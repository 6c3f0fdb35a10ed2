#pragma once

class QString;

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
TargetDirVerdict checkTargetDir(const QString &text, const QString &sourceDir);

} // namespace install
