#include "RuledPageCheck.h"

#include "PageReadback.h"

#include <QSize>

#include <cmath>

namespace print::testing {

QString ruledPageFault(const QString &pdf, int dpi, const QRect &printable,
                       const ledgra::SheetLayout &layout, int pen)
{
    if (const int pages = pageCount(pdf); pages != 1)
        return QStringLiteral("%1 pages").arg(pages);
    return ruledPageFault(pdf, 1, dpi, printable, layout, pen);
}

QString ruledPageFault(const QString &pdf, int page, int dpi, const QRect &printable,
                       const ledgra::SheetLayout &layout, int pen)
{
    const QSizeF points = pageSizeInPoints(pdf, page);
    const QSize pixels(qRound(points.width() * dpi / 72), qRound(points.height() * dpi / 72));

    // A narrow strip down the middle of the printable area crosses every line once.
    const auto lines = linesAcross(
        pdf, dpi, QRect(printable.x() + printable.width() / 2, 0, 8, pixels.height()), page);
    if (lines.size() != layout.lines.size())
        return QStringLiteral("%1 lines, expected %2").arg(lines.size()).arg(layout.lines.size());
    // A line of odd width centred on a whole pixel row may be set half a pixel off.
    const double tolerance = pen % 2 == 1 ? 0.55 : 0.25;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double expected = printable.y() + layout.lines[i];
        if (std::abs(lines[i].centre - expected) > tolerance)
            return QStringLiteral("line %1 at %2, expected %3").arg(i + 1).arg(lines[i].centre).arg(expected);
        if (std::abs(lines[i].thickness - pen) > 0.25)
            return QStringLiteral("line %1 is %2 pixels thick, pen %3").arg(i + 1).arg(lines[i].thickness).arg(pen);
    }

    // The pen's square ends reach half its width beyond either end.
    if (layout.lines.empty())
        return {};
    const auto [first, last] = inkSpan(pdf, dpi, printable.y() + layout.lines.front(), pixels.width(), page);
    if (std::abs(first - (printable.x() + layout.left - pen / 2.0)) > 1)
        return QStringLiteral("the top line starts at %1").arg(first);
    if (std::abs(last + 1 - (printable.x() + layout.right + pen / 2.0)) > 1)
        return QStringLiteral("the top line ends at %1").arg(last);
    return {};
}

} // namespace print::testing
