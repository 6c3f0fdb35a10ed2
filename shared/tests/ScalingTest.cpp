#include "shared/Scaling.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    int q;
    int screenWidth;
    int expected;
};

class ScaledTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(ScaledTest, RoundsHalvesAwayFromZero)
{
    const Case c = GetParam();
    EXPECT_EQ(shared::scaled(c.q, c.screenWidth), c.expected) << c.q << " at " << c.screenWidth;
}

INSTANTIATE_TEST_SUITE_P(Table, ScaledTest, ::testing::Values(
    // The design width leaves every value as it is.
    Case{442, 640, 442}, Case{0, 640, 0}, Case{-7, 640, -7},
    // 1024/640 = 1.6: the main window's client area and counter display.
    Case{442, 1024, 707}, Case{156, 1024, 250}, Case{176, 1024, 282}, Case{48, 1024, 77},
    Case{225, 1024, 360}, Case{81, 1024, 130}, Case{18, 1024, 29}, Case{8, 1024, 13},
    // 800/640 = 1.25.
    Case{442, 800, 553}, Case{156, 800, 195}, Case{397, 800, 496}, Case{281, 800, 351},
    // Exact halves: 2 * 1.25 = 2.5 goes to 3, and -2.5 to -3.
    Case{2, 800, 3}, Case{-2, 800, -3}, Case{6, 800, 8},
    // Shrinking screens and large values stay exact.
    Case{1, 320, 1}, Case{3, 320, 2}, Case{100000, 7680, 1200000}));

} // namespace
