#pragma once

#include "print/core/PrinterDetails.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QLocale;
class QPageSize;

// The papers a printer offers: their sizes, the ones the dialog lists and how it names them,
// and the page a sheet is drawn on.
namespace print {

// The paper's size in hundredths of a millimetre from its PWG self-describing name
// ("na_letter_8.5x11in", "iso_a4_210x297mm"); nothing when the name does not give it.
std::optional<std::pair<int, int>> paperSizeOfName(const QByteArray &name);

// The papers a printer offers, one per size: each supported name with its size and the margins
// of the described paper (media-col-database: sizes and margins, no names) of that size, within
// a millimetre; no margins where none is described. Of names of one size (a paper and its
// borderless variant) the first with margins is kept, a borderless one only where there is no
// other; borderless ones ("...fullbleed...", "...borderless...") have no margins. A paper less
// than 1 cm or more than 10 m either way, or whose margins leave nothing to print on, is left
// out.
std::vector<Paper> papersOf(const std::vector<QByteArray> &supported,
                            const std::vector<Paper> &described);

// The toolkit's page size of a paper: the known size it is, else a custom one of its size
// under its name.
QPageSize pageSizeOf(const Paper &paper);

// The page a sheet is drawn on: the paper, portrait, with its margins; a printer that names no
// paper prints on `fallback` (the locale's paper) without margins.
QPageLayout pageLayoutOf(const PrinterDetails &details, const QByteArray &paper,
                         const QPageSize &fallback);

// What the dialog shows for a paper: the usual name of its size ("A4", "Letter / ANSI A"), else
// its registered name, else its size, in inches where the locale measures in them, else in
// millimetres ("70.56 × 105.83 mm"); a custom size always as its size.
QString paperLabel(const Paper &paper, const QLocale &locale);

} // namespace print
