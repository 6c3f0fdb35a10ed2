/*
 * Judges the typed target directory in two stages. checkTargetDir looks at the raw text and then
 * at the DOS path it resolves to from the source directory; reachesSourceDir compares what both
 * paths reach on the host. fullTargetDir gives the path to show once a target is taken.
 */
#include "install/logic/TargetDirCheck.h"

#include "dosfs/DosFileSystem.h"
#include "dosfs/DosPath.h"

#include <QString>

#include <optional>

namespace install {

namespace {

// `text` resolved from `sourceDir`, or nothing when either is no DOS path: such a target fails
// later, when its directory cannot be created.
std::optional<dosfs::DosPath> resolved(const QString &text, const QString &sourceDir)
{
    const dosfs::Result<dosfs::DosPath> current = dosfs::DosPath::parse(sourceDir.toStdString());
    const dosfs::Result<dosfs::DosPath> path = dosfs::DosPath::parse(text.toStdString());
    // Resolving needs a complete starting point, so a source directory without a drive or a root
    // gives nothing, whatever the text.
    if (!current || !current->drive || !current->rooted || !path)
        return std::nullopt;
    return path->fullFrom(*current);
}

QString textOf(const dosfs::DosPath &path)
{
    return QString::fromStdString(path.text());
}

} // namespace

bool isFullDosPath(const QString &text)
{
    // The length test comes first because at(1) and at(2) need those characters to exist.
    if (text.size() < 3 || text.at(1) != u':' || text.at(2) != u'\\')
        return false;
    const char16_t drive = text.at(0).unicode();
    return (drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z');
}

TargetDirVerdict checkTargetDir(const QString &text, const QString &sourceDir)
{
    const QChar backslash(u'\\');
    if (text.endsWith(backslash))
        return TargetDirVerdict::InvalidPath;
    if (text.size() < 3 || text.at(2) != backslash)
        return TargetDirVerdict::InvalidPath;
    if (text.contains(QStringLiteral("\\\\")))
        return TargetDirVerdict::InvalidPath;
    if (text.compare(sourceDir, Qt::CaseInsensitive) == 0)
        return TargetDirVerdict::SameAsSource;

    const std::optional<dosfs::DosPath> target = resolved(text, sourceDir);
    if (!target)
        return TargetDirVerdict::Accepted;
    // "C:\Ledgra\.." passes the text checks but resolves to the drive's root, which has no
    // components.
    if (target->components.empty())
        return TargetDirVerdict::InvalidPath;
    // Dereferencing the second result relies on the target having resolved: that already required
    // sourceDir to parse with a drive and a root.
    if (textOf(*target).compare(textOf(*resolved(sourceDir, sourceDir)), Qt::CaseInsensitive) == 0)
        return TargetDirVerdict::SameAsSource;
    return TargetDirVerdict::Accepted;
}

bool reachesSourceDir(const dosfs::DosFileSystem &fileSystem, const QString &targetDir,
                      const QString &sourceDir)
{
    const auto target = fileSystem.identity(targetDir.toStdString());
    // Without the first test, two paths that both have no identity would compare equal.
    return target && target == fileSystem.identity(sourceDir.toStdString());
}

QString fullTargetDir(const QString &targetDir, const QString &sourceDir)
{
    if (isFullDosPath(targetDir))
        return targetDir;
    const std::optional<dosfs::DosPath> target = resolved(targetDir, sourceDir);
    return target ? textOf(*target) : targetDir;
}

} // namespace install
