/*
 * Picks the folder the installer runs in by probing each candidate, through a DosFileSystem built
 * on it, for the licence text and every name in installFileSet().
 */
#include "install/logic/Distribution.h"

#include "dosfs/DosFileSystem.h"

namespace install {
namespace {

bool holdsDistribution(const std::filesystem::path &directory)
{
    // An empty path, which std::filesystem::current_path gives when it fails, counts as holding
    // nothing, so the program's folder can still be chosen.
    if (directory.empty())
        return false;
    const dosfs::DosFileSystem fileSystem(dosfs::DosFileSystem::defaultHome(), directory);
    if (!fileSystem.fileExists(kLicenceFile))
        return false;
    for (const QString &name : installFileSet()) {
        if (!fileSystem.fileExists(name.toStdString()))
            return false;
    }
    return true;
}

} // namespace

const QStringList &installFileSet()
{
    static const QStringList files{QStringLiteral("Ledgra.exe"), QStringLiteral("License.txt"),
                                   QStringLiteral("File_id.diz"), QStringLiteral("Readme.txt"),
                                   QStringLiteral("Vendor.txt")};
    return files;
}

std::filesystem::path distributionDirectory(const std::filesystem::path &workingDirectory,
                                            const std::filesystem::path &programDirectory)
{
    // The program's folder is probed only after the working directory fails, and wins only when it
    // is complete.
    if (!holdsDistribution(workingDirectory) && holdsDistribution(programDirectory))
        return programDirectory;
    return workingDirectory;
}

} // namespace install
