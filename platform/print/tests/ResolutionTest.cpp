/*
 * Runs the resolution parser over a table of texts, each paired with the dots per inch it must
 * give, or with nullopt where the text must be refused.
 */
#include "print/core/Resolution.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct Case
{
    std::string text;
    std::optional<int> dpi;
};

class ParseResolution : public testing::TestWithParam<Case>
{
};

TEST_P(ParseResolution, GivesTheVerticalDotsPerInch)
{
    EXPECT_EQ(print::parseResolution(GetParam().text), GetParam().dpi) << GetParam().text;
}

// The values expected for dpcm are the number times 2.54, rounded to the nearest whole: 118 gives
// 299.72, so 300, and 236 gives 599.44, so 599. Of two numbers the second counts, and 100000 is
// the highest value accepted here.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseResolution,
    testing::Values(Case{"600dpi", 600}, Case{"300dpi", 300}, Case{"1200dpi", 1200},
                    Case{"600x1200dpi", 1200}, Case{"1200x600dpi", 600},
                    Case{"118dpcm", 300}, Case{"236dpcm", 599}, Case{"100000dpi", 100000},
                    // not a resolution, or none that a page can be drawn at
                    Case{"", std::nullopt}, Case{"dpi", std::nullopt}, Case{"600", std::nullopt},
                    Case{"600 dpi", std::nullopt}, Case{"600DPI", std::nullopt},
                    Case{"0dpi", std::nullopt}, Case{"-300dpi", std::nullopt},
                    Case{"600x0dpi", std::nullopt}, Case{"600xdpi", std::nullopt},
                    Case{"100001dpi", std::nullopt}, Case{"99999999999999999999dpi", std::nullopt},
                    Case{"600dpix", std::nullopt}, Case{"Normal", std::nullopt}));

} // namespace
