/*
 * Builds the hint for the typed target directory: a line that depends on whether the text is a
 * host path, a DOS path or empty, then a fixed line about the drives.
 */
#include "install/logic/TargetDirHint.h"

#include "dosfs/DosFileSystem.h"

#include <QFile>
#include <QString>

namespace install {
namespace {

QString shown(const std::filesystem::path &host)
{
    return QFile::decodeName(QByteArray::fromStdString(host.native()));
}

} // namespace

QString targetDirHint(const dosfs::DosFileSystem &fileSystem, const QString &text)
{
    QString hint;
    if (text.startsWith(u'/')) {
        // A host path: refused as it stands, so say how it is written here.
        const std::filesystem::path host(QFile::encodeName(text).toStdString());
        // Both values go into one arg call, so a "%2" inside the typed text is not taken for a
        // placeholder.
        hint = QStringLiteral("Type %1 as %2.\n")
                   .arg(text, QString::fromStdString(fileSystem.dosPathOf(host)));
    } else if (!text.isEmpty()) {
        const dosfs::Result<std::filesystem::path> host = fileSystem.hostPath(text.toStdString());
        hint = host ? QStringLiteral("%1 is the folder %2.\n").arg(text, shown(*host))
                    : QStringLiteral("%1 is no folder on this computer.\n").arg(text);
    }
    // This arg applies to the drive line only, so percent signs already in the hint stay as they
    // are.
    return hint
           + QStringLiteral("Drive C: is your home folder, %1; drive Z: is the whole file system, /.")
                 .arg(shown(fileSystem.home()));
}

} // namespace install
