#pragma once

#include <optional>
#include <string_view>

namespace print {

// Dots per inch named by a printer option value as CUPS writes it: "600dpi", "600x1200dpi",
// "118dpcm". When the two directions differ the vertical one is taken, because the sheet's line
// positions and the thickness of its horizontal lines are both measured vertically. Anything
// else, and values outside 1..100000 dpi, give nothing.
std::optional<int> parseResolution(std::string_view text);

} // namespace print
