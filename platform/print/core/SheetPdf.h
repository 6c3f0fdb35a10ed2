#pragma once

#include <QColor>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPoint>
#include <QSize>

class QIODevice;

namespace print {

// Score sheets drawn into a PDF in a printer's own dots: every page laid out as `layout`, at
// `dotsPerInch`, with a solid pen a whole number of dots wide, black unless another colour is
// set. Coordinates start at the top-left corner of the printable area. The same drawing serves
// a one-page document for a print job and a file of many pages.
class SheetPdf final
{
public:
    // Begins the first page; throws print::PrintFailure when the page cannot be set up.
    SheetPdf(QIODevice &output, const QPageLayout &layout, int dotsPerInch, int penWidth);
    ~SheetPdf();
    SheetPdf(const SheetPdf &) = delete;
    SheetPdf &operator=(const SheetPdf &) = delete;

    // The printable area of a page, in dots.
    QSize pageSize() const;
    void setPenWidth(int dots);
    void setLineColour(QRgb colour);
    void drawLine(QPoint from, QPoint to);
    // Ends the page and begins the next one.
    void newPage();
    // Ends the last page and the document; the output then holds the whole PDF.
    void finish();

private:
    QPdfWriter m_writer;
    QPainter m_painter;
    int m_penWidth = 1;
    QRgb m_colour = qRgb(0, 0, 0);
};

} // namespace print
