#include "CopySetFile.h"

#include "DosFileSystem.h"
#include "ELZCOPYERROR.h"
#include "ErrorCodes.h"
#include "FileError.h"
#include "LZCopy.h"
#include "Umask.h"

#include <sys/stat.h>

namespace install {

mode_t installedPermissions(mode_t source, mode_t umask)
{
    return (source & 0777 & ~umask) | S_IWUSR;
}

void CopySetFile(const dosfs::DosFileSystem &fileSystem, const std::string &name, const std::string &targetDir)
{
    dosfs::File source = fileSystem.openRead(name);
    dosfs::File destination = fileSystem.create(targetDir + "\\" + name,
                                                installedPermissions(source.permissions(), dosfs::processUmask()));

    int systemError = 0;
    const long written = lzexpand::LZCopy(source.handle(), destination.handle(), systemError);
    if (written < 0) {
        destination.abandon();
        // A full disk (or a file too large for the file system) is the run-time's "Disk full",
        // whichever layer met it.
        if (written == lzexpand::lzerror::Write && dosfs::fromErrno(systemError) == dosfs::ErrorCode::DiskFull)
            throw dosfs::FileError(dosfs::ErrorCode::DiskFull);
        throw ELZCOPYERROR();
    }
    destination.close();
    source.close();
}

} // namespace install
