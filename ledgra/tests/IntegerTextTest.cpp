/*
 * Checks parseInteger against a table of texts, each paired with the int it must give or with
 * nullopt where it must refuse. The one test body runs once per Case, so a new input needs only a
 * new row.
 */
#include "ledgra/text/IntegerText.h"

#include <gtest/gtest.h>

#include <QString>

#include <limits>
#include <optional>

namespace {

struct Case
{
    const char *text;
    // Kept apart from the number so that a refused text is never mistaken for a valid 0.
    std::optional<int> expected;
};

class ParseIntegerTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(ParseIntegerTest, ReadsLikeTheStandardConversion)
{
    const Case &c = GetParam();
    // Decoding as UTF-8 turns the bytes d9 a3 into one digit character that is not ASCII.
    EXPECT_EQ(ledgra::parseInteger(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
}

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// "$80000000" is 2147483648, one more than kMax, so it must be refused and not wrap round to kMin.
INSTANTIATE_TEST_SUITE_P(
    Integers, ParseIntegerTest,
    ::testing::Values(
        // Decimal, with the blanks and signs the conversion allows.
        Case{"2", 2}, Case{"0", 0}, Case{"00010", 10}, Case{"   7", 7}, Case{"+5", 5},
        Case{"-3", -3}, Case{"  -12", -12},
        // "$" and hexadecimal digits, either case, after an optional sign.
        Case{"$A", 10}, Case{"$ff", 255}, Case{"-$10", -16}, Case{"$7FFFFFFF", kMax},
        // The 32-bit signed range, at and beyond both ends.
        Case{"2147483647", kMax}, Case{"-2147483648", kMin}, Case{"2147483648", std::nullopt},
        Case{"-2147483649", std::nullopt}, Case{"$80000000", std::nullopt},
        Case{"99999999999999999999999", std::nullopt},
        // Not integers.
        Case{"", std::nullopt}, Case{"   ", std::nullopt}, Case{"-", std::nullopt},
        Case{"+", std::nullopt}, Case{"$", std::nullopt}, Case{"-$", std::nullopt},
        Case{"1.5", std::nullopt}, Case{"1,5", std::nullopt}, Case{"abc", std::nullopt},
        Case{"7 ", std::nullopt}, Case{"- 5", std::nullopt}, Case{"+-5", std::nullopt},
        Case{"\t7", std::nullopt}, Case{"0x10", std::nullopt}, Case{"$G", std::nullopt},
        Case{"12a", std::nullopt}, Case{"\xd9\xa3", std::nullopt} /* Arabic-Indic three */));

} // namespace
