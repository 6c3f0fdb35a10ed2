#pragma once

#include "SheetLayout.h"

#include <QRect>
#include <QString>

namespace print::testing {

// Reads the one-page PDF `pdf` back at `dpi` and compares it with `layout` drawn with a pen
// `pen` pixels wide in the printable area `printable` (device pixels from the page's corner):
// a single page, every line at its y with that thickness, running from left to right.
// Returns what differs first, or an empty string.
QString ruledPageFault(const QString &pdf, int dpi, const QRect &printable,
                       const ledgra::SheetLayout &layout, int pen);

// The same for page `page` (from 1) of a PDF of any number of pages.
QString ruledPageFault(const QString &pdf, int page, int dpi, const QRect &printable,
                       const ledgra::SheetLayout &layout, int pen);

} // namespace print::testing
