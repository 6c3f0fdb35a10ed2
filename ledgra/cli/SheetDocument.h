#pragma once

#include "ledgra/layout/SheetLayout.h"
#include "ledgra/layout/SystemsLayout.h"

#include <QColor>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace ledgra {

struct CommandLineOptions;

// A PDF of ruled sheets, a sheet a page: each laid out on the printable area of `page` in dots
// of `dotsPerInch`, its lines `penWidth` dots wide in `lineColour`: a score kind, or a page of
// systems where `systems` says so.
struct SheetDocument
{
    QPageLayout page;
    int dotsPerInch = 600;
    int penWidth = 2;
    ScoreKind kind = ScoreKind::Full;
    int sheets = 1;
    std::optional<SystemsPage> systems;
    QRgb lineColour = qRgb(0, 0, 0);
};

// The document --output writes: on the paper asked for (else the locale's) with no margins.
SheetDocument sheetDocumentOf(const CommandLineOptions &options);

// What each page of `document` is ruled with; throws CommandFailure, refusing the command, when
// its systems do not fit on its paper.
SheetRuling sheetRulingOf(const SheetDocument &document);

// Writes `document` to `output`. `stop` is asked before each sheet; when it says yes, the
// document is left unfinished and the answer is false. Throws print::PrintFailure when the page
// cannot be laid out, CommandFailure when its systems do not fit on it.
bool writeSheetDocument(QIODevice &output, const SheetDocument &document,
                        const std::function<bool()> &stop = {});

} // namespace ledgra
