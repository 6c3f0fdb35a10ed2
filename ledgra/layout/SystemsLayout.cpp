#include "ledgra/layout/SystemsLayout.h"

#include <algorithm>

namespace ledgra {
namespace {

// Products of a page's size, a resolution and a denominator of several factors reach beyond
// 64 bits for the largest pages a 32-bit size allows.
__extension__ typedef __int128 Wide;

// The margins of the full score, as fractions of the printable height over 800: its top line
// at 0.06 H, its lowest at 0.96125 H; and its line step, 0.00875 H.
constexpr Wide kTopOver800 = 48;
constexpr Wide kUsableOver800 = 721; // 0.96125 - 0.06
constexpr Wide kStepOver800 = 7;
// The full score's staves in steps, 12 staves of 4 steps with 11 gaps of 5: exactly its usable
// height, so a page of lone staves at its step has room for the same 12.
constexpr Wide kFullScoreSteps = kUsableOver800 / kStepOver800;
static_assert(kFullScoreSteps * kStepOver800 == kUsableOver800);
// Hundredths of a millimetre to the inch, and a staff's steps: a staff height h (hundredths of
// a millimetre) at d dots to the inch is a step of h·d / (2540·4) dots.
constexpr Wide kStaffHeightToStep = 2540 * 4;

Wide floorDiv(Wide a, Wide b)
{
    const Wide quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

// R(numerator / denominator): the nearest whole number, an exact half going up.
int rounded(Wide numerator, Wide denominator)
{
    return static_cast<int>(floorDiv(2 * numerator + denominator, 2 * denominator));
}

// The height of one system in line steps, top line to bottom line.
int systemSteps(const std::vector<int> &staves)
{
    int steps = kStaffGapSteps * (static_cast<int>(staves.size()) - 1);
    for (const int lines : staves)
        steps += lines - 1;
    return steps;
}

// The height of n systems in line steps, at their least distance apart.
Wide spanSteps(int systems, int perSystem)
{
    return Wide(systems) * perSystem + Wide(std::max(systems - 1, 0)) * kMinSystemGapSteps;
}

bool validStaves(const std::vector<int> &staves)
{
    return !staves.empty() && staves.size() <= std::size_t(kMaxStavesOnAPage)
        && std::all_of(staves.begin(), staves.end(),
                       [](int lines) { return lines >= kMinStaffLines && lines <= kMaxStaffLines; });
}

} // namespace

SystemsFit layOutSystems(std::int32_t width, std::int32_t height, int dotsPerInch, const SystemsPage &page)
{
    SystemsFit fit;
    if (!validStaves(page.staves) || page.systems < 0 || page.bars < 0)
        return fit;
    const Wide h = std::max(height, 0);
    const int perSystem = systemSteps(page.staves);
    const int mostSystems = kMaxStavesOnAPage / static_cast<int>(page.staves.size());

    // The line step, step = a / b pixels.
    const bool trueSize = page.staffHeight > 0;
    Wide a = trueSize ? Wide(page.staffHeight) * std::max(dotsPerInch, 0) : kStepOver800 * h;
    Wide b = trueSize ? kStaffHeightToStep : 800;
    // n systems fit where their span, n·perSystem + (n − 1)·gap steps, is within 0.90125 H.
    const auto fits = [&](int systems) { return spanSteps(systems, perSystem) * a * 800 <= kUsableOver800 * h * b; };
    while (fit.systemsThatFit < mostSystems && fits(fit.systemsThatFit + 1))
        ++fit.systemsThatFit;

    int systems = page.systems > 0 ? page.systems : fit.systemsThatFit;
    if (trueSize) {
        if (systems == 0 || systems > fit.systemsThatFit)
            return fit;
    } else {
        if (systems > mostSystems)
            return fit;
        // One system at least, at a smaller step when even it is taller than the page.
        systems = std::max(systems, 1);
        if (const Wide span = spanSteps(systems, perSystem); span > kFullScoreSteps) {
            a = kUsableOver800 * h;
            b = 800 * span;
        }
    }

    // The exact y of line k steps below the top of system i is
    //   0.06 H + i·pitch + k·step,  pitch = (0.90125 H − perSystem·step) / (systems − 1),
    // over the common denominator 800·b·m, m = systems − 1 (1 for a lone system).
    const Wide m = std::max(systems - 1, 1);
    const Wide denominator = 800 * b * m;
    const Wide top = kTopOver800 * h * b * m;
    const Wide pitch = kUsableOver800 * h * b - 800 * Wide(perSystem) * a;
    const Wide step = 800 * a * m;
    const auto y = [&](int system, int steps) { return rounded(top + system * pitch + steps * step, denominator); };

    SystemsLayout layout;
    layout.left = static_cast<int>(roundedRatio(3, 40, width));   // as the two score kinds
    layout.right = static_cast<int>(roundedRatio(19, 20, width));
    for (int system = 0; system < systems; ++system) {
        RuledSystem ruled;
        int steps = 0;
        for (const int lines : page.staves) {
            std::vector<int> staff;
            for (int line = 0; line < lines; ++line)
                staff.push_back(y(system, steps + line));
            ruled.staves.push_back(std::move(staff));
            steps += lines - 1 + kStaffGapSteps;
        }
        // A bar line across a lone line reaches a step beyond it, so that it shows.
        ruled.barTop = y(system, page.staves.front() == 1 ? -1 : 0);
        ruled.barBottom = y(system, perSystem + (page.staves.back() == 1 ? 1 : 0));
        layout.systems.push_back(std::move(ruled));
    }
    if (page.bars > 0) {
        layout.verticals.push_back(layout.left);
        for (int bar = 1; bar <= page.bars; ++bar)
            layout.verticals.push_back(layout.left + static_cast<int>(roundedRatio(bar, page.bars, layout.right - layout.left)));
    }
    fit.layout = std::move(layout);
    return fit;
}

} // namespace ledgra
