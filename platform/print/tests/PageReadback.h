#pragma once

#include <QRect>
#include <QSizeF>
#include <QString>

#include <vector>

// Reads a printed PDF page back the way a printer would see it: rasterised by poppler's
// pdftoppm at the printer's resolution, in grey. Pages are counted from 1.
namespace print::testing {

struct RuledLine
{
    double centre = 0;    // y of the line's middle, in device pixels from the page's top edge
    double thickness = 0; // ink across the line, in device pixels
};

// Page count and a page's size in points, from pdfinfo.
int pageCount(const QString &pdf);
QSizeF pageSizeInPoints(const QString &pdf, int page = 1);

// The horizontal lines that cross the columns `columns.left()` to `columns.right()` within the
// rows of `columns`, top to bottom; a line's ink is averaged over the columns, so anti-aliased
// edges count with their share.
std::vector<RuledLine> linesAcross(const QString &pdf, int dpi, const QRect &columns, int page = 1);

// The first and last column of pixel row `y` with a quarter or more of ink, across a page
// `pageWidth` pixels wide; {-1, -1} when there is none.
std::pair<int, int> inkSpan(const QString &pdf, int dpi, int y, int pageWidth, int page = 1);

} // namespace print::testing
