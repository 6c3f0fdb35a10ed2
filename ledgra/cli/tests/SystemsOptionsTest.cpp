// The options of pages of systems: how each spelling reads, and what is refused at once.
#include "ledgra/cli/CommandLine.h"
#include "ledgra/cli/tests/Arguments.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <vector>

namespace {

using ledgra::CommandLineError;
using ledgra::CommandLineOptions;
using ledgra::CommandMode;
using ledgra::SystemsPage;
using ledgra::tests::args;

// One accepted command line and the options it must produce. A case that gives no colour falls
// back to the default here, and so also checks that the lines come out black.
struct Reading
{
    const char *what;
    std::vector<const char *> arguments;
    // Empty where the arguments ask for no page of systems. The values stand in the order staves,
    // systems, staff height in hundredths of a millimetre, bars; 0 is what an option not given
    // leaves.
    std::optional<SystemsPage> systems;
    // qRgb sets full alpha, so the comparison also requires an opaque colour.
    QRgb colour = qRgb(0, 0, 0);
};

// Holds no state; it lets each Reading run as a test of its own, so one failing spelling does not
// hide the others.
class SystemsOptionsTest : public ::testing::TestWithParam<Reading>
{
};

TEST_P(SystemsOptionsTest, ReadAs)
{
    const Reading &r = GetParam();
    const auto parsed = ledgra::parseCommandLine(args(r.arguments));
    // Has to be an ASSERT: the options are read from the result below, and a refused command line
    // has none to read.
    ASSERT_TRUE(parsed.ok()) << r.what << ": " << parsed.failure().text.toStdString();
    const CommandLineOptions &options = *parsed;
    EXPECT_EQ(options.systems, r.systems) << r.what;
    EXPECT_EQ(options.lineColour, r.colour) << r.what << ": " << std::hex << options.lineColour;
    // No case passes --short, so the kind stays Full even when a page of systems is asked for.
    EXPECT_EQ(options.kind, ledgra::ScoreKind::Full) << r.what;
}

// Millimetres become whole hundredths: 7.5 gives 750, 6.35 gives 635 and 7.05 gives 705, exactly.
// The limits themselves are accepted: 3 gives 300, 12.00 gives 1200, and 6 systems of choir's 4
// staves make just 24. Options read alike with one dash or two, and with the value as the next
// argument or after an equals sign.
INSTANTIATE_TEST_SUITE_P(
    Spellings, SystemsOptionsTest,
    ::testing::Values(
        Reading{"no systems: the score kind", {"--output", "a.pdf"}, std::nullopt},
        Reading{"piano", {"--output", "a.pdf", "--layout", "piano"}, SystemsPage{{5, 5}, 0, 0, 0}},
        Reading{"choir, printing", {"--print", "--layout=choir"}, SystemsPage{{5, 5, 5, 5}, 0, 0, 0}},
        Reading{"guitar in any letter case, with everything",
                {"--output", "a.pdf", "--layout", "GUITAR", "--systems", "3", "--staff-height", "7.5", "--bars", "4"},
                SystemsPage{{5, 6}, 3, 750, 4}},
        Reading{"tab", {"-print", "-layout", "Tab", "-bars=16"}, SystemsPage{{6}, 0, 0, 16}},
        Reading{"a system of every line count",
                {"--output", "a.pdf", "--system", "1+2+3+4+5+6"}, SystemsPage{{1, 2, 3, 4, 5, 6}, 0, 0, 0}},
        Reading{"24 staves a page, at most", {"--output", "a.pdf", "--system", "5", "--systems", "24"},
                SystemsPage{{5}, 24, 0, 0}},
        Reading{"6 choir systems make 24 staves", {"--print", "--layout", "choir", "--systems", "6"},
                SystemsPage{{5, 5, 5, 5}, 6, 0, 0}},
        Reading{"no bars", {"--print", "--layout", "piano", "--bars", "0"}, SystemsPage{{5, 5}, 0, 0, 0}},
        Reading{"the smallest staff", {"--print", "--system", "5", "--staff-height", "3"}, SystemsPage{{5}, 0, 300, 0}},
        Reading{"the largest staff", {"--print", "--system", "5", "--staff-height=12.00"}, SystemsPage{{5}, 0, 1200, 0}},
        Reading{"hundredths", {"--print", "--system", "5", "--staff-height", "6.35"}, SystemsPage{{5}, 0, 635, 0}},
        Reading{"a hundredth", {"--print", "--system", "5", "--staff-height", "7.05"}, SystemsPage{{5}, 0, 705, 0}},
        Reading{"a named colour", {"--output", "a.pdf", "--line-colour", "grey"}, std::nullopt, qRgb(128, 128, 128)},
        Reading{"a named colour in any case, the other spelling",
                {"--print", "--line-color=LightGrey"}, std::nullopt, qRgb(211, 211, 211)},
        Reading{"#rrggbb in either case", {"--print", "--line-colour", "#A0b1C2"}, std::nullopt, qRgb(0xa0, 0xb1, 0xc2)},
        Reading{"a colour with systems", {"--print", "--layout", "tab", "--line-colour", "#000080"},
                SystemsPage{{6}, 0, 0, 0}, qRgb(0, 0, 0x80)}));

// A command line that must fail. In the cases below the usage is shown where options are missing
// or clash, and not where a single value is wrong.
struct Refused
{
    std::vector<const char *> arguments;
    const char *message; // what it begins with
    bool showsUsage;
    std::optional<CommandLineError> code = std::nullopt; // BadValue where the usage is not shown
};

class SystemsRefusalTest : public ::testing::TestWithParam<Refused>
{
};

TEST_P(SystemsRefusalTest, IsRefused)
{
    const Refused &r = GetParam();
    const auto parsed = ledgra::parseCommandLine(args(r.arguments));
    ASSERT_FALSE(parsed.ok()) << r.message;
    const ledgra::CommandLineFailure &error = parsed.failure();
    // Only the beginning is compared, so the rest of a message can change without touching the
    // table.
    EXPECT_TRUE(error.text.startsWith(QString::fromUtf8(r.message))) << error.text.toStdString();
    // Incomplete and Conflict both show the usage, so this check alone would not tell them apart;
    // the next one does.
    EXPECT_EQ(ledgra::showsUsage(error.code), r.showsUsage) << r.message;
    EXPECT_EQ(error.code, r.code.value_or(CommandLineError::BadValue)) << r.message;
}

// --systems has two limits. 25 is beyond 1 to 24 whatever the layout; 13 is within that range, but
// piano has 2 staves a system and 13 × 2 = 26 exceeds 24, so the message gives 24 / 2 = 12 as the
// most. Staff heights with a sign, a unit, or no digit on one side of the point are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemsRefusalTest,
    ::testing::Values(
        Refused{{"--layout", "piano"}, "--layout needs --output or --print", true, CommandLineError::Incomplete},
        Refused{{"--systems", "3"}, "--systems needs --output or --print", true, CommandLineError::Incomplete},
        Refused{{"--print", "--systems", "3"}, "--systems needs --system or --layout",
                true, CommandLineError::Incomplete},
        Refused{{"--print", "--system", "5", "--layout", "tab"}, "--layout and --system cannot be used together",
                true, CommandLineError::Conflict},
        Refused{{"--print", "--system", "5", "--short"}, "--short and --system cannot be used together",
                true, CommandLineError::Conflict},
        Refused{{"--print", "--system", ""}, "--system takes the line counts", false},
        Refused{{"--print", "--system", "5++5"}, "--system takes the line counts", false},
        Refused{{"--print", "--system", "+5"}, "--system takes the line counts", false},
        Refused{{"--print", "--system", "5 + 5"}, "--system takes the line counts", false},
        Refused{{"--print", "--layout", ""}, "--layout takes piano, choir, guitar or tab", false},
        Refused{{"--print", "--layout", "piano", "--systems", "25"}, "--systems takes a whole number from 1 to 24", false},
        Refused{{"--print", "--layout", "piano", "--systems", "13"},
                "--systems takes at most 12 systems of 5+5 (24 staves a page), not \"13\"", false},
        Refused{{"--print", "--system", "5", "--staff-height", "7."}, "--staff-height takes millimetres", false},
        Refused{{"--print", "--system", "5", "--staff-height", ".5"}, "--staff-height takes millimetres", false},
        Refused{{"--print", "--system", "5", "--staff-height", "+7"}, "--staff-height takes millimetres", false},
        Refused{{"--print", "--system", "5", "--staff-height", "7mm"}, "--staff-height takes millimetres", false},
        Refused{{"--print", "--system", "5", "--staff-height", "99999999999"}, "--staff-height takes millimetres", false},
        Refused{{"--print", "--system", "5", "--bars", "-1"}, "--bars takes a whole number from 0 to 16", false},
        Refused{{"--print", "--line-colour", ""}, "--line-colour takes a colour name", false},
        Refused{{"--print", "--line-colour", "#gg0000"}, "--line-colour takes a colour name", false},
        Refused{{"--print", "--line-colour", "rgb(1,2,3)"}, "--line-colour takes a colour name", false}));

} // namespace

namespace {

// A plain TEST that only shares the fixture's name: it runs once, without a Reading, while the
// parameterised tests run under the Spellings prefix.
TEST(SystemsOptionsTest, UsageListsTheOptionsAndTheirLimits)
{
    const QString usage = ledgra::usageText();
    // Each text must stand in the usage word for word, so a changed limit, default or layout has
    // to be changed here too.
    for (const char *text : {"--system SPEC", "--layout NAME", "--systems N", "--staff-height MM", "--bars K",
                             "--line-colour COLOUR", "--line-color COLOUR", "1 to 6 each", "at most 24 staves",
                             "3 to 12 mm", "0 to 16 (0)", "piano (5+5), choir (5+5+5+5), guitar (5+6), tab (6)",
                             "#rrggbb (black)"})
        EXPECT_TRUE(usage.contains(QString::fromLatin1(text))) << text << " missing in\n" << usage.toStdString();
}

} // namespace
