// Numbers too long for an int: read digit by digit into one, they would wrap around to a value
// in range (2^32 + 1 is 1) and the command would run with it.
#include "ledgra/cli/CommandLine.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

// One overlong value, with the option's range spelled as the message must give it.
struct LongNumber
{
    const char *mode; // --output or --print, whichever the option goes with
    const char *option;
    const char *value;
    const char *range;
};

// Each value is 2^32 or 2^64 plus a number the option allows, so a range check made after wrapping
// would pass it: 4294967896 less 2^32 is 600, well inside 72 to 4800.
TEST(CommandLineNumbersTest, NumbersThatWouldWrapIntoRangeAreRefused)
{
    const LongNumber cases[] = {
        {"--output", "--sheets", "4294967297", "1 to 500"},           // 2^32 + 1
        {"--output", "--sheets", "18446744073709551617", "1 to 500"}, // 2^64 + 1
        {"--print", "--copies", "4294967298", "1 to 999"},            // 2^32 + 2
        {"--print", "--stave-width", "4294967299", "1 to 10"},        // 2^32 + 3
        {"--output", "--resolution", "4294967896", "72 to 4800"},     // 2^32 + 600
    };
    for (const LongNumber &c : cases) {
        QStringList arguments{QString::fromLatin1(c.mode)};
        // Without a file name here, --output would take the option that follows for one, and the
        // number would not be tested.
        if (QByteArrayView(c.mode) == "--output")
            arguments << QStringLiteral("a.pdf");
        arguments << QString::fromLatin1(c.option) << QString::fromLatin1(c.value);
        const std::string shown = arguments.join(u' ').toStdString();

        const ledgra::CommandLine parsed = ledgra::parseCommandLine(arguments);
        if (parsed) {
            const ledgra::CommandLineOptions &options = *parsed;
            // The options are printed so that a wrapped value shows, such as sheets 1. There is no
            // failure to read in this case, hence the continue.
            ADD_FAILURE() << shown << " was accepted: sheets " << options.sheets << ", copies "
                          << options.copies << ", stave width " << options.staveWidth
                          << ", resolution " << options.resolution;
            continue;
        }
        // The whole message is compared, including the value, which must come back as typed and
        // not as a wrapped number.
        EXPECT_EQ(parsed.failure().text.toStdString(), QStringLiteral("%1 takes a whole number from %2, not \"%3\"")
                                                    .arg(QLatin1String(c.option), QLatin1String(c.range),
                                                         QLatin1String(c.value))
                                                    .toStdString())
            << shown;
    }
}

} // namespace
