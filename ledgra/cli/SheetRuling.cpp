/*
 * Decides between the two kinds of ruling a sheet can have: with no page of systems asked for, the
 * score kind is passed straight through, otherwise the systems are laid out on the printable area.
 * A layout that succeeds is returned as it is; one that fails becomes a refusal worded from the
 * count of systems the layout step reports.
 */
#include "ledgra/cli/SheetRuling.h"

#include "ledgra/cli/CommandFailure.h"
#include "ledgra/cli/CommandLine.h"

namespace ledgra {
namespace {

// Hundredths of a millimetre as the user writes millimetres: "12", "7.5", "6.35".
QString millimetres(int hundredths)
{
    QString text = QString::number(hundredths / 100);
    // A single-digit fraction is padded, so 1205 gives "12.05" and not "12.5"; a closing zero is
    // dropped, so 750 gives "7.5".
    if (const int fraction = hundredths % 100; fraction != 0) {
        text += u'.' + (fraction % 10 == 0 ? QString::number(fraction / 10)
                                           : QString::number(fraction).rightJustified(2, u'0'));
    }
    return text;
}

} // namespace

SheetRuling sheetRuling(ScoreKind kind, const std::optional<SystemsPage> &systems, QSize printable,
                        int dotsPerInch, const QString &where)
{
    if (!systems)
        return kind;
    const SystemsFit fit = layOutSystems(printable.width(), printable.height(), dotsPerInch, *systems);
    if (fit.layout)
        return *fit.layout;
    const QString staves = systemText(systems->staves);
    const QString size = systems->staffHeight > 0
                             ? QStringLiteral(" with staves %1 mm high").arg(millimetres(systems->staffHeight))
                             : QString();
    if (fit.systemsThatFit == 0) {
        throw CommandFailure(
            {CommandError::Refused, QStringLiteral("no system of %1%2 fits %3").arg(staves, size, where)});
    }
    // Something fits, only less than was asked for: with room for one system the message ends "1
    // fits".
    throw CommandFailure({CommandError::Refused, QStringLiteral("%1 systems of %2%3 do not fit %4; %5 %6")
                                                     .arg(systems->systems).arg(staves, size, where)
                                                     .arg(fit.systemsThatFit)
                                                     .arg(fit.systemsThatFit == 1 ? "fits" : "fit")});
}

} // namespace ledgra
