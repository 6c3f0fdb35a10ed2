#include "print/core/SheetPdf.h"

#include "print/core/PrintError.h"

#include <QPen>

namespace print {

SheetPdf::SheetPdf(QIODevice &output, const QPageLayout &layout, int dotsPerInch, int penWidth)
    : m_writer(&output)
{
    m_writer.setResolution(dotsPerInch);
    // No title, creator or date that would make two equal sheets differ.
    m_writer.setCreator(QString());
    if (!m_writer.setPageLayout(layout) || !m_painter.begin(&m_writer))
        throw PrintFailure(PrintError::CannotLayOut, "The sheet cannot be laid out on this paper");
    // Without it Qt takes a pen one dot wide for a cosmetic pen, which its PDF output draws a
    // tenth of a dot thin.
    m_painter.setRenderHint(QPainter::Antialiasing);
    setPenWidth(penWidth);
}

SheetPdf::~SheetPdf()
{
    if (m_painter.isActive())
        m_painter.end();
}

QSize SheetPdf::pageSize() const
{
    return {m_writer.width(), m_writer.height()};
}

void SheetPdf::setPenWidth(int dots)
{
    m_penWidth = dots;
    m_painter.setPen(QPen(QColor(m_colour), dots, Qt::SolidLine));
}

void SheetPdf::setLineColour(QRgb colour)
{
    m_colour = colour;
    setPenWidth(m_penWidth);
}

void SheetPdf::drawLine(QPoint from, QPoint to)
{
    m_painter.drawLine(from, to);
}

void SheetPdf::newPage()
{
    m_writer.newPage();
}

void SheetPdf::finish()
{
    m_painter.end();
}

} // namespace print
