/*
 * Sorts a command line into options to carry out or an error to print, and composes the help,
 * version and no-display texts. parseCommandLine first looks for arguments that are entirely the
 * toolkit's and leaves them alone; otherwise it hands them to QCommandLineParser, turns the names
 * found into Option values and checks them in the order typed. Two constant tables drive this:
 * kToolkitOptions recognises the toolkit's options, and kOptions registers ours, maps parsed names
 * back and spells them in messages. Whether the options fit the mode is settled last, since
 * --output or --print may stand anywhere.
 */
#include "CommandLine.h"

#include "PaperNames.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringView>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace ledgra {
namespace {

using print::kDefaultStaveWidth;
using print::kMaxCopies;
using print::kMaxSheets;
using print::kMaxStaveWidth;
using print::kMinCopies;
using print::kMinSheets;
using print::kMinStaveWidth;

// Options of the windowing toolkit, which it takes with one dash or two; they stay its own.
struct ToolkitOption
{
    const char16_t *name;
    bool takesValue;
};

// takesValue decides whether the argument after a bare name is skipped as its value. With the
// wrong flag that value would be judged as an option itself, fail, and make the whole command line
// ours.
constexpr std::array kToolkitOptions{
    ToolkitOption{u"platform", true},   ToolkitOption{u"platformpluginpath", true},
    ToolkitOption{u"platformtheme", true}, ToolkitOption{u"plugin", true},
    ToolkitOption{u"qwindowgeometry", true}, ToolkitOption{u"qwindowicon", true},
    ToolkitOption{u"qwindowtitle", true}, ToolkitOption{u"reverse", false},
    ToolkitOption{u"session", true},    ToolkitOption{u"display", true},
    ToolkitOption{u"geometry", true},   ToolkitOption{u"icon", true},
    ToolkitOption{u"style", true},      ToolkitOption{u"stylesheet", true},
    ToolkitOption{u"widgetcount", false}, ToolkitOption{u"nograb", false},
    ToolkitOption{u"dograb", false},    ToolkitOption{u"sync", false},
    ToolkitOption{u"name", true},       ToolkitOption{u"title", true},
    ToolkitOption{u"visual", true},     ToolkitOption{u"testability", false},
    ToolkitOption{u"qmljsdebugger", false}, // only as -qmljsdebugger=...
};

// The name of a dash-led argument, without its dashes and any "=value".
QStringView optionName(QStringView argument)
{
    // Two dashes are cut when there are two, otherwise one: "--platform=xcb" and "-platform=xcb"
    // both give "platform". Callers make sure that a dash comes first.
    const QStringView name = argument.mid(argument.startsWith(u"--") ? 2 : 1);
    const qsizetype equals = name.indexOf(u'=');
    return equals < 0 ? name : name.left(equals);
}

const ToolkitOption *toolkitOption(QStringView argument)
{
    if (!argument.startsWith(u'-') || argument == u"-" || argument == u"--")
        return nullptr;
    const QStringView name = optionName(argument);
    for (const ToolkitOption &option : kToolkitOptions) {
        if (name == QStringView(option.name))
            return &option;
    }
    return nullptr;
}

struct ToolkitArgument
{
    // Views the name in kToolkitOptions, so it stays valid after the arguments are gone.
    QStringView name;
    QString value;
};

// The toolkit's options among `arguments` with their values, when every argument is one of
// them or its value; nothing otherwise.
std::optional<std::vector<ToolkitArgument>> toolkitArguments(const QStringList &arguments)
{
    // No arguments at all give an empty list rather than nothing, which is how a plain start
    // reaches CommandMode::Window.
    std::vector<ToolkitArgument> found;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const ToolkitOption *option = toolkitOption(argument);
        if (!option)
            return std::nullopt;
        ToolkitArgument entry{QStringView(option->name), {}};
        // A value after "=" wins, even for a flag, and "-platform=xcb" uses up one argument where
        // "-platform xcb" uses two. The next argument is taken whatever it looks like, and a name
        // at the very end keeps an empty value.
        if (const qsizetype equals = argument.indexOf(u'='); equals >= 0)
            entry.value = argument.mid(equals + 1);
        else if (option->takesValue && i + 1 < arguments.size())
            entry.value = arguments.at(++i);
        found.push_back(entry);
    }
    return found;
}

enum class Option {
    Output, Print, Sheets, Short, StaveWidth, Paper, Resolution, Printer, Copies, Help, Version,
};

// One option of ours. addOptions gives the row to the parser, specNamed finds it again from a
// parsed name, and nameOf spells it for messages.
struct OptionSpec
{
    Option option;
    const char16_t *name;
    const char16_t *shortName; // or nullptr
    const char16_t *valueName; // nullptr: a flag
};

// A new row also needs its case in parseCommandLine's switch. The values of output, paper and
// printer are fetched there by literal name, so a renamed row must be renamed there too.
constexpr std::array kOptions{
    OptionSpec{Option::Output, u"output", nullptr, u"FILE.pdf"},
    OptionSpec{Option::Print, u"print", nullptr, nullptr},
    OptionSpec{Option::Sheets, u"sheets", nullptr, u"N"},
    OptionSpec{Option::Short, u"short", nullptr, nullptr},
    OptionSpec{Option::StaveWidth, u"stave-width", nullptr, u"W"},
    OptionSpec{Option::Paper, u"paper", nullptr, u"NAME"},
    OptionSpec{Option::Resolution, u"resolution", nullptr, u"DPI"},
    OptionSpec{Option::Printer, u"printer", nullptr, u"QUEUE"},
    OptionSpec{Option::Copies, u"copies", nullptr, u"K"},
    OptionSpec{Option::Help, u"help", u"h", nullptr},
    OptionSpec{Option::Version, u"version", u"v", nullptr},
};

// The long name with two dashes, however the option was typed: -copies and --copies are both
// reported as --copies.
QString nameOf(Option option)
{
    for (const OptionSpec &spec : kOptions) {
        if (spec.option == option)
            return QStringLiteral("--") + QString::fromUtf16(spec.name);
    }
    return {};
}

// The name must come from the parser, which knows only the names addOptions took from kOptions.
// Any other name would run into Q_UNREACHABLE, which is undefined behaviour.
const OptionSpec &specNamed(QStringView name)
{
    for (const OptionSpec &spec : kOptions) {
        if (name == QStringView(spec.name) || (spec.shortName && name == QStringView(spec.shortName)))
            return spec;
    }
    Q_UNREACHABLE();
}

void addOptions(QCommandLineParser &parser)
{
    for (const OptionSpec &spec : kOptions) {
        QStringList names{QString::fromUtf16(spec.name)};
        if (spec.shortName)
            names.prepend(QString::fromUtf16(spec.shortName));
        // The parser wants a description only for its own help text, which is not used.
        parser.addOption(spec.valueName
                             ? QCommandLineOption(names, QString(), QString::fromUtf16(spec.valueName))
                             : QCommandLineOption(names));
    }
}

// A whole number in plain decimal digits within [low, high]; nothing otherwise.
std::optional<int> wholeNumber(QStringView text, int low, int high)
{
    // Nine digits reach at most 999999999, which fits an int, so the sum below cannot overflow.
    // Leading zeros count towards the nine.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        // Signs, spaces and digits of other scripts fail here; "600" then builds up as 6, 60, 600.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// For mistakes in how options are combined or spelled, where the usage helps. A value out of
// bounds gets its error with showUsage false instead, as that message already says what is
// accepted.
CommandLineError refused(const QString &message)
{
    return CommandLineError{message, true};
}

// The parser's own error texts are sentences; ours are clauses after "ledgra: ".
QString clause(QString sentence)
{
    // "Missing value." becomes "missing value"; an empty sentence stays empty, as the check below
    // keeps at(0) in range.
    if (sentence.endsWith(u'.'))
        sentence.chop(1);
    if (!sentence.isEmpty())
        sentence[0] = sentence.at(0).toLower();
    return sentence;
}

// An unknown option as it was typed, and for one of the toolkit's, where it belongs.
CommandLineError unknownOption(const QStringList &arguments, const QString &name)
{
    // Fallback when no argument matches; otherwise the text as typed replaces it, so "-foo=3" is
    // reported as "-foo".
    QString typed = QStringLiteral("--") + name;
    for (const QString &argument : arguments) {
        if (argument.startsWith(u'-') && optionName(argument) == name) {
            typed = argument.left(argument.indexOf(u'=') < 0 ? argument.size() : argument.indexOf(u'='));
            break;
        }
    }
    // A toolkit option gets this far only beside something that is not one, as in "-platform xcb
    // --print".
    if (toolkitOption(typed)) {
        return refused(QStringLiteral("%1 is for the window and goes with no other arguments").arg(typed));
    }
    return refused(QStringLiteral("unknown option %1").arg(typed));
}

// Reads the number `option` was given into `into`, or says what the option takes.
std::optional<CommandLineError> readNumber(const QCommandLineParser &parser, Option option, int low, int high,
                                           int &into)
{
    const QString name = nameOf(option);
    const QString value = parser.value(name.mid(2));
    if (const auto n = wholeNumber(value, low, high)) {
        into = *n;
        return std::nullopt;
    }
    // Text that is no number and a number out of range share this message, and `into` keeps its
    // default. The typed value is put in last, so a "%1" inside it is not taken for a placeholder.
    return CommandLineError{QStringLiteral("%1 takes a whole number from %2 to %3, not \"%4\"")
                                .arg(name).arg(low).arg(high).arg(value),
                            false};
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLineOptions options;
    if (toolkitArguments(arguments))
        return options;

    QCommandLineParser parser;
    // -output is --output, as the toolkit's options take one dash too; -h and -v stay short.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOptions(parser);
    // The parser skips the first argument as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("ledgra")} + arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return unknownOption(arguments, parser.unknownOptionNames().constFirst());
        return refused(clause(parser.errorText()));
    }
    // This comes before help and version, so "--help x" is refused. Whatever follows "--" is
    // positional too, so "--print -- x" ends here as well.
    if (!parser.positionalArguments().isEmpty())
        return refused(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst()));

    // The options in the order given, each once, and the first one given again.
    std::vector<Option> given;
    std::optional<Option> repeated;
    for (const QString &name : parser.optionNames()) {
        // Both names of an option map to one value, so "-h --help" counts as the same option
        // twice; help and version may be repeated without being refused.
        const Option option = specNamed(name).option;
        if (std::find(given.begin(), given.end(), option) == given.end())
            given.push_back(option);
        else if (!repeated && option != Option::Help && option != Option::Version)
            repeated = option;
    }
    // "--" alone ends options that are not there: the windows, as with no arguments.
    if (given.empty())
        return options;
    const auto isGiven = [&given](Option option) {
        return std::find(given.begin(), given.end(), option) != given.end();
    };
    // Help, then version, win over repeated options, bad values and mode conflicts, none of which
    // has been reported yet: "--sheets x --help" shows the help.
    if (isGiven(Option::Help)) {
        options.mode = CommandMode::ShowHelp;
        return options;
    }
    if (isGiven(Option::Version)) {
        options.mode = CommandMode::ShowVersion;
        return options;
    }
    // The parser would return only the last value; refusing avoids dropping the earlier one in
    // silence.
    if (repeated)
        return refused(QStringLiteral("%1 is given more than once").arg(nameOf(*repeated)));

    // Options that only one of the two modes takes, to be checked once the mode is known.
    QStringList sheetOptions;
    QStringList forOutputOnly;
    QStringList forPrintOnly;
    // Goes in the order typed, so "--sheets x --copies y" complains about --sheets. The modes are
    // compared only after the loop, so a bad value is reported before a conflict of modes.
    for (const Option option : given) {
        std::optional<CommandLineError> error;
        switch (option) {
        case Option::Output:
            options.outputFile = parser.value(QStringLiteral("output"));
            if (options.outputFile.isEmpty())
                return refused(QStringLiteral("--output needs a file name"));
            // Taken as the value of --output, "--" is more likely a slip than a file's name.
            if (options.outputFile == u"--")
                return refused(QStringLiteral("--output needs a file name; a file named \"--\" is ./--"));
            break;
        case Option::Print:
        case Option::Help:
        case Option::Version:
            break;
        case Option::Sheets:
            error = readNumber(parser, option, kMinSheets, kMaxSheets, options.sheets);
            sheetOptions << nameOf(option);
            break;
        case Option::Short:
            options.kind = ScoreKind::Short;
            sheetOptions << nameOf(option);
            break;
        case Option::StaveWidth:
            error = readNumber(parser, option, kMinStaveWidth, kMaxStaveWidth, options.staveWidth);
            sheetOptions << nameOf(option);
            break;
        case Option::Paper: {
            const QString value = parser.value(QStringLiteral("paper"));
            options.paper = paperByName(value);
            if (!options.paper) {
                return CommandLineError{
                    QStringLiteral("--paper takes the name of a paper such as A4, Letter, Legal, "
                                   "A3 or B4, not \"%1\"").arg(value),
                    false};
            }
            forOutputOnly << nameOf(option);
            break;
        }
        case Option::Resolution:
            error = readNumber(parser, option, kMinResolution, kMaxResolution, options.resolution);
            forOutputOnly << nameOf(option);
            break;
        case Option::Printer:
            options.printer = parser.value(QStringLiteral("printer"));
            if (options.printer.isEmpty())
                return refused(QStringLiteral("--printer needs the name of a print queue"));
            forPrintOnly << nameOf(option);
            break;
        case Option::Copies:
            error = readNumber(parser, option, kMinCopies, kMaxCopies, options.copies);
            forPrintOnly << nameOf(option);
            break;
        }
        if (error)
            return *error;
    }

    const bool output = isGiven(Option::Output);
    const bool print = isGiven(Option::Print);
    if (output && print)
        return refused(QStringLiteral("--output and --print cannot be used together"));
    if (!output && !print) {
        // At least one of the lists has an entry here, because something was given and it was
        // neither mode, help nor version. The order of the sum picks the name: "--copies 2
        // --sheets 3" says that --sheets needs a mode.
        const QStringList modeOptions = sheetOptions + forOutputOnly + forPrintOnly;
        return refused(QStringLiteral("%1 needs --output or --print").arg(modeOptions.value(0)));
    }
    if (output && !forPrintOnly.isEmpty())
        return refused(QStringLiteral("%1 goes with --print, not --output").arg(forPrintOnly.first()));
    if (print && !forOutputOnly.isEmpty())
        return refused(QStringLiteral("%1 goes with --output, not --print").arg(forOutputOnly.first()));
    options.mode = output ? CommandMode::WriteFile : CommandMode::Print;
    return options;
}

bool windowsHaveADisplay(const QStringList &arguments, const QProcessEnvironment &environment)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!environment.value(QString::fromLatin1(name)).isEmpty())
            return true;
    }
    // Gives nothing when some argument is not the toolkit's, as for a lone "--"; the environment
    // alone then decides.
    if (const auto toolkit = toolkitArguments(arguments)) {
        for (const ToolkitArgument &argument : *toolkit) {
            if ((argument.name == u"platform" || argument.name == u"display") && !argument.value.isEmpty())
                return true;
        }
    }
    return false;
}

// Has no line end, which say() adds; usageText and versionText are written as they are and bring
// their own.
QString noDisplayText()
{
    return QStringLiteral("no display for the window (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are "
                          "unset); without one, write sheets with --output or print them with --print "
                          "(see ledgra --help)");
}

// Each arg() fills every place of the lowest number left, so the calls at the end must keep the
// order of %1 to %10. The defaults shown for --sheets and --copies reuse %1 and %9, the minimums,
// because CommandLineOptions starts from these; a different default there needs its own number
// here.
QString usageText()
{
    // The limits come from where the print run takes them, never written out here.
    return QStringLiteral(
               "Usage: ledgra [TOOLKIT OPTIONS]   open the score-sheet printer's window\n"
               "       ledgra --output FILE.pdf [--sheets N] [--short] [--stave-width W]\n"
               "                                  [--paper NAME] [--resolution DPI]\n"
               "       ledgra --print [--printer QUEUE] [--copies K] [--sheets N] [--short]\n"
               "                                  [--stave-width W]\n"
               "       ledgra -h | --help | -v | --version\n"
               "\n"
               "  --output FILE.pdf  write the sheets into one PDF file, a sheet a page, ruled on\n"
               "                     the whole paper; \"-\" writes it to standard output\n"
               "  --print            print the sheets, each sheet a print job of its own\n"
               "  --sheets N         number of sheets, %1 to %2 (%1)\n"
               "  --short            short score: 5 pairs of staves (default: full score, 12 staves)\n"
               "  --stave-width W    width of the stave lines in dots, %3 to %4 (%5)\n"
               "  --paper NAME       paper of the PDF file: A4, Letter, Legal, A3, B4 ... (the\n"
               "                     locale's paper: Letter or A4)\n"
               "  --resolution DPI   dots per inch of the PDF file's lines, %6 to %7 (%8)\n"
               "  --printer QUEUE    print queue (the user's default destination)\n"
               "  --copies K         copies of each sheet, %9 to %10 (%9)\n"
               "  -h, --help         show this text\n"
               "  -v, --version      show the program's version\n"
               "\n"
               "Options take one dash or two (-output, --output) and their value after a space\n"
               "or \"=\". The value of --output may begin with \"-\" (--output -a.pdf); \"--\" ends\n"
               "the options. The toolkit's options (-platform, -display ...) go to the window.\n")
        .arg(kMinSheets).arg(kMaxSheets)
        .arg(kMinStaveWidth).arg(kMaxStaveWidth).arg(kDefaultStaveWidth)
        .arg(kMinResolution).arg(kMaxResolution).arg(kDefaultResolution)
        .arg(kMinCopies).arg(kMaxCopies);
}

QString versionText()
{
    return QStringLiteral("ledgra %1\n").arg(QLatin1String(print::kProductVersion));
}

} // namespace ledgra
