#pragma once

class QString;

namespace dosfs {
class DosFileSystem;
}

namespace install {

// What the text of the target-directory entry stands for on this computer, for the entry's
// tooltip and accessible description: the host folder it names (a relative one from the working
// directory), or, for a host path typed as such, how to write it as a DOS path; and where the
// drives C: and Z: are. Lines are separated by '\n'.
QString targetDirHint(const dosfs::DosFileSystem &fileSystem, const QString &text);

} // namespace install
