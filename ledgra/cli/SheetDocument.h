#pragma once

#include "SheetLayout.h"

#include <QPageLayout>

#include <functional>

class QIODevice;

namespace ledgra {

// A PDF of ruled sheets, a sheet a page: each laid out on the printable area of `page` in dots
// of `dotsPerInch`, its lines `penWidth` dots wide.
struct SheetDocument
{
    QPageLayout page;
    int dotsPerInch = 600;
    int penWidth = 2;
    ScoreKind kind = ScoreKind::Full;
    int sheets = 1;
};

// Writes `document` to `output`. `stop` is asked before each sheet; when it says yes, the
// document is left unfinished and the answer is false. Throws print::PrintError when the page
// cannot be laid out.
bool writeSheetDocument(QIODevice &output, const SheetDocument &document,
                        const std::function<bool()> &stop = {});

} // namespace ledgra
