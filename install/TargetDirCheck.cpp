/*
 * Judges the typed directory by its text alone, without looking at the disk.
 */
#include "TargetDirCheck.h"

#include <QString>

namespace install {

TargetDirVerdict checkTargetDir(const QString &text, const QString &sourceDir)
{
    const QChar backslash(u'\\');
    if (text.endsWith(backslash))
        return TargetDirVerdict::InvalidPath;
    // The size is tested first because at(2) needs three characters: "C:" is refused before it is
    // reached.
    if (text.size() < 3 || text.at(2) != backslash)
        return TargetDirVerdict::InvalidPath;
    if (text.contains(QStringLiteral("\\\\")))
        return TargetDirVerdict::InvalidPath;
    if (text.compare(sourceDir, Qt::CaseInsensitive) == 0)
        return TargetDirVerdict::SameAsSource;
    return TargetDirVerdict::Accepted;
}

} // namespace install
