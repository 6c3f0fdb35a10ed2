#include "CopySetFile.h"

#include "DosFileSystem.h"
#include "ELZCOPYERROR.h"
#include "ErrorCodes.h"
#include "FileError.h"
#include "LZCopy.h"

#include <sys/stat.h>

namespace install {

void CopySetFile(const dosfs::DosFileSystem &fileSystem, const std::string &name, const std::string &targetDir)
{
    dosfs::File source = fileSystem.openRead(name);
    // The owner may always write the copy, as Windows creates it without the read-only attribute:
    // files from a read-only medium would otherwise refuse the next installation.
    dosfs::File destination = fileSystem.create(targetDir + "\\" + name, source.permissions() | S_IWUSR);

    int systemError = 0;
    const long written = lzexpand::LZCopy(source.handle(), destination.handle(), systemError);
    if (written < 0) {
        destination.abandon();
        // A full disk (or a file too large for the file system) is the run-time's "Disk full",
        // whichever layer met it.
        if (written == lzexpand::lzerror::Write && dosfs::fromErrno(systemError) == dosfs::code::DiskFull)
            throw dosfs::FileError(dosfs::code::DiskFull);
        throw ELZCOPYERROR();
    }
    destination.close();
    source.close();
}

} // namespace install
