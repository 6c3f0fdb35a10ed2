#include "CommandLine.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace {

using ledgra::CommandLineError;
using ledgra::CommandLineOptions;
using ledgra::CommandMode;
using ledgra::ScoreKind;

QStringList args(const std::vector<const char *> &list)
{
    QStringList result;
    for (const char *a : list)
        result << QString::fromUtf8(a);
    return result;
}

CommandLineOptions accepted(const QStringList &arguments)
{
    const auto parsed = ledgra::parseCommandLine(arguments);
    if (const auto *error = std::get_if<CommandLineError>(&parsed))
        ADD_FAILURE() << arguments.join(u' ').toStdString() << ": " << error->message.toStdString();
    const auto *options = std::get_if<CommandLineOptions>(&parsed);
    return options ? *options : CommandLineOptions{};
}

TEST(CommandLineTest, WithoutOptionsOfOursTheWindowsOpen)
{
    // No arguments, and the toolkit's own options with one dash or two, stay with the windows.
    for (const QStringList &arguments :
         {QStringList{}, args({"-platform", "wayland"}), args({"--platform=xcb"}),
          args({"-display", ":1", "-reverse"})}) {
        EXPECT_EQ(accepted(arguments).mode, CommandMode::Window) << arguments.join(u' ').toStdString();
    }
}

TEST(CommandLineTest, DefaultsOfEachMode)
{
    const CommandLineOptions file = accepted(args({"--output", "sheets.pdf"}));
    EXPECT_EQ(file.mode, CommandMode::WriteFile);
    EXPECT_EQ(file.outputFile, QStringLiteral("sheets.pdf"));
    EXPECT_EQ(file.sheets, 1);
    EXPECT_EQ(file.kind, ScoreKind::Full);
    EXPECT_EQ(file.staveWidth, 2);
    EXPECT_EQ(file.resolution, 600);
    EXPECT_FALSE(file.paper.has_value());

    const CommandLineOptions print = accepted(args({"--print"}));
    EXPECT_EQ(print.mode, CommandMode::Print);
    EXPECT_TRUE(print.printer.isEmpty());
    EXPECT_EQ(print.copies, 1);
    EXPECT_EQ(print.sheets, 1);
}

TEST(CommandLineTest, EveryOptionInBothSpellings)
{
    const CommandLineOptions file = accepted(args({"--sheets", "3", "--short", "--stave-width=3",
                                                   "--paper", "letter", "--resolution=400",
                                                   "--output=out dir/a.pdf"}));
    EXPECT_EQ(file.mode, CommandMode::WriteFile);
    EXPECT_EQ(file.outputFile, QStringLiteral("out dir/a.pdf"));
    EXPECT_EQ(file.sheets, 3);
    EXPECT_EQ(file.kind, ScoreKind::Short);
    EXPECT_EQ(file.staveWidth, 3);
    EXPECT_EQ(file.resolution, 400);
    ASSERT_TRUE(file.paper.has_value());
    EXPECT_EQ(file.paper->id(), QPageSize::Letter);

    const CommandLineOptions print = accepted(
        args({"--print", "--printer=office", "--copies", "999", "--sheets=500", "--stave-width", "10"}));
    EXPECT_EQ(print.mode, CommandMode::Print);
    EXPECT_EQ(print.printer, QStringLiteral("office"));
    EXPECT_EQ(print.copies, 999);
    EXPECT_EQ(print.sheets, 500);
    EXPECT_EQ(print.staveWidth, 10);
}

TEST(CommandLineTest, HelpAndVersionWin)
{
    EXPECT_EQ(accepted(args({"--help"})).mode, CommandMode::ShowHelp);
    EXPECT_EQ(accepted(args({"--output", "a.pdf", "--help"})).mode, CommandMode::ShowHelp);
    EXPECT_EQ(accepted(args({"--version"})).mode, CommandMode::ShowVersion);
    EXPECT_EQ(ledgra::versionText(), QStringLiteral("ledgra 4.0\n"));
}

struct Refusal
{
    std::vector<const char *> arguments;
    const char *message; // what the message must say
    bool showsUsage;
};

class CommandLineRefusalTest : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(CommandLineRefusalTest, IsRefusedWithAMessage)
{
    const Refusal &r = GetParam();
    const QStringList arguments = args(r.arguments);
    const auto parsed = ledgra::parseCommandLine(arguments);
    const auto *error = std::get_if<CommandLineError>(&parsed);
    ASSERT_NE(error, nullptr) << arguments.join(u' ').toStdString();
    EXPECT_TRUE(error->message.contains(QString::fromUtf8(r.message)))
        << error->message.toStdString() << " lacks " << r.message;
    EXPECT_EQ(error->showUsage, r.showsUsage) << arguments.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BadValues, CommandLineRefusalTest,
    ::testing::Values(
        // Each numeric option names itself and its range, for a value out of range or not a number.
        Refusal{{"--output", "a.pdf", "--sheets", "0"}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--output", "a.pdf", "--sheets", "501"}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--output", "a.pdf", "--sheets=-3"}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--output", "a.pdf", "--sheets", "2.5"}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--output", "a.pdf", "--sheets", " 3"}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--output", "a.pdf", "--sheets="}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--output", "a.pdf", "--sheets", "99999999999"}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--print", "--stave-width", "11"}, "--stave-width takes a whole number from 1 to 10", false},
        Refusal{{"--print", "--stave-width", "0"}, "--stave-width takes a whole number from 1 to 10", false},
        Refusal{{"--print", "--stave-width", "two"}, "--stave-width takes a whole number from 1 to 10", false},
        Refusal{{"--print", "--copies", "1000"}, "--copies takes a whole number from 1 to 999", false},
        Refusal{{"--print", "--copies", "0"}, "--copies takes a whole number from 1 to 999", false},
        Refusal{{"--print", "--copies", "+2"}, "--copies takes a whole number from 1 to 999", false},
        Refusal{{"--output", "a.pdf", "--resolution", "71"}, "--resolution takes a whole number from 72 to 4800", false},
        Refusal{{"--output", "a.pdf", "--resolution", "4801"}, "--resolution takes a whole number from 72 to 4800", false},
        Refusal{{"--output", "a.pdf", "--resolution", "600dpi"}, "--resolution takes a whole number from 72 to 4800", false},
        Refusal{{"--output", "a.pdf", "--paper", "A99"}, "--paper takes the name of a paper", false}));

INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, CommandLineRefusalTest,
    ::testing::Values(
        // Unknown options, missing values and stray arguments: the message and the usage.
        Refusal{{"--bogus"}, "unknown option --bogus", true},
        Refusal{{"--output", "a.pdf", "--sheet", "3"}, "unknown option --sheet", true},
        Refusal{{"--output"}, "--output needs a value", true},
        Refusal{{"--output="}, "--output needs a file name", true},
        Refusal{{"--print", "--sheets"}, "--sheets needs a value", true},
        Refusal{{"--print", "--printer="}, "--printer needs the name of a print queue", true},
        Refusal{{"--print=yes"}, "--print takes no value", true},
        Refusal{{"--print", "sheets.pdf"}, "unexpected argument \"sheets.pdf\"", true},
        Refusal{{"--output", "a.pdf", "-platform", "xcb"}, "unexpected argument \"-platform\"", true},
        // Options that need a mode, or belong to the other one.
        Refusal{{"--sheets", "3"}, "--sheets needs --output or --print", true},
        Refusal{{"--output", "a.pdf", "--print"}, "--output and --print cannot be used together", true},
        Refusal{{"--output", "a.pdf", "--copies", "2"}, "--copies goes with --print", true},
        Refusal{{"--print", "--paper", "A4"}, "--paper goes with --output", true},
        Refusal{{"--print", "--resolution", "300"}, "--resolution goes with --output", true}));

} // namespace
