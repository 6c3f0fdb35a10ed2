/*
 * Runs lists of arguments through the command-line parser and compares the outcome with tables of
 * expected results. An accepted line is compared option by option with the defaults plus the
 * changes its row names, so a row also checks that the options it leaves out keep their defaults.
 * A refused line is checked for the start of its message, its error code and whether the usage
 * goes with it. The remaining tests cover the limits told in the usage, the check for a display,
 * which gets an environment made up for each case, and the text shown when there is none.
 */
#include "ledgra/cli/CommandLine.h"
#include "ledgra/cli/tests/Arguments.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace {

using ledgra::CommandLineError;
using ledgra::CommandLineFailure;
using ledgra::CommandLineOptions;
using ledgra::CommandMode;
using ledgra::ScoreKind;
using ledgra::tests::args;

// The brackets keep arguments with spaces apart in a failure message: "--output=out dir/a.pdf" and
// "--short" show as [--output=out dir/a.pdf] [--short].
std::string shown(const QStringList &arguments)
{
    return '[' + arguments.join(QStringLiteral("] [")).toStdString() + ']';
}

// Parses a line that must be accepted. A refusal is recorded with ADD_FAILURE, which does not end
// the test, and default options are returned, so the caller can go on comparing without reading a
// result that is not there.
CommandLineOptions accepted(const QStringList &arguments)
{
    const auto parsed = ledgra::parseCommandLine(arguments);
    if (!parsed)
        ADD_FAILURE() << shown(arguments) << ": " << parsed.failure().text.toStdString();
    return parsed ? *parsed : CommandLineOptions{};
}

// A bare "-platform" is in the list as well: a toolkit option that lacks its value is no refusal
// here, and the line still goes to the windows.
TEST(CommandLineTest, OnlyTheToolkitsOptionsOpenTheWindows)
{
    // No arguments, and the toolkit's own options with one dash or two and their values, stay
    // with the windows; a value that looks like an option of ours is still the toolkit's; "--"
    // alone ends no options.
    for (const QStringList &arguments :
         {QStringList{}, args({"-platform", "wayland"}), args({"--platform=xcb"}),
          args({"-display", ":1", "-reverse"}), args({"-style", "fusion", "-geometry", "300x200+0+0"}),
          args({"-stylesheet=a.qss", "-qwindowtitle", "--output"}), args({"-platform"}), args({"--"})}) {
        EXPECT_EQ(accepted(arguments).mode, CommandMode::Window) << shown(arguments);
    }
}

// One row of the accepted lines. `what` only labels a failure; the mode to expect is part of
// `expected`.
struct Accepted
{
    const char *what;
    std::vector<const char *> arguments;
    CommandLineOptions expected;
};

// The options a command line should give: those of `mode` with `change` made to them.
template<typename Change>
CommandLineOptions expect(CommandMode mode, Change change)
{
    // Starting from the defaults means that whatever `change` leaves alone is expected at its
    // default value.
    CommandLineOptions options;
    options.mode = mode;
    change(options);
    return options;
}

// For rows where nothing but the mode departs from the defaults, such as a bare --print or --help.
CommandLineOptions expect(CommandMode mode)
{
    return expect(mode, [](CommandLineOptions &) {});
}

CommandLineOptions file(const char *name)
{
    return expect(CommandMode::WriteFile, [name](CommandLineOptions &o) { o.outputFile = QString::fromUtf8(name); });
}

template<typename Change>
CommandLineOptions file(const char *name, Change change)
{
    // The name is set before `change` runs, so a row only has to state what else differs.
    CommandLineOptions options = file(name);
    change(options);
    return options;
}

// Holds nothing of its own; it lets the three tables of accepted lines run through one test body.
class CommandLineAcceptedTest : public ::testing::TestWithParam<Accepted>
{
};

TEST_P(CommandLineAcceptedTest, GivesTheseOptions)
{
    const Accepted &a = GetParam();
    const QStringList arguments = args(a.arguments);
    const CommandLineOptions got = accepted(arguments);
    const CommandLineOptions &want = a.expected;
    const std::string context = std::string(a.what) + ": " + shown(arguments);
    // The fields are compared one by one with EXPECT_EQ, so a single run shows every one of these
    // that is off. An option added to CommandLineOptions is not checked by the tables until it
    // gets a line here.
    EXPECT_EQ(got.mode, want.mode) << context;
    EXPECT_EQ(got.outputFile, want.outputFile) << context;
    EXPECT_EQ(got.sheets, want.sheets) << context;
    EXPECT_EQ(got.kind, want.kind) << context;
    EXPECT_EQ(got.staveWidth, want.staveWidth) << context;
    EXPECT_EQ(got.resolution, want.resolution) << context;
    EXPECT_EQ(got.printer, want.printer) << context;
    EXPECT_EQ(got.copies, want.copies) << context;
    // This has to be an ASSERT: it ends the test when only one side has a paper, so the comparison
    // below cannot read an empty optional.
    ASSERT_EQ(got.paper.has_value(), want.paper.has_value()) << context;
    if (want.paper) {
        // Papers are compared by their QPageSize id, which is enough to tell one named paper from
        // another.
        EXPECT_EQ(got.paper->id(), want.paper->id()) << context;
    }
}

// Different ways to write the same options. The word after --output is its value even when it
// begins with a dash, as -x.pdf does; a lone "--" is the exception, and that pair is among the
// refusals below. The row with every option of --output puts the mode last, so whether an option
// suits the mode can be judged only once the whole line has been read.
INSTANTIATE_TEST_SUITE_P(
    Spellings, CommandLineAcceptedTest,
    ::testing::Values(
        Accepted{"defaults of --output: one full-score sheet, lines 2 wide, 600 dpi, the locale's paper",
                 {"--output", "sheets.pdf"}, file("sheets.pdf")},
        Accepted{"defaults of --print", {"--print"}, expect(CommandMode::Print)},
        Accepted{"every option of --output, values after a space or =",
                 {"--sheets", "3", "--short", "--stave-width=3", "--paper", "letter", "--resolution=400",
                  "--output=out dir/a.pdf"},
                 file("out dir/a.pdf", [](CommandLineOptions &o) {
                     o.sheets = 3;
                     o.kind = ScoreKind::Short;
                     o.staveWidth = 3;
                     // The row spells it "letter", so the name of a paper is matched without
                     // regard to case.
                     o.paper = QPageSize(QPageSize::Letter);
                     o.resolution = 400;
                 })},
        Accepted{"every option of --print", {"--print", "--printer=office/draft", "--copies", "7", "--short"},
                 expect(CommandMode::Print, [](CommandLineOptions &o) {
                     // The name is handed on whole, with its slash; the parser does not split it.
                     o.printer = QStringLiteral("office/draft");
                     o.copies = 7;
                     o.kind = ScoreKind::Short;
                 })},
        Accepted{"one dash, as the toolkit's options take",
                 {"-output", "x.pdf", "-sheets=4", "-short", "-stave-width", "5", "-paper=A3", "-resolution", "300"},
                 file("x.pdf", [](CommandLineOptions &o) {
                     // After one dash the letters form a single name and not a bundle of short
                     // options: -short sets the kind, while -hv is refused further down as
                     // unknown.
                     o.sheets = 4;
                     o.kind = ScoreKind::Short;
                     o.staveWidth = 5;
                     o.paper = QPageSize(QPageSize::A3);
                     o.resolution = 300;
                 })},
        Accepted{"one dash when printing", {"-print", "-printer", "office", "-copies=2"},
                 expect(CommandMode::Print, [](CommandLineOptions &o) {
                     o.printer = QStringLiteral("office");
                     o.copies = 2;
                 })},
        Accepted{"- is standard output", {"--output", "-"}, file("-")},
        Accepted{"a file name beginning with a dash, after a space", {"--output", "-x.pdf", "--sheets", "2"},
                 file("-x.pdf", [](CommandLineOptions &o) { o.sheets = 2; })},
        Accepted{"a file name beginning with dashes, after =", {"-output=--x.pdf"}, file("--x.pdf")},
        Accepted{"-- ends the options", {"--output", "a.pdf", "--"}, file("a.pdf")},
        Accepted{"-- after --print", {"--print", "--sheets", "2", "--"},
                 expect(CommandMode::Print, [](CommandLineOptions &o) { o.sheets = 2; })}));

// Both ends of each range belong to it. Their neighbours just outside, such as 0 and 501 for
// --sheets, are among the bad values below, so a changed limit has to be followed in both tables
// and in the usage test. The last row shows that a leading zero does not mean octal: "0500" is 500
// and not 320.
INSTANTIATE_TEST_SUITE_P(
    LowestAndHighestValues, CommandLineAcceptedTest,
    ::testing::Values(
        Accepted{"lowest of --output", {"--output", "a.pdf", "--sheets", "1", "--stave-width", "1", "--resolution", "72"},
                 file("a.pdf", [](CommandLineOptions &o) {
                     o.sheets = 1;
                     o.staveWidth = 1;
                     o.resolution = 72;
                 })},
        Accepted{"highest of --output",
                 {"--output", "a.pdf", "--sheets", "500", "--stave-width", "10", "--resolution", "4800"},
                 file("a.pdf", [](CommandLineOptions &o) {
                     o.sheets = 500;
                     o.staveWidth = 10;
                     o.resolution = 4800;
                 })},
        Accepted{"lowest of --print", {"--print", "--copies", "1", "--sheets=1", "--stave-width=1"},
                 expect(CommandMode::Print, [](CommandLineOptions &o) {
                     // One copy and one sheet are also the defaults, so in this row only the stave
                     // width, 1 where the default is 2, proves that a value was stored; the other
                     // two prove that the lowest value is accepted.
                     o.copies = 1;
                     o.sheets = 1;
                     o.staveWidth = 1;
                 })},
        Accepted{"highest of --print", {"--print", "--copies", "999", "--sheets=500", "--stave-width", "10"},
                 expect(CommandMode::Print, [](CommandLineOptions &o) {
                     // The highest values are accepted together: each limit holds for its own
                     // option, and there is no cap on copies times sheets, here 499500.
                     o.copies = 999;
                     o.sheets = 500;
                     o.staveWidth = 10;
                 })},
        Accepted{"leading zeros", {"--output", "a.pdf", "--sheets", "0500"},
                 file("a.pdf", [](CommandLineOptions &o) { o.sheets = 500; })}));

// Help outranks everything else in these rows, including mistakes that would be refused without
// it, such as --sheets 0 or a second --print, so the parser must not report such a mistake before
// it knows that no help was asked for. Precedence counts and not order: "--version --help" gives
// help. The options expected are plain defaults apart from the mode, so the file name a.pdf must
// not be left in them when help wins.
INSTANTIATE_TEST_SUITE_P(
    HelpAndVersion, CommandLineAcceptedTest,
    ::testing::Values(Accepted{"-h", {"-h"}, expect(CommandMode::ShowHelp)},
                      Accepted{"--help", {"--help"}, expect(CommandMode::ShowHelp)},
                      Accepted{"help wins over a mode", {"--output", "a.pdf", "--help"}, expect(CommandMode::ShowHelp)},
                      Accepted{"help wins over a value out of range", {"--sheets", "0", "-h"},
                               expect(CommandMode::ShowHelp)},
                      Accepted{"help twice", {"-h", "--help"}, expect(CommandMode::ShowHelp)},
                      Accepted{"help wins over a repeated option", {"--print", "--print", "-h"},
                               expect(CommandMode::ShowHelp)},
                      Accepted{"-v", {"-v"}, expect(CommandMode::ShowVersion)},
                      Accepted{"--version", {"--version"}, expect(CommandMode::ShowVersion)},
                      Accepted{"help wins over version", {"--version", "--help"}, expect(CommandMode::ShowHelp)}));

TEST(CommandLineTest, VersionAndUsageTellTheLimits)
{
    // The comparison is exact, so the closing newline is part of the text and a new version number
    // has to be entered here too.
    EXPECT_EQ(ledgra::versionText(), QStringLiteral("ledgra 4.0\n"));
    const QString usage = ledgra::usageText();
    // Each range is followed by its default in brackets, as in "72 to 4800 (600)". The numbers are
    // written out here and not taken from the parser, so changing a limit or a default fails this
    // test until the list follows.
    for (const char *range : {"1 to 500 (1)", "1 to 10 (2)", "72 to 4800 (600)", "1 to 999 (1)"})
        EXPECT_TRUE(usage.contains(QString::fromLatin1(range))) << range << " missing in\n" << usage.toStdString();
}

// One row of the refused lines. `showsUsage` and `code` are both stated, although showsUsage()
// derives the one from the other, so that a change in which errors bring the usage is noticed.
// `code` comes last because it has a default, which lets the rows of bad values leave it out.
struct Refusal
{
    std::vector<const char *> arguments;
    const char *message; // what the message must say
    bool showsUsage;
    std::optional<CommandLineError> code = std::nullopt; // BadValue where the usage is not shown
};

// Shared by two tables: bad values, which are refused without the usage, and bad command lines,
// which are refused with it.
class CommandLineRefusalTest : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(CommandLineRefusalTest, IsRefusedWithAMessage)
{
    const Refusal &r = GetParam();
    const QStringList arguments = args(r.arguments);
    const auto parsed = ledgra::parseCommandLine(arguments);
    // An ASSERT, since failure() is read next and an accepted line has none to give.
    ASSERT_FALSE(parsed.ok()) << shown(arguments);
    const CommandLineFailure &error = parsed.failure();
    // Only the beginning has to match, so a row may stop early; the first row of the bad values
    // spells out the ending with the refused value once for all the numeric options.
    EXPECT_TRUE(error.text.startsWith(QString::fromUtf8(r.message)))
        << error.text.toStdString() << " does not begin with " << r.message;
    EXPECT_EQ(ledgra::showsUsage(error.code), r.showsUsage) << shown(arguments);
    EXPECT_EQ(error.code, r.code.value_or(CommandLineError::BadValue)) << shown(arguments);
}

// Next to the values just outside each range, such as 71 and 4801, the rows show that only digits
// make a number: a sign is refused, even in "+2", and so are a leading space, a fraction and a
// unit. An empty value, as in "--sheets=", counts as a bad number, whereas "--output=" in the next
// table counts as a missing value. The message names the option with two dashes even where
// "-sheets" was typed.
INSTANTIATE_TEST_SUITE_P(
    BadValues, CommandLineRefusalTest,
    ::testing::Values(
        // Each numeric option names itself and its range, for a value out of range or not a number.
        Refusal{{"--output", "a.pdf", "--sheets", "0"}, "--sheets takes a whole number from 1 to 500, not \"0\"", false},
        Refusal{{"--output", "a.pdf", "--sheets", "501"}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--output", "a.pdf", "--sheets=-3"}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--output", "a.pdf", "--sheets", "2.5"}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--output", "a.pdf", "--sheets", " 3"}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--output", "a.pdf", "--sheets="}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--output", "a.pdf", "--sheets", "99999999999"}, "--sheets takes a whole number from 1 to 500", false},
        Refusal{{"--output", "a.pdf", "-sheets", "600"}, "--sheets takes a whole number from 1 to 500", false},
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

// Names are not completed: --sheet is unknown and not short for --sheets. After "--" even a word
// such as --sheets is a stray argument, and "-" means standard output only as the value of
// --output. An option counts as repeated even if the spelling differs and the value is the same,
// as in "--copies=2 -copies 2". Where a toolkit option stands beside a stray argument, as in
// "-platform xcb out.pdf", the message is about the toolkit option.
INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, CommandLineRefusalTest,
    ::testing::Values(
        // Unknown options, as typed, and stray arguments: the message and the usage.
        Refusal{{"--bogus"}, "unknown option --bogus", true, CommandLineError::UnknownOption},
        Refusal{{"-bogus=1"}, "unknown option -bogus", true, CommandLineError::UnknownOption},
        Refusal{{"--output", "a.pdf", "--sheet", "3"}, "unknown option --sheet",
                true, CommandLineError::UnknownOption},
        Refusal{{"-hv"}, "unknown option -hv", true, CommandLineError::UnknownOption},
        Refusal{{"out.pdf"}, "unexpected argument \"out.pdf\"", true, CommandLineError::UnexpectedArgument},
        Refusal{{"--print", "sheets.pdf"}, "unexpected argument \"sheets.pdf\"",
                true, CommandLineError::UnexpectedArgument},
        Refusal{{"--output", "a.pdf", "--", "--sheets", "3"}, "unexpected argument \"--sheets\"",
                true, CommandLineError::UnexpectedArgument},
        Refusal{{"-"}, "unexpected argument \"-\"", true, CommandLineError::UnexpectedArgument},
        // The toolkit's options go to the window alone.
        Refusal{{"--output", "a.pdf", "-platform", "xcb"}, "-platform is for the window",
                true, CommandLineError::UnknownOption},
        Refusal{{"-platform", "xcb", "out.pdf"}, "-platform is for the window",
                true, CommandLineError::UnknownOption},
        // Missing and unwanted values.
        Refusal{{"--output"}, "missing value after '--output'", true, CommandLineError::MalformedOption},
        Refusal{{"-output"}, "missing value after '-output'", true, CommandLineError::MalformedOption},
        Refusal{{"--output="}, "--output needs a file name", true, CommandLineError::MissingValue},
        Refusal{{"--output", "--"}, "--output needs a file name", true, CommandLineError::MissingValue},
        Refusal{{"--print", "--sheets"}, "missing value after '--sheets'", true, CommandLineError::MalformedOption},
        Refusal{{"--print", "--printer="}, "--printer needs the name of a print queue",
                true, CommandLineError::MissingValue},
        Refusal{{"--print=yes"}, "unexpected value after '--print'", true, CommandLineError::MalformedOption},
        // A repeated option, by its name, in any spelling.
        Refusal{{"--output", "a.pdf", "--sheets", "2", "--sheets", "3"}, "--sheets is given more than once",
                true, CommandLineError::RepeatedOption},
        Refusal{{"--output", "a.pdf", "--output", "b.pdf"}, "--output is given more than once",
                true, CommandLineError::RepeatedOption},
        Refusal{{"--print", "-print"}, "--print is given more than once", true, CommandLineError::RepeatedOption},
        Refusal{{"--print", "-short", "--short"}, "--short is given more than once",
                true, CommandLineError::RepeatedOption},
        Refusal{{"--print", "--copies=2", "-copies", "2"}, "--copies is given more than once",
                true, CommandLineError::RepeatedOption},
        // Options that need a mode, or belong to the other one.
        Refusal{{"--sheets", "3"}, "--sheets needs --output or --print", true, CommandLineError::Incomplete},
        Refusal{{"--output", "a.pdf", "--print"}, "--output and --print cannot be used together",
                true, CommandLineError::Conflict},
        Refusal{{"--output", "a.pdf", "--copies", "2"}, "--copies goes with --print",
                true, CommandLineError::Conflict},
        Refusal{{"--print", "--paper", "A4"}, "--paper goes with --output", true, CommandLineError::Conflict},
        Refusal{{"--print", "--resolution", "300"}, "--resolution goes with --output",
                true, CommandLineError::Conflict}));

// One row for the display check: the arguments and the variables set in addition to HOME.
struct DisplayCase
{
    const char *what;
    std::vector<const char *> arguments;
    std::vector<std::pair<const char *, const char *>> environment;
    bool hasDisplay;
};

class WindowDisplayTest : public ::testing::TestWithParam<DisplayCase>
{
};

// The environment is built from nothing, so the display of the machine that runs the tests has no
// say in the outcome.
TEST_P(WindowDisplayTest, WindowsHaveADisplay)
{
    const DisplayCase &c = GetParam();
    QProcessEnvironment environment;
    // Set in every case and unrelated to any display, so an environment that merely has something
    // in it must not count as having one.
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/someone"));
    for (const auto &[name, value] : c.environment)
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    EXPECT_EQ(ledgra::windowsHaveADisplay(args(c.arguments), environment), c.hasDisplay) << c.what;
}

// A display may come from a variable or from a toolkit option, and either is enough alone. A
// variable set to an empty string counts as unset, and -platform without its value says nothing.
// Naming a platform is sufficient whichever it is: "offscreen" counts although it shows nothing on
// a screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowDisplayTest,
    ::testing::Values(DisplayCase{"nothing", {}, {}, false},
                      DisplayCase{"empty settings count as none", {}, {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, false},
                      DisplayCase{"other toolkit options", {"-style", "fusion", "-reverse"}, {}, false},
                      DisplayCase{"-platform without its value", {"-platform"}, {}, false},
                      DisplayCase{"X display", {}, {{"DISPLAY", ":0"}}, true},
                      DisplayCase{"Wayland display", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
                      DisplayCase{"platform named", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
                      DisplayCase{"-platform", {"-platform", "offscreen"}, {}, true},
                      DisplayCase{"--platform=", {"--platform=offscreen"}, {}, true},
                      DisplayCase{"-display", {"-reverse", "-display", ":1"}, {}, true}));

TEST(CommandLineTest, NoDisplayIsOneLineThatNamesTheWaysWithoutOne)
{
    const QString text = ledgra::noDisplayText();
    // No newline at all, not even at the end, unlike versionText(), so whoever prints this text
    // has to end the line.
    EXPECT_FALSE(text.contains(u'\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("--output")));
    EXPECT_TRUE(text.contains(QStringLiteral("--print")));
}

} // namespace
