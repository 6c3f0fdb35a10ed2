/*
 * Draws the same sheet layout once per page into a PDF, asking before each whether to stop.
 */
#include "SheetDocument.h"

#include "SheetPdf.h"

namespace ledgra {

bool writeSheetDocument(QIODevice &output, const SheetDocument &document,
                        const std::function<bool()> &stop)
{
    print::SheetPdf pdf(output, document.page, document.dotsPerInch, document.penWidth);
    const QSize printable = pdf.pageSize();
    for (int sheet = 0; sheet < document.sheets; ++sheet) {
        if (stop && stop())
            return false;
        // Pages are begun only between sheets, so three sheets make two newPage calls.
        if (sheet > 0)
            pdf.newPage();
        drawSheet(printable.width(), printable.height(), document.kind,
                  [&pdf](int x1, int y1, int x2, int y2) { pdf.drawLine(QPoint(x1, y1), QPoint(x2, y2)); });
    }
    pdf.finish();
    return true;
}

} // namespace ledgra
