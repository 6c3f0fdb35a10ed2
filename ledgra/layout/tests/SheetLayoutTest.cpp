#include "ledgra/layout/SheetLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

using ledgra::roundedRatio;
using ledgra::ScoreKind;
using ledgra::sheetLayout;

namespace {

// Lines of staves that start at `staveTops`, five lines `step` apart.
std::vector<int> staves(const std::vector<int> &staveTops, int step)
{
    std::vector<int> lines;
    for (int top : staveTops)
        for (int k = 0; k < 5; ++k)
            lines.push_back(top + k * step);
    return lines;
}

} // namespace

TEST(RoundedRatio, HalvesGoUpWhereFloatingPointFallsShort)
{
    // 0.00875 x 6800 is 59.5 exactly, but the double product lies just below it.
    EXPECT_EQ(roundedRatio(7, 800, 6800), 60);
    EXPECT_EQ(roundedRatio(7, 200, 100), 4);  // 3.5
    EXPECT_EQ(roundedRatio(1, 2, 1), 1);      // 0.5
    EXPECT_EQ(roundedRatio(7, 100, 100), 7);
    EXPECT_EQ(roundedRatio(3, 40, 0), 0);
}

TEST(RoundedRatio, IsTheNearestWholeNumberWithHalvesUp)
{
    // n is R(pX/q) exactly when (2n - 1)q <= 2pX < (2n + 1)q.
    const std::vector<std::pair<std::int64_t, std::int64_t>> ratios = {
        {3, 40}, {19, 20}, {3, 50}, {7, 800}, {7, 200}, {7, 100}};
    for (const auto &[p, q] : ratios) {
        for (std::int64_t x = 0; x < 5000; ++x) {
            const std::int64_t n = roundedRatio(p, q, x);
            ASSERT_LE((2 * n - 1) * q, 2 * p * x) << p << "/" << q << " of " << x;
            ASSERT_LT(2 * p * x, (2 * n + 1) * q) << p << "/" << q << " of " << x;
        }
    }
}

TEST(SheetLayout, FullScoreOfTheWorkedExample)
{
    const auto layout = sheetLayout(4800, 6800, ScoreKind::Full);
    EXPECT_EQ(layout.left, 360);
    EXPECT_EQ(layout.right, 4560);
    const std::vector<int> staveTops = {408,  946,  1484, 2022, 2560, 3098,
                                        3636, 4174, 4712, 5250, 5788, 6326};
    EXPECT_EQ(layout.lines, staves(staveTops, 60));
    EXPECT_EQ(layout.lines.back(), 6566);
}

TEST(SheetLayout, ShortScoreOfTheWorkedExample)
{
    const auto layout = sheetLayout(4800, 6800, ScoreKind::Short);
    EXPECT_EQ(layout.left, 360);
    EXPECT_EQ(layout.right, 4560);
    std::vector<int> staveTops;
    for (int pairTop : {408, 1722, 3036, 4350, 5664}) {
        staveTops.push_back(pairTop);
        staveTops.push_back(pairTop + 538);
    }
    EXPECT_EQ(layout.lines, staves(staveTops, 60));
    EXPECT_EQ(layout.lines.back(), 6442);
}

TEST(SheetLayout, SmallPageRoundsEachGapOnItsOwn)
{
    // H = 100: line step 1 (0.875), stave gap 4 (3.5), pair gap 7, not twice the stave gap.
    const auto full = sheetLayout(100, 100, ScoreKind::Full);
    const auto brief = sheetLayout(100, 100, ScoreKind::Short);
    ASSERT_EQ(full.lines.size(), 60u);
    ASSERT_EQ(brief.lines.size(), 50u);
    EXPECT_EQ(full.lines.front(), 6);
    for (std::size_t i = 1; i < full.lines.size(); ++i)
        EXPECT_EQ(full.lines[i] - full.lines[i - 1], i % 5 == 0 ? 1 + 4 : 1) << "line " << i + 1;
    for (std::size_t i = 1; i < brief.lines.size(); ++i) {
        const int expected = i % 10 == 0 ? 1 + 7 : i % 5 == 0 ? 1 + 4 : 1;
        EXPECT_EQ(brief.lines[i] - brief.lines[i - 1], expected) << "line " << i + 1;
    }
}

TEST(SheetLayout, EmptyPageHasEveryLineAtZero)
{
    for (auto [kind, count] : {std::tuple{ScoreKind::Full, 60u}, std::tuple{ScoreKind::Short, 50u}}) {
        const auto layout = sheetLayout(0, 0, kind);
        EXPECT_EQ(layout.left, 0);
        EXPECT_EQ(layout.right, 0);
        EXPECT_EQ(layout.lines, std::vector<int>(count, 0));
    }
}

// The closed form: line i is in stave s = (i + 4) div 5; its y is R(0.06H) + (i - 1)d plus
// (s - 1)g for a full score, or (s div 2)g + ((s - 1) div 2)e for a short score.
class ClosedForm : public testing::TestWithParam<std::tuple<std::int32_t, std::int32_t>>
{
};

TEST_P(ClosedForm, MatchesTheStepwiseLayout)
{
    const auto [width, height] = GetParam();
    const std::int64_t top = roundedRatio(3, 50, height);
    const std::int64_t d = roundedRatio(7, 800, height);
    const std::int64_t g = roundedRatio(7, 200, height);
    const std::int64_t e = roundedRatio(7, 100, height);

    const auto full = sheetLayout(width, height, ScoreKind::Full);
    const auto brief = sheetLayout(width, height, ScoreKind::Short);
    EXPECT_EQ(full.left, roundedRatio(3, 40, width));
    EXPECT_EQ(full.right, roundedRatio(19, 20, width));
    EXPECT_EQ(brief.left, full.left);
    EXPECT_EQ(brief.right, full.right);
    ASSERT_EQ(full.lines.size(), 60u);
    ASSERT_EQ(brief.lines.size(), 50u);
    for (std::int64_t i = 1; i <= 60; ++i) {
        const std::int64_t s = (i + 4) / 5;
        EXPECT_EQ(full.lines[i - 1], top + (i - 1) * d + (s - 1) * g) << "full, line " << i;
        if (i <= 50) {
            EXPECT_EQ(brief.lines[i - 1], top + (i - 1) * d + (s / 2) * g + ((s - 1) / 2) * e)
                << "short, line " << i;
        }
    }
}

std::vector<std::tuple<std::int32_t, std::int32_t>> pageSizes()
{
    std::vector<std::tuple<std::int32_t, std::int32_t>> sizes;
    for (std::int32_t height = 1; height < 20000; height += 97)
        sizes.emplace_back(height * 7 / 10, height);
    // Letter and A4 printable areas at common resolutions, and the largest page a 32-bit
    // size can describe, where only 64-bit products stay exact.
    for (auto size : {std::tuple{2400, 3150}, std::tuple{4800, 6300}, std::tuple{9600, 12600},
                      std::tuple{2380, 3408}, std::tuple{4760, 6814}, std::tuple{1, 1},
                      std::tuple{std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::max()}})
        sizes.push_back(size);
    return sizes;
}

INSTANTIATE_TEST_SUITE_P(PageSizes, ClosedForm, testing::ValuesIn(pageSizes()));
