#pragma once

#include "ledgra/layout/SheetLayout.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace ledgra {

inline constexpr int kMinStaffLines = 1; // a percussion line
inline constexpr int kMaxStaffLines = 6; // guitar tablature
// Staves on one page, all systems together.
inline constexpr int kMaxStavesOnAPage = 24;
// The height of a staff, in hundredths of a millimetre (see SystemsPage::staffHeight).
inline constexpr int kMinStaffHeight = 300;
inline constexpr int kMaxStaffHeight = 1200;
inline constexpr int kMaxBars = 16;

// The spacing of a page of systems, in line steps: staves of one system stand a staff's height
// apart, and systems stand farther apart than that, at least this far, before they are spread
// down the page.
inline constexpr int kStaffGapSteps = 4;
inline constexpr int kMinSystemGapSteps = 5;

// A page ruled as systems of staves, as the user asks for it.
struct SystemsPage
{
    // The line count of each staff of a system, from the top down: 1 to 6 each (5 a staff,
    // 6 guitar tablature, 4 bass tablature, 1 a percussion line).
    std::vector<int> staves{5};
    // Systems on a page; 0: as many as fit.
    int systems = 0;
    // From the middle of a five-line staff's top line to the middle of its bottom line, in
    // hundredths of a millimetre; every staff has lines a quarter of it apart. 0: the full
    // score's line step, or less where the systems asked for need it.
    int staffHeight = 0;
    // Measures a system, each closed by a bar line; 0: no vertical lines.
    int bars = 0;

    friend bool operator==(const SystemsPage &, const SystemsPage &) = default;
};

// One system as it is ruled, in device pixels of the printable area.
struct RuledSystem
{
    std::vector<std::vector<int>> staves; // the y of each staff's lines, from the top down
    // Where its vertical lines begin and end: its first staff's top line and its last staff's
    // bottom line, a line step beyond a one-line staff there.
    int barTop = 0;
    int barBottom = 0;

    friend bool operator==(const RuledSystem &, const RuledSystem &) = default;
};

struct SystemsLayout
{
    int left = 0;  // x at which every horizontal line starts
    int right = 0; // x at which every horizontal line ends
    std::vector<RuledSystem> systems;
    // The x of each system's vertical lines: the one at its left end, then each bar line, the
    // last at its right end; none without bars.
    std::vector<int> verticals;

    friend bool operator==(const SystemsLayout &, const SystemsLayout &) = default;
};

// A page of systems on a printable area: its layout, or none when the systems asked for do not
// fit at the staff height asked for; and how many systems of it fit a page at that height
// (at most kMaxStavesOnAPage staves in all).
struct SystemsFit
{
    std::optional<SystemsLayout> layout;
    int systemsThatFit = 0;
};

// Lays out `page` on a printable area of width × height device pixels, `dotsPerInch` of them to
// the inch (which only a staff height in millimetres needs). Lines run from 7.5 % to 95 % of
// the width, as on the two score kinds; the first system's top line lies at 6 % of the height
// and, with two systems or more, the last one's bottom line at 96.125 %, where the full score
// has them, the systems spread evenly between. Without a staff height the line step is the
// full score's (0.875 % of the height), or smaller where the systems asked for would not fit
// with it. Every position is computed exactly and rounded once, half up, so each line lies
// within half a pixel of its exact place.
SystemsFit layOutSystems(std::int32_t width, std::int32_t height, int dotsPerInch, const SystemsPage &page);

// Rules a laid-out page: each system's horizontal lines, staff by staff from the top down, as
// moveAndDraw(left, y, right, y), then its vertical lines from left to right, as
// moveAndDraw(x, barTop, x, barBottom).
template <typename MoveAndDraw>
void drawSystems(const SystemsLayout &layout, MoveAndDraw &&moveAndDraw)
{
    for (const RuledSystem &system : layout.systems) {
        for (const std::vector<int> &staff : system.staves) {
            for (const int y : staff)
                moveAndDraw(layout.left, y, layout.right, y);
        }
        for (const int x : layout.verticals)
            moveAndDraw(x, system.barTop, x, system.barBottom);
    }
}

// What a sheet is ruled with: one of the two score kinds, by their own rules, or a page of
// systems already laid out on the sheet's printable area.
using SheetRuling = std::variant<ScoreKind, SystemsLayout>;

template <typename MoveAndDraw>
void drawSheet(std::int32_t width, std::int32_t height, const SheetRuling &ruling, MoveAndDraw &&moveAndDraw)
{
    if (const auto *kind = std::get_if<ScoreKind>(&ruling))
        drawSheet(width, height, *kind, moveAndDraw);
    else
        drawSystems(std::get<SystemsLayout>(ruling), moveAndDraw);
}

} // namespace ledgra
