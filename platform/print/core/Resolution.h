#pragma once

#include "print/core/PrinterDetails.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

// Printer resolutions: as CUPS and printer drivers name them, the ones a sheet can be drawn at,
// and how the dialog shows them.
namespace print {

// Used when the printer names no resolution at all.
inline constexpr int kFallbackDotsPerInch = 300;

// Dots per inch named by a printer option value as CUPS writes it: "600dpi", "600x1200dpi",
// "118dpcm". When the two directions differ the vertical one is taken, because the sheet's line
// positions and the thickness of its horizontal lines are both measured vertically. Anything
// else, and values outside 1..100000 dpi, give nothing.
std::optional<int> parseResolution(std::string_view text);

// The resolution an option value names ("600dpi", "360x720dpi", "118dpcm"), across and down;
// nothing where parseResolution finds none.
std::optional<Dots> dotsOfName(const QByteArray &text);

// Resolutions a sheet is drawn at: 72 to 9600 dpi each way. Others a printer may name (1 dpi, a
// million) are not offered.
inline constexpr int kMinDotsPerInch = 72;
inline constexpr int kMaxDotsPerInch = 9600;
bool isUsableResolution(Dots dots);

// Dots per inch the sheet is drawn at: the vertical resolution, since line positions and the
// thickness of horizontal lines are both measured down the page.
int dotsPerInchOf(const std::optional<Dots> &resolution);

// "600dpi", "360x720dpi": a resolution as CUPS and printer drivers name it.
QByteArray resolutionName(Dots dots);

// What the dialog shows for a resolution.
QString resolutionLabel(Dots dots);

} // namespace print
