#include "ledgra/layout/SystemsLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using ledgra::layOutSystems;
using ledgra::RuledSystem;
using ledgra::SystemsLayout;
using ledgra::SystemsPage;

namespace {

const std::vector<int> kPiano{5, 5};
const std::vector<int> kChoir{5, 5, 5, 5};
const std::vector<int> kGuitar{5, 6};
const std::vector<int> kTab{6};

SystemsPage page(std::vector<int> staves, int systems = 0, int staffHeight = 0, int bars = 0)
{
    return SystemsPage{std::move(staves), systems, staffHeight, bars};
}

std::string named(const std::vector<int> &staves)
{
    std::string name;
    for (const int lines : staves)
        name += (name.empty() ? "" : "+") + std::to_string(lines);
    return name;
}

SystemsLayout laidOut(std::int32_t width, std::int32_t height, int dpi, const SystemsPage &asked)
{
    const auto fit = layOutSystems(width, height, dpi, asked);
    if (!fit.layout) {
        ADD_FAILURE() << named(asked.staves) << " does not fit on " << width << " x " << height << "; "
                      << fit.systemsThatFit << " systems would";
        return {};
    }
    return *fit.layout;
}

// The page as it would be with no rounding at all: every line at 0.06 H plus its steps, the
// systems spread to put the last one's bottom line at 0.96125 H.
struct ExactPage
{
    double step = 0;
    double pitch = 0; // from one system's top line to the next one's

    double y(int system, int steps) const { return 0.06 * height + system * pitch + steps * step; }
    double height = 0;
};

ExactPage exactPage(std::int32_t height, double step, int systems, int systemSteps)
{
    ExactPage exact;
    exact.height = height;
    exact.step = step;
    exact.pitch = systems > 1 ? (0.90125 * height - systemSteps * step) / (systems - 1) : 0;
    return exact;
}

int systemSteps(const std::vector<int> &staves)
{
    int steps = 4 * (int(staves.size()) - 1);
    for (const int lines : staves)
        steps += lines - 1;
    return steps;
}

// Every line of `layout` lies within half a pixel of its exact place, the vertical lines' ends
// included, and each staff has the line count asked for.
void expectWithinHalfAPixel(const SystemsLayout &layout, const SystemsPage &asked, const ExactPage &exact,
                            const std::string &context)
{
    for (std::size_t s = 0; s < layout.systems.size(); ++s) {
        const RuledSystem &system = layout.systems[s];
        ASSERT_EQ(system.staves.size(), asked.staves.size()) << context;
        int steps = 0;
        for (std::size_t j = 0; j < system.staves.size(); ++j) {
            ASSERT_EQ(int(system.staves[j].size()), asked.staves[j]) << context << ", staff " << j;
            for (std::size_t k = 0; k < system.staves[j].size(); ++k) {
                const double want = exact.y(int(s), steps + int(k));
                EXPECT_LE(std::abs(system.staves[j][k] - want), 0.5 + 1e-6)
                    << context << ": system " << s << ", staff " << j << ", line " << k << " at "
                    << system.staves[j][k] << ", exactly " << want;
            }
            steps += asked.staves[j] - 1 + 4;
        }
        const int beyondTop = asked.staves.front() == 1 ? 1 : 0;
        const int beyondBottom = asked.staves.back() == 1 ? 1 : 0;
        EXPECT_LE(std::abs(system.barTop - exact.y(int(s), -beyondTop)), 0.5 + 1e-6) << context;
        EXPECT_LE(std::abs(system.barBottom - exact.y(int(s), systemSteps(asked.staves) + beyondBottom)), 0.5 + 1e-6)
            << context;
    }
}

} // namespace

// The named layouts on the page of the two score kinds' worked example, at the full score's
// line step of 59.5 pixels: as many systems as fit with 5 steps between them, spread from the
// full score's top line to its lowest line's exact place.
TEST(SystemsLayout, NamedLayoutsAtTheFullScoresStep)
{
    struct Case
    {
        std::vector<int> staves;
        int systems;
    };
    // A system of s steps takes n·s + 5(n − 1) steps of the 103 the full score's staves take.
    for (const Case &c : {Case{{5}, 12}, Case{kPiano, 6}, Case{kChoir, 3}, Case{kGuitar, 6}, Case{kTab, 10},
                          Case{{4}, 13}, Case{{1}, 21}, Case{{5, 1}, 8}}) {
        const std::string context = named(c.staves);
        const SystemsPage asked = page(c.staves);
        const auto fit = layOutSystems(4800, 6800, 600, asked);
        EXPECT_EQ(fit.systemsThatFit, c.systems) << context;
        const SystemsLayout layout = laidOut(4800, 6800, 600, asked);
        ASSERT_EQ(int(layout.systems.size()), c.systems) << context;
        EXPECT_EQ(layout.left, 360) << context;
        EXPECT_EQ(layout.right, 4560) << context;
        EXPECT_TRUE(layout.verticals.empty()) << context;
        EXPECT_EQ(layout.systems.front().staves.front().front(), 408) << context;
        // 0.96125 × 6800 = 6536.5 goes up.
        EXPECT_EQ(layout.systems.back().staves.back().back(), 6537) << context;
        expectWithinHalfAPixel(layout, asked, exactPage(6800, 59.5, c.systems, systemSteps(c.staves)), context);
    }
    // Halves of the step go up line by line, not once for all: 408, 467.5, 527, 586.5, 646.
    EXPECT_EQ(laidOut(4800, 6800, 600, page({5})).systems.front().staves.front(),
              (std::vector<int>{408, 468, 527, 587, 646}));
}

// Staves of one system stand a staff's height (4 steps) apart, closer than the systems, which
// stand 5 steps apart at least; the systems are spread evenly.
TEST(SystemsLayout, StavesOfASystemStandCloserThanSystems)
{
    for (const auto &staves : {kPiano, kChoir, kGuitar, std::vector<int>{1, 1}, std::vector<int>{6, 4, 1}}) {
        for (const int staffHeight : {0, 300, 750, 1200}) {
            for (const auto &[height, dpi] : {std::pair{3508, 300}, std::pair{6300, 600}, std::pair{7016, 600}}) {
                const SystemsPage asked = page(staves, 0, staffHeight);
                const std::string context = named(staves) + " at " + std::to_string(staffHeight) + " on "
                                            + std::to_string(height) + " at " + std::to_string(dpi);
                const auto fit = layOutSystems(height * 7 / 10, height, dpi, asked);
                if (!fit.layout) {
                    // Only a true staff size can be too large for the page.
                    EXPECT_GT(staffHeight, 0) << context;
                    continue;
                }
                const SystemsLayout &layout = *fit.layout;
                const double step = staffHeight > 0 ? staffHeight / 100.0 / 25.4 * dpi / 4 : 0.00875 * height;
                expectWithinHalfAPixel(layout, asked, exactPage(height, step, int(layout.systems.size()),
                                                                systemSteps(staves)),
                                       context);
                int widestInside = 0;
                for (const RuledSystem &system : layout.systems) {
                    for (std::size_t j = 1; j < system.staves.size(); ++j)
                        widestInside = std::max(widestInside, system.staves[j].front() - system.staves[j - 1].back());
                }
                for (std::size_t s = 1; s < layout.systems.size(); ++s) {
                    const int between = layout.systems[s].staves.front().front() - layout.systems[s - 1].staves.back().back();
                    EXPECT_GT(between, widestInside) << context << ", system " << s;
                }
            }
        }
    }
}

// A staff height in millimetres is exact to a pixel at the resolution given: the five-line
// staff's height and the tablature's, whose lines keep the same step.
TEST(SystemsLayout, TrueStaffHeightIsExactToAPixel)
{
    for (const int staffHeight : {300, 635, 700, 750, 1000, 1200}) {
        for (const int dpi : {300, 360, 600, 720, 1200}) {
            const double exact = staffHeight / 100.0 / 25.4 * dpi;
            const std::string context = std::to_string(staffHeight) + " at " + std::to_string(dpi);
            // An A4 page edge to edge at that resolution.
            const int height = int(std::lround(297 / 25.4 * dpi));
            const SystemsLayout layout = laidOut(height * 7 / 10, height, dpi, page(kGuitar, 2, staffHeight));
            for (const RuledSystem &system : layout.systems) {
                const auto &staff = system.staves.at(0);
                const auto &tab = system.staves.at(1);
                EXPECT_LE(std::abs(staff.back() - staff.front() - exact), 1.0) << context;
                EXPECT_LE(std::abs(tab.back() - tab.front() - exact * 5 / 4), 1.0) << context;
                for (std::size_t k = 1; k < tab.size(); ++k)
                    EXPECT_LE(std::abs(tab[k] - tab[k - 1] - exact / 4), 1.0) << context << ", tab line " << k;
            }
        }
    }
}

// A true staff size that leaves no room for the systems asked for says how many fit; without
// a size, the staves shrink to fit instead.
TEST(SystemsLayout, SystemsThatDoNotFitAreCountedNotDrawn)
{
    struct Case
    {
        const char *what;
        SystemsPage asked;
        bool fits;
        int systemsThatFit;
    };
    // A4 at 300 dpi: 3508 pixels high, 3161.6 of them for the systems. 12 mm are 141.7 pixels,
    // a step of 35.4: a choir system is 28 steps, two of them 61 and three 94 (3330 pixels).
    const Case cases[] = {
        {"two choir systems at 12 mm", page(kChoir, 2, 1200), true, 2},
        {"three choir systems at 12 mm", page(kChoir, 3, 1200), false, 2},
        {"as many choir systems as fit at 12 mm", page(kChoir, 0, 1200), true, 2},
        {"12 staves in a system at 12 mm: 92 steps", page(std::vector<int>(12, 5), 0, 1200), false, 0},
        {"12 staves in a system at the full score's size, shrunk", page(std::vector<int>(12, 6)), true, 0},
        {"24 staves at 3 mm: the page's limit", page({5}, 0, 300), true, 24},
        {"25 systems of one staff", page({5}, 25, 300), false, 24},
        {"24 systems at the full score's size, shrunk", page({5}, 24), true, 12},
        {"7 choir systems: 28 staves", page(kChoir, 7), false, 3},
    };
    for (const Case &c : cases) {
        const auto fit = layOutSystems(2480, 3508, 300, c.asked);
        EXPECT_EQ(fit.layout.has_value(), c.fits) << c.what;
        EXPECT_EQ(fit.systemsThatFit, c.systemsThatFit) << c.what;
        if (fit.layout && c.asked.systems > 0) {
            EXPECT_EQ(int(fit.layout->systems.size()), c.asked.systems) << c.what;
        }
    }
}

// Where the systems asked for need smaller staves than the full score's, the step shrinks so
// that they fill the page from the full score's top line to its lowest, 5 steps apart.
TEST(SystemsLayout, SystemsAskedForShrinkTheStavesToFill)
{
    for (const auto &[staves, systems] : {std::pair{std::vector<int>{5}, 24}, std::pair{kChoir, 6},
                                          std::pair{kGuitar, 12}, std::pair{std::vector<int>(12, 6), 1}}) {
        const std::string context = named(staves) + " x " + std::to_string(systems);
        const SystemsPage asked = page(staves, systems);
        const SystemsLayout layout = laidOut(4960, 7016, 600, asked);
        ASSERT_EQ(int(layout.systems.size()), systems) << context;
        const int span = systems * systemSteps(staves) + (systems - 1) * 5;
        ASSERT_GT(span, 103) << context;
        expectWithinHalfAPixel(layout, asked, exactPage(7016, 0.90125 * 7016 / span, systems, systemSteps(staves)),
                               context);
        EXPECT_EQ(layout.systems.back().staves.back().back(), 6744) << context; // 6744.13
    }
}

// With K bars, each system has a line at its left end and K measures of equal width, the last
// bar line at its right end, all from its first staff's top line to its last staff's bottom
// line (a step beyond a lone line, so that it shows).
TEST(SystemsLayout, BarLinesDivideEachSystemEvenly)
{
    struct Case
    {
        int bars;
        std::vector<int> verticals;
    };
    // 4200 pixels from 360 to 4560: a sixteenth is 262.5, and halves go up.
    for (const Case &c : {Case{0, {}}, Case{1, {360, 4560}}, Case{4, {360, 1410, 2460, 3510, 4560}},
                          Case{16, {360,  623,  885,  1148, 1410, 1673, 1935, 2198, 2460,
                                    2723, 2985, 3248, 3510, 3773, 4035, 4298, 4560}}}) {
        const SystemsLayout layout = laidOut(4800, 6800, 600, page(kGuitar, 0, 0, c.bars));
        EXPECT_EQ(layout.verticals, c.verticals) << c.bars << " bars";
    }
    for (const auto &staves : {kGuitar, std::vector<int>{1}, std::vector<int>{1, 5}, std::vector<int>{5, 1}}) {
        const SystemsLayout layout = laidOut(4800, 6800, 600, page(staves, 0, 0, 3));
        for (const RuledSystem &system : layout.systems) {
            const int top = system.staves.front().front();
            const int bottom = system.staves.back().back();
            // 59.5 pixels beyond a lone line, as the line itself is rounded: 59 or 60.
            const int above = staves.front() == 1 ? top - system.barTop : 0;
            const int below = staves.back() == 1 ? system.barBottom - bottom : 0;
            EXPECT_EQ(system.barTop, top - above) << named(staves);
            EXPECT_EQ(system.barBottom, bottom + below) << named(staves);
            EXPECT_TRUE(above == 0 || above == 59 || above == 60) << named(staves) << ": " << above;
            EXPECT_TRUE(below == 0 || below == 59 || below == 60) << named(staves) << ": " << below;
            EXPECT_EQ(above > 0, staves.front() == 1) << named(staves);
            EXPECT_EQ(below > 0, staves.back() == 1) << named(staves);
        }
    }
}

// Pages with nothing to rule on, the largest a 32-bit size describes, and requests no caller
// should make: no crash, no overflow.
TEST(SystemsLayout, EdgesOfThePageAndOfTheRequest)
{
    const SystemsLayout empty = laidOut(0, 0, 600, page(kPiano));
    ASSERT_FALSE(empty.systems.empty());
    for (const RuledSystem &system : empty.systems) {
        for (const auto &staff : system.staves)
            EXPECT_EQ(staff, std::vector<int>(5, 0));
    }
    EXPECT_FALSE(layOutSystems(0, 0, 600, page(kPiano, 0, 700)).layout);

    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
    for (const int staffHeight : {0, 1200}) {
        const SystemsPage asked = page(kChoir, 0, staffHeight, 16);
        const SystemsLayout layout = laidOut(kLargest, kLargest, 4800, asked);
        ASSERT_FALSE(layout.systems.empty());
        EXPECT_EQ(layout.verticals.back(), layout.right);
        const double step = staffHeight > 0 ? 12.0 / 25.4 * 4800 / 4 : 0.00875 * kLargest;
        expectWithinHalfAPixel(layout, asked, exactPage(kLargest, step, int(layout.systems.size()), systemSteps(kChoir)),
                               "the largest page");
    }

    for (const auto &staves : {std::vector<int>{}, std::vector<int>{0}, std::vector<int>{7}, std::vector<int>(25, 1)})
        EXPECT_FALSE(layOutSystems(4800, 6800, 600, page(staves)).layout) << named(staves);
}

// The drawing: horizontal lines of each system, staff by staff, then its vertical lines.
TEST(SystemsLayout, DrawsEachSystemsLinesThenItsBarLines)
{
    SystemsLayout layout;
    layout.left = 10;
    layout.right = 90;
    layout.systems = {RuledSystem{{{20, 22}, {30}}, 19, 31}, RuledSystem{{{50, 52}, {60}}, 49, 61}};
    layout.verticals = {10, 50, 90};
    std::vector<std::vector<int>> drawn;
    drawSheet(100, 100, ledgra::SheetRuling(layout),
              [&drawn](int x1, int y1, int x2, int y2) { drawn.push_back({x1, y1, x2, y2}); });
    const std::vector<std::vector<int>> expected = {
        {10, 20, 90, 20}, {10, 22, 90, 22}, {10, 30, 90, 30}, {10, 19, 10, 31}, {50, 19, 50, 31}, {90, 19, 90, 31},
        {10, 50, 90, 50}, {10, 52, 90, 52}, {10, 60, 90, 60}, {10, 49, 10, 61}, {50, 49, 50, 61}, {90, 49, 90, 61}};
    EXPECT_EQ(drawn, expected);

    // A score kind is drawn by its own rules.
    std::vector<int> ys;
    drawSheet(4800, 6800, ledgra::SheetRuling(ledgra::ScoreKind::Full), [&ys](int, int y1, int, int) { ys.push_back(y1); });
    EXPECT_EQ(ys, ledgra::sheetLayout(4800, 6800, ledgra::ScoreKind::Full).lines);
}
