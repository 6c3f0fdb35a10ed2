#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <vector>

// Reads a printed PDF page back the way a printer would see it: rasterised by poppler's
// pdftoppm at the printer's resolution, in grey. Pages are counted from 1.
namespace print::testing {

struct RuledLine
{
    double centre = 0;    // y of the line's middle (x of a vertical line's), in device pixels
                          // from the page's top (left) edge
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

// One page rasterised once, in colour, for reading many lines back. Ink is measured against a
// line colour: the share of a pixel that colour covers on white paper, by the channel in which
// it stands out most (for black, any).
class PageImage final
{
public:
    // Throws std::runtime_error when the page cannot be rasterised.
    PageImage(const QString &pdf, int page, int dpi);

    QSize size() const { return m_image.size(); }
    QRgb pixel(QPoint at) const { return m_image.pixel(at); }
    // The share of the pixel at `at` that ink of `colour` covers, 0 to 1.
    double coverage(QPoint at, QRgb colour) const;
    // Whether the pixel at `at` is white paper partly covered by `colour`, and nothing else.
    bool isShadeOf(QPoint at, QRgb colour) const;

    // The horizontal lines that cross the columns of `columns` within its rows, top down, and
    // the vertical lines that cross the rows of `rows` within its columns, left to right; ink is
    // averaged along the line, so anti-aliased edges count with their share.
    std::vector<RuledLine> horizontalLines(const QRect &columns, QRgb colour) const;
    std::vector<RuledLine> verticalLines(const QRect &rows, QRgb colour) const;
    // The first and last pixel with a quarter or more of ink, along row y across the page, and
    // down column x from row `top` to row `bottom`; {-1, -1} when there is none.
    std::pair<int, int> rowSpan(int y, QRgb colour) const;
    std::pair<int, int> columnSpan(int x, int top, int bottom, QRgb colour) const;

private:
    QImage m_image;
};

} // namespace print::testing
