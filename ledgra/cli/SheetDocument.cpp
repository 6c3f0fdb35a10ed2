/*
 * Turns command line options into a page description and rules it as a PDF. The advance check and
 * the writing both take the printable area from a print::SheetPdf and pass it through the same
 * helper, so both judge the fit alike. One ruling then serves each sheet of the document.
 */
#include "ledgra/cli/SheetDocument.h"

#include "ledgra/cli/CommandLine.h"
#include "ledgra/cli/PaperNames.h"
#include "ledgra/cli/SheetRuling.h"
#include "print/core/SheetPdf.h"

#include <QBuffer>

namespace ledgra {
namespace {

// "on A4", "on Letter": the paper by its first name.
QString onPaper(const QPageLayout &page)
{
    // Keeps what precedes the first " / ", so "Letter / ANSI A" gives "on Letter"; a name without
    // the separator stays whole.
    return QStringLiteral("on %1").arg(page.pageSize().name().section(QStringLiteral(" / "), 0, 0));
}

SheetRuling rulingOn(const SheetDocument &document, QSize printable)
{
    return sheetRuling(document.kind, document.systems, printable, document.dotsPerInch, onPaper(document.page));
}

} // namespace

SheetDocument sheetDocumentOf(const CommandLineOptions &options)
{
    return SheetDocument{QPageLayout(options.paper.value_or(localePaper()), QPageLayout::Portrait, QMarginsF()),
                         options.resolution, options.staveWidth, options.kind, options.sheets, options.systems,
                         options.lineColour};
}

SheetRuling sheetRulingOf(const SheetDocument &document)
{
    // The printable area as the PDF writer lays it out, before anything is written.
    QBuffer scratch;
    scratch.open(QIODevice::WriteOnly);
    return rulingOn(document, print::SheetPdf(scratch, document.page, document.dotsPerInch, 1).pageSize());
}

bool writeSheetDocument(QIODevice &output, const SheetDocument &document,
                        const std::function<bool()> &stop)
{
    print::SheetPdf pdf(output, document.page, document.dotsPerInch, document.penWidth);
    pdf.setLineColour(document.lineColour);
    const QSize printable = pdf.pageSize();
    const SheetRuling ruling = rulingOn(document, printable);
    for (int sheet = 0; sheet < document.sheets; ++sheet) {
        // Asked before the first sheet too; stopping skips finish(), and the caller decides what
        // becomes of the partial output.
        if (stop && stop())
            return false;
        // The first sheet uses the page already open, so three sheets need two new pages and no
        // blank one trails.
        if (sheet > 0)
            pdf.newPage();
        drawSheet(printable.width(), printable.height(), ruling,
                  [&pdf](int x1, int y1, int x2, int y2) { pdf.drawLine(QPoint(x1, y1), QPoint(x2, y2)); });
    }
    pdf.finish();
    return true;
}

} // namespace ledgra
