#include "print/tests/RuledPageCheck.h"

#include "print/tests/PageReadback.h"

#include <QSize>

#include <algorithm>
#include <cmath>

namespace print::testing {
namespace {

// A line of odd width centred on a whole pixel row may be set half a pixel off.
double placeTolerance(int pen)
{
    return pen % 2 == 1 ? 0.55 : 0.25;
}

// Lines read back against the places and the pen expected, `what` (if anything) naming them
// in the answer.
QString linesFault(const std::vector<RuledLine> &lines, const std::vector<double> &expected, int pen,
                   const QString &what = {})
{
    const QString prefix = what.isEmpty() ? QString() : what + QStringLiteral(": ");
    if (lines.size() != expected.size())
        return prefix + QStringLiteral("%1 lines, expected %2").arg(lines.size()).arg(expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::abs(lines[i].centre - expected[i]) > placeTolerance(pen))
            return prefix + QStringLiteral("line %1 at %2, expected %3").arg(i + 1).arg(lines[i].centre).arg(expected[i]);
        if (std::abs(lines[i].thickness - pen) > 0.25)
            return prefix + QStringLiteral("line %1 is %2 pixels thick, pen %3").arg(i + 1).arg(lines[i].thickness).arg(pen);
    }
    return {};
}

// The line's colour where it covers most of a pixel across it, at `along` on it: a shade of
// `colour` on white, the colour itself where a pen of 2 pixels or more covers a pixel whole.
QString colourFault(const PageImage &image, QPoint along, bool vertical, int pen, QRgb colour, const QString &what)
{
    QPoint best = along;
    for (int offset = -pen; offset <= pen; ++offset) {
        const QPoint at = vertical ? QPoint(along.x() + offset, along.y()) : QPoint(along.x(), along.y() + offset);
        if (image.coverage(at, colour) > image.coverage(best, colour))
            best = at;
    }
    if (!image.isShadeOf(best, colour) || (pen >= 2 && image.coverage(best, colour) < 0.95)) {
        return QStringLiteral("%1 is %2 at (%3, %4), not %5")
            .arg(what, QColor(image.pixel(best)).name()).arg(best.x()).arg(best.y()).arg(QColor(colour).name());
    }
    return {};
}

} // namespace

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
    std::vector<double> expected;
    for (const int y : layout.lines)
        expected.push_back(printable.y() + y);
    if (QString fault = linesFault(lines, expected, pen); !fault.isEmpty())
        return fault;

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


QString systemsPageFault(const QString &pdf, int page, int dpi, const QRect &printable,
                         const ledgra::SystemsLayout &layout, int pen, QRgb colour)
{
    const PageImage image(pdf, page, dpi);
    const QPoint origin = printable.topLeft();
    const auto &verticals = layout.verticals;
    // A strip inside the first measure crosses every horizontal line once, and no bar line.
    const int stripX = origin.x() + (verticals.size() >= 2 ? (verticals[0] + verticals[1]) / 2 : (layout.left + layout.right) / 2);
    std::vector<double> ys;
    for (const ledgra::RuledSystem &system : layout.systems) {
        for (const auto &staff : system.staves) {
            for (const int y : staff)
                ys.push_back(origin.y() + y);
        }
    }
    if (QString fault = linesFault(image.horizontalLines(QRect(stripX, 0, 8, image.size().height()), colour), ys,
                                   pen, QStringLiteral("horizontal"));
        !fault.isEmpty())
        return fault;

    for (std::size_t s = 0; s < layout.systems.size(); ++s) {
        const ledgra::RuledSystem &system = layout.systems[s];
        const QString what = QStringLiteral("system %1").arg(s + 1);
        const int top = origin.y() + system.staves.front().front();
        // The pen's square ends reach half its width beyond either end.
        const auto [first, last] = image.rowSpan(top, colour);
        if (std::abs(first - (origin.x() + layout.left - pen / 2.0)) > 1)
            return QStringLiteral("%1: the top line starts at %2").arg(what).arg(first);
        if (std::abs(last + 1 - (origin.x() + layout.right + pen / 2.0)) > 1)
            return QStringLiteral("%1: the top line ends at %2").arg(what).arg(last);
        if (QString fault = colourFault(image, QPoint(stripX, top), false, pen, colour, what + QStringLiteral("'s top line"));
            !fault.isEmpty())
            return fault;

        // The vertical lines are read across the widest gap between the system's horizontal
        // lines (or a lone line and the end of its bar lines).
        std::vector<int> rows{system.barTop, system.barBottom};
        for (const auto &staff : system.staves)
            rows.insert(rows.end(), staff.begin(), staff.end());
        std::sort(rows.begin(), rows.end());
        int gapTop = rows.front();
        int gapBottom = rows.front();
        for (std::size_t i = 1; i < rows.size(); ++i) {
            if (rows[i] - rows[i - 1] > gapBottom - gapTop) {
                gapTop = rows[i - 1];
                gapBottom = rows[i];
            }
        }
        const QRect band(0, origin.y() + gapTop + pen, image.size().width(), gapBottom - gapTop - 2 * pen);
        if (band.height() < 1)
            return QStringLiteral("%1: no room between its lines to read its bar lines").arg(what);
        std::vector<double> xs;
        for (const int x : verticals)
            xs.push_back(origin.x() + x);
        if (QString fault = linesFault(image.verticalLines(band, colour), xs, pen, what + QStringLiteral(", vertical"));
            !fault.isEmpty())
            return fault;
        if (verticals.empty())
            continue;

        // Each bar line runs from the bar top to the bar bottom, and no farther: read down its
        // column from halfway to the system above to halfway to the one below.
        const int above = s > 0 ? layout.systems[s - 1].barBottom : 0;
        const int below = s + 1 < layout.systems.size() ? layout.systems[s + 1].barTop : printable.height();
        for (std::size_t v = 0; v < verticals.size(); ++v) {
            const int x = origin.x() + verticals[v];
            const auto [from, to] = image.columnSpan(x, origin.y() + (above + system.barTop) / 2,
                                                     origin.y() + (system.barBottom + below) / 2, colour);
            if (std::abs(from - (origin.y() + system.barTop - pen / 2.0)) > 1
                || std::abs(to + 1 - (origin.y() + system.barBottom + pen / 2.0)) > 1) {
                return QStringLiteral("%1: vertical line %2 runs from %3 to %4, expected %5 to %6")
                    .arg(what).arg(v + 1).arg(from).arg(to).arg(origin.y() + system.barTop)
                    .arg(origin.y() + system.barBottom);
            }
        }
        if (QString fault = colourFault(image, QPoint(origin.x() + verticals.back(), band.center().y()), true, pen,
                                        colour, what + QStringLiteral("'s last bar line"));
            !fault.isEmpty())
            return fault;
    }
    return {};
}

} // namespace print::testing
