#pragma once

#include "ledgra/layout/SheetLayout.h"
#include "ledgra/layout/SystemsLayout.h"

#include <QColor>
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

// Reads page `page` of `pdf` back at `dpi` and compares it with the systems of `layout` drawn
// with a pen `pen` pixels wide in `colour`, in the printable area `printable`: every horizontal
// line at its y with that thickness, running from left to right; each system's vertical lines,
// and no others, at their x with that thickness, from its bar top to its bar bottom; all of
// them in that colour. Returns what differs first, or an empty string.
QString systemsPageFault(const QString &pdf, int page, int dpi, const QRect &printable,
                         const ledgra::SystemsLayout &layout, int pen, QRgb colour);

} // namespace print::testing
