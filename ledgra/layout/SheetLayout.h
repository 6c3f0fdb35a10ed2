#pragma once

#include <cstdint>
#include <vector>

namespace ledgra {

enum class ScoreKind { Full, Short };

// The ruled lines of one sheet, in device pixels of the printable area (origin at its top-left).
struct SheetLayout
{
    int left = 0;           // x at which every line starts
    int right = 0;          // x at which every line ends
    std::vector<int> lines; // y of each line, from the top down

    friend bool operator==(const SheetLayout &, const SheetLayout &) = default;
};

// Every position is a fixed ratio of the printable width or height, rounded half up exactly in
// integer arithmetic: 60 lines in 12 staves for a full score, 50 lines in 5 pairs of staves for a
// short score.
SheetLayout sheetLayout(std::int32_t width, std::int32_t height, ScoreKind kind);

// R(numerator / denominator * x): the nearest whole number, an exact half going up.
std::int64_t roundedRatio(std::int64_t numerator, std::int64_t denominator, std::int64_t x);

// Rules a sheet on a printable area width × height: its layout, each line from the top down,
// as moveAndDraw(left, y, right, y). Every sheet the program prints or writes is drawn here.
template <typename MoveAndDraw>
void drawSheet(std::int32_t width, std::int32_t height, ScoreKind kind, MoveAndDraw &&moveAndDraw)
{
    const SheetLayout layout = sheetLayout(width, height, kind);
    for (const int y : layout.lines)
        moveAndDraw(layout.left, y, layout.right, y);
}

} // namespace ledgra
