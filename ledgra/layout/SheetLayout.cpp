#include "ledgra/layout/SheetLayout.h"

namespace ledgra {
namespace {

// floor(a / b) for b > 0, so that halves go up for negative values too.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t quotient = a / b;
    return (a % b != 0 && a < 0) ? quotient - 1 : quotient;
}

} // namespace

std::int64_t roundedRatio(std::int64_t numerator, std::int64_t denominator, std::int64_t x)
{
    return floorDiv(2 * numerator * x + denominator, 2 * denominator);
}

SheetLayout sheetLayout(std::int32_t width, std::int32_t height, ScoreKind kind)
{
    const std::int64_t step = roundedRatio(7, 800, height);      // 0.00875 H
    const std::int64_t staveGap = roundedRatio(7, 200, height);  // 0.035 H
    const std::int64_t pairGap = roundedRatio(7, 100, height);   // 0.07 H, rounded on its own
    const int lineCount = kind == ScoreKind::Full ? 60 : 50;

    SheetLayout layout;
    layout.left = static_cast<int>(roundedRatio(3, 40, width));   // 0.075 W
    layout.right = static_cast<int>(roundedRatio(19, 20, width)); // 0.95 W
    layout.lines.reserve(lineCount);

    std::int64_t y = roundedRatio(3, 50, height); // 0.06 H
    for (int line = 1; line <= lineCount; ++line) {
        layout.lines.push_back(static_cast<int>(y));
        y += step;
        if (line % 5 == 0) {
            // Below the stave this line closes: a short score pairs its staves, with the wider
            // gap under the second stave of each pair.
            const bool closesPair = kind == ScoreKind::Short && (line / 5) % 2 == 0;
            y += closesPair ? pairGap : staveGap;
        }
    }
    return layout;
}

} // namespace ledgra
