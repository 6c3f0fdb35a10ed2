#include "install/core/CopySetFile.h"

#include "dosfs/DosFileSystem.h"
#include "dosfs/ErrorCodes.h"
#include "dosfs/FileError.h"
#include "dosfs/Umask.h"
#include "install/core/ELZCOPYERROR.h"
#include "lzexpand/LZCopy.h"

#include <sys/stat.h>

namespace install {
namespace {

// The installer's exception for a copy that failed: a full disk (or a file too large for the
// file system) is the run-time's "Disk full", whichever layer met it; anything else is
// ELZCOPYERROR.
[[noreturn]] void raise(const base::Failure<lzexpand::CopyError> &failure)
{
    if (failure.code == lzexpand::CopyError::DiskFull)
        throw dosfs::FileError(dosfs::ErrorCode::DiskFull);
    throw ELZCOPYERROR();
}

} // namespace

mode_t installedPermissions(mode_t source, mode_t umask)
{
    return (source & 0777 & ~umask) | S_IWUSR;
}

void CopySetFile(const dosfs::DosFileSystem &fileSystem, const std::string &name, const std::string &targetDir)
{
    dosfs::File source = fileSystem.openRead(name);
    dosfs::File destination = fileSystem.create(targetDir + "\\" + name,
                                                installedPermissions(source.permissions(), dosfs::processUmask()));

    const auto copied = lzexpand::copy(source.handle(), destination.handle());
    if (!copied) {
        destination.abandon();
        raise(copied.failure());
    }
    destination.close();
    source.close();
}

} // namespace install
