/*
 * Turns the program's arguments into either a filled CommandLineOptions or a failure with a code
 * and a message, and supplies the usage, version and no-display texts. A list that is empty or
 * made up wholly of windowing-toolkit options is accepted at once with the default options; any
 * other list goes through QCommandLineParser, set up from the kOptions table. parseCommandLine
 * then maps the names found to Option values, reads each value through a range-checking helper,
 * and checks combinations last, because the mode and the systems are known only when every option
 * has been read. The helpers share nothing but constant tables, which also supply the spellings
 * used in messages.
 */
#include "ledgra/cli/CommandLine.h"

#include "ledgra/cli/PaperNames.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>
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
    // Spelled without dashes, as optionName returns it.
    const char16_t *name;
    // Whether the argument after it is its value when no "=" is present; a wrong flag here would
    // make toolkitArguments misread the argument that follows.
    bool takesValue;
};

// This table is consulted before kOptions, so a name added to both would be taken as the toolkit's
// whenever no other kind of argument is present.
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
    // Expects a dash-led argument, since one character is dropped even where there is no dash.
    // "--platform=xcb" becomes "platform=xcb" and then "platform"; "-platform" loses one dash and
    // has no "=" to cut at.
    const QStringView name = argument.mid(argument.startsWith(u"--") ? 2 : 1);
    const qsizetype equals = name.indexOf(u'=');
    return equals < 0 ? name : name.left(equals);
}

// The table entry an argument names, or nullptr. The pointer is into a constant table, so it stays
// valid for the whole run.
const ToolkitOption *toolkitOption(QStringView argument)
{
    // A lone "-" or "--" carries no name, and text without a dash can only be a value or a stray
    // argument.
    if (!argument.startsWith(u'-') || argument == u"-" || argument == u"--")
        return nullptr;
    // Values are cut off first, so "-style=fusion" and "-style" find the same entry.
    const QStringView name = optionName(argument);
    for (const ToolkitOption &option : kToolkitOptions) {
        if (name == QStringView(option.name))
            return &option;
    }
    return nullptr;
}

// One toolkit option as it was given, with its spelling reduced to the table's name so that
// callers need not deal with dashes or "=".
struct ToolkitArgument
{
    // Views the constant table, not the argument, so it does not depend on the argument list
    // staying alive.
    QStringView name;
    // Empty for a flag, and for an option whose value is missing.
    QString value;
};

// The toolkit's options among `arguments` with their values, when every argument is one of
// them or its value; nothing otherwise.
std::optional<std::vector<ToolkitArgument>> toolkitArguments(const QStringList &arguments)
{
    // With no arguments the loop does not run and the result is an empty vector, which is
    // different from nothing: it still counts as a list of toolkit options alone.
    std::vector<ToolkitArgument> found;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const ToolkitOption *option = toolkitOption(argument);
        if (!option)
            return std::nullopt;
        ToolkitArgument entry{QStringView(option->name), {}};
        // A value after "=" is taken even where the table says the option has none. Otherwise the
        // next argument is consumed whatever it looks like, and the extra increment keeps the loop
        // from testing it as an option: "-platform offscreen" is one entry. At the end of the list
        // the value just stays empty.
        if (const qsizetype equals = argument.indexOf(u'='); equals >= 0)
            entry.value = argument.mid(equals + 1);
        else if (option->takesValue && i + 1 < arguments.size())
            entry.value = arguments.at(++i);
        found.push_back(entry);
    }
    return found;
}

// Entries are found in kOptions by value and not by position, so the order here is free. A new
// enumerator needs a row there, or nameOf returns empty text, and a case in parseCommandLine's
// switch.
enum class Option {
    Output, Print, Sheets, Short, System, Layout, Systems, StaffHeight, Bars, StaveWidth, LineColour,
    Paper, Resolution, Printer, Copies, Help, Version,
};

// One row serves registration with the parser, the way back from a typed name to an Option, and
// the spelling in messages, which use `name` even when the other spelling was typed.
struct OptionSpec
{
    Option option;
    const char16_t *name;
    const char16_t *otherName; // a short or another spelling, or nullptr
    const char16_t *valueName; // nullptr: a flag
};

// A row with a value name makes the parser demand a value; one with nullptr makes it refuse
// "=value". The names must be unique across both spelling columns, since specNamed returns the
// first match.
constexpr std::array kOptions{
    OptionSpec{Option::Output, u"output", nullptr, u"FILE.pdf"},
    OptionSpec{Option::Print, u"print", nullptr, nullptr},
    OptionSpec{Option::Sheets, u"sheets", nullptr, u"N"},
    OptionSpec{Option::Short, u"short", nullptr, nullptr},
    OptionSpec{Option::System, u"system", nullptr, u"SPEC"},
    OptionSpec{Option::Layout, u"layout", nullptr, u"NAME"},
    OptionSpec{Option::Systems, u"systems", nullptr, u"N"},
    OptionSpec{Option::StaffHeight, u"staff-height", nullptr, u"MM"},
    OptionSpec{Option::Bars, u"bars", nullptr, u"K"},
    OptionSpec{Option::StaveWidth, u"stave-width", nullptr, u"W"},
    OptionSpec{Option::LineColour, u"line-colour", u"line-color", u"COLOUR"},
    OptionSpec{Option::Paper, u"paper", nullptr, u"NAME"},
    OptionSpec{Option::Resolution, u"resolution", nullptr, u"DPI"},
    OptionSpec{Option::Printer, u"printer", nullptr, u"QUEUE"},
    OptionSpec{Option::Copies, u"copies", nullptr, u"K"},
    OptionSpec{Option::Help, u"help", u"h", nullptr},
    OptionSpec{Option::Version, u"version", u"v", nullptr},
};

// The systems --layout names, as --system would spell them.
struct NamedLayout
{
    const char16_t *name;
    const char16_t *system;
};

// The names also appear in the usage and in the message for a bad --layout, so a new row needs no
// change there. Each system must be one that staffLines accepts, or its name would be refused like
// an unknown one.
constexpr std::array kLayouts{
    NamedLayout{u"piano", u"5+5"},
    NamedLayout{u"choir", u"5+5+5+5"},
    NamedLayout{u"guitar", u"5+6"},
    NamedLayout{u"tab", u"6"},
};

// The main spelling with two dashes, for messages; valueOf relies on exactly two characters being
// in front of the name.
QString nameOf(Option option)
{
    for (const OptionSpec &spec : kOptions) {
        if (spec.option == option)
            return QStringLiteral("--") + QString::fromUtf16(spec.name);
    }
    return {};
}

// Only for names the parser has recognised, in either spelling: reaching the end of the loop is
// undefined behaviour, not an error return.
const OptionSpec &specNamed(QStringView name)
{
    for (const OptionSpec &spec : kOptions) {
        if (name == QStringView(spec.name) || (spec.otherName && name == QStringView(spec.otherName)))
            return spec;
    }
    Q_UNREACHABLE();
}

void addOptions(QCommandLineParser &parser)
{
    for (const OptionSpec &spec : kOptions) {
        // Both spellings go into one QCommandLineOption, so a value given as --line-color is also
        // found when it is asked for as "line-colour".
        QStringList names{QString::fromUtf16(spec.name)};
        if (spec.otherName)
            names.prepend(QString::fromUtf16(spec.otherName));
        // The parser wants a description only for its own help text, which is not used.
        parser.addOption(spec.valueName
                             ? QCommandLineOption(names, QString(), QString::fromUtf16(spec.valueName))
                             : QCommandLineOption(names));
    }
}

// A whole number in plain decimal digits within [low, high]; nothing otherwise.
std::optional<int> wholeNumber(QStringView text, int low, int high)
{
    // Nine digits make at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow. Leading zeros count towards the nine: "007" is 7, but ten digits are refused
    // whatever their value.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        // Compares with the ASCII digits alone, so signs, spaces and the digits of other scripts
        // are refused.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // "42" gives 0 * 10 + 4 = 4, then 4 * 10 + 2 = 42.
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

CommandLineFailure refused(CommandLineError code, const QString &message)
{
    return {code, message};
}

// The parser's own error texts are sentences; ours are clauses after "ledgra: ".
QString clause(QString sentence)
{
    // A sentence such as "Missing value after '--sheets'." loses its full stop and its capital, so
    // that it can follow the prefix.
    if (sentence.endsWith(u'.'))
        sentence.chop(1);
    // Indexing the first character needs one to be there; an empty text is returned as it is.
    if (!sentence.isEmpty())
        sentence[0] = sentence.at(0).toLower();
    return sentence;
}

// An unknown option as it was typed, and for one of the toolkit's, where it belongs.
CommandLineFailure unknownOption(const QStringList &arguments, const QString &name)
{
    // The parser reports the bare name, so the spelling is looked up among the arguments; this one
    // stands if none of them matches.
    QString typed = QStringLiteral("--") + name;
    for (const QString &argument : arguments) {
        if (argument.startsWith(u'-') && optionName(argument) == name) {
            // Cuts any value off but keeps the dashes: "-foo=3" is reported as "-foo".
            typed = argument.left(argument.indexOf(u'=') < 0 ? argument.size() : argument.indexOf(u'='));
            break;
        }
    }
    // Toolkit options are not registered with the parser, so they end up here when mixed with
    // others: "--print -platform offscreen" is told that -platform is for the window.
    if (toolkitOption(typed)) {
        return refused(CommandLineError::UnknownOption,
                       QStringLiteral("%1 is for the window and goes with no other arguments").arg(typed));
    }
    return refused(CommandLineError::UnknownOption, QStringLiteral("unknown option %1").arg(typed));
}

// The parser knows names without dashes, hence the cut. An option that was not given yields an
// empty string.
QString valueOf(const QCommandLineParser &parser, Option option)
{
    return parser.value(nameOf(option).mid(2));
}

// The option's value refused, saying what the option takes.
CommandLineFailure badValue(Option option, const QString &takes, const QString &value)
{
    // The three texts are filled in by a single arg() call, so a "%1" inside the user's value is
    // printed as typed and not replaced.
    return {CommandLineError::BadValue, QStringLiteral("%1 takes %2, not \"%3\"").arg(nameOf(option), takes, value)};
}

// Reads the number `option` was given into `into`, or says what the option takes.
std::optional<CommandLineFailure> readNumber(const QCommandLineParser &parser, Option option, int low, int high,
                                           int &into)
{
    const QString value = valueOf(parser, option);
    // Nothing returned means success, as in the other readers. On failure `into` keeps what it
    // held.
    if (const auto n = wholeNumber(value, low, high)) {
        into = *n;
        return std::nullopt;
    }
    return badValue(option, QStringLiteral("a whole number from %1 to %2").arg(low).arg(high), value);
}

// "5+6": the line count of each staff from the top, 1 to 6, and no more staves than a page takes.
std::optional<std::vector<int>> staffLines(QStringView text)
{
    std::vector<int> staves;
    // The split keeps empty parts, so "", "5+" and "5++6" each produce one that wholeNumber
    // refuses. A returned list therefore has at least one staff; "5+6" gives {5, 6}.
    for (const QStringView part : text.split(u'+')) {
        const auto lines = wholeNumber(part, kMinStaffLines, kMaxStaffLines);
        // The size is tested before the push, so a list may reach the limit but the next staff
        // after that refuses the whole text.
        if (!lines || staves.size() == std::size_t(kMaxStavesOnAPage))
            return std::nullopt;
        staves.push_back(*lines);
    }
    return staves;
}

std::optional<std::vector<int>> namedLayout(const QString &name)
{
    for (const NamedLayout &layout : kLayouts) {
        // Letter case is ignored, so "Piano" works. The system goes through staffLines like a
        // typed one: "guitar" gives {5, 6}.
        if (name.compare(QString::fromUtf16(layout.name), Qt::CaseInsensitive) == 0)
            return staffLines(QString::fromUtf16(layout.system));
    }
    return std::nullopt;
}

// "piano (5+5), choir (5+5+5+5), ...", for the usage.
QString namedLayoutsText()
{
    QStringList named;
    for (const NamedLayout &layout : kLayouts)
        named << QStringLiteral("%1 (%2)").arg(QString::fromUtf16(layout.name), QString::fromUtf16(layout.system));
    return named.join(QStringLiteral(", "));
}

// "piano, choir, guitar or tab".
QString layoutNames()
{
    QStringList names;
    for (const NamedLayout &layout : kLayouts)
        names << QString::fromUtf16(layout.name);
    // Taken off so that it can be joined with "or" instead of a comma; takeLast needs the table to
    // have at least one row.
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// Millimetres with at most two decimals ("7", "7.5", "6.35"), in hundredths, within [low, high].
std::optional<int> hundredths(QStringView text, int low, int high)
{
    // Whole and fractional digits are read as separate integers, so no floating-point rounding can
    // move a value across a limit.
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.left(point);
    const QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    // Refuses a point with nothing after it ("7.") and more than two decimals ("7.125"). A number
    // without a point passes with an empty fraction.
    if (point >= 0 && (fraction.isEmpty() || fraction.size() > 2))
        return std::nullopt;
    // Bounding the whole part by high / 100 keeps the multiplication small; the exact range is
    // tested on the sum. ".5" is refused here, because its whole part is empty.
    const auto units = wholeNumber(whole, 0, high / 100);
    const auto parts = fraction.isEmpty() ? std::optional<int>(0) : wholeNumber(fraction, 0, 99);
    if (!units || !parts)
        return std::nullopt;
    // A single decimal stands for tenths: "7.5" is 7 * 100 + 5 * 10 = 750, while "7.05" is 7 * 100
    // + 5 * 1 = 705.
    const int value = *units * 100 + *parts * (fraction.size() == 1 ? 10 : 1);
    // Still needed after the bound on the whole part: with a high of 2000, "20.5" passes that one
    // and is caught here as 2050.
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// A colour by its name ("grey", "LightSteelBlue": the SVG names) or as #rrggbb; an invisible
// one is no colour for lines.
std::optional<QRgb> lineColour(const QString &text)
{
    // Static, so the pattern is built once. Exactly six digits are wanted, which leaves out the
    // other hex forms QColor knows, including the one with an alpha part.
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    // Qt lists "transparent" among its colour names, so it has to be excluded by hand.
    const bool named = QColor::colorNames().contains(text, Qt::CaseInsensitive)
                       && text.compare(u"transparent", Qt::CaseInsensitive) != 0;
    if (!named && !hex.match(text).hasMatch())
        return std::nullopt;
    // The text is known to be a valid colour by now, so QColor cannot come out invalid. "#00FF00"
    // gives 0xff00ff00, fully opaque.
    return QColor(text.toLower()).rgb();
}

// Reads one of the options of a page of systems into `systems`, or says what it takes.
std::optional<CommandLineFailure> readSystemsOption(const QCommandLineParser &parser, Option option,
                                                  SystemsPage &systems)
{
    // Takes only the five options handled below; any other reaches Q_UNREACHABLE.
    const QString value = valueOf(parser, option);
    switch (option) {
    case Option::System:
    case Option::Layout: {
        // Both spellings end in the same list, so "--layout piano" and "--system 5+5" give {5, 5}
        // alike and later code need not know which was used.
        const auto staves = option == Option::System ? staffLines(value) : namedLayout(value);
        if (!staves) {
            const QString takes = option == Option::Layout
                                      ? layoutNames()
                                      : QStringLiteral("the line counts of a system's staves from the top, %1 to "
                                                       "%2 each, at most %3 staves, joined by \"+\" (5+5)")
                                            .arg(kMinStaffLines).arg(kMaxStaffLines).arg(kMaxStavesOnAPage);
            return badValue(option, takes, value);
        }
        systems.staves = *staves;
        return std::nullopt;
    }
    case Option::Systems:
        // Checks the number by itself. Whether that many systems fit depends on the staves of
        // each, which may be given later on the line, so systemsError decides that.
        return readNumber(parser, option, 1, kMaxStavesOnAPage, systems.systems);
    case Option::StaffHeight: {
        // The limits are in hundredths of a millimetre, like the result; the message divides them
        // by 100 to show millimetres.
        const auto height = hundredths(value, kMinStaffHeight, kMaxStaffHeight);
        if (!height) {
            return badValue(option, QStringLiteral("millimetres from %1 to %2 (7.5, say)")
                                        .arg(kMinStaffHeight / 100).arg(kMaxStaffHeight / 100),
                            value);
        }
        systems.staffHeight = *height;
        return std::nullopt;
    }
    case Option::Bars:
        return readNumber(parser, option, 0, kMaxBars, systems.bars);
    default:
        Q_UNREACHABLE();
    }
}

// A page of systems is named one way, --system or --layout, in place of a score kind, and its
// systems hold no more staves than a page takes.
std::optional<CommandLineFailure> systemsError(bool system, bool layout, bool shortScore,
                                             const QStringList &systemsOptions, const SystemsPage &systems)
{
    // Contradictions are reported before anything incomplete, and the count is tested last, when
    // the staves are settled.
    if (system && layout)
        return refused(CommandLineError::Conflict, QStringLiteral("--layout and --system cannot be used together"));
    // The pair was ruled out above, so at most one of the two is set and the message names the one
    // that was typed.
    if (shortScore && (system || layout))
        return refused(CommandLineError::Conflict, QStringLiteral("--short and %1 cannot be used together")
                                                       .arg(nameOf(system ? Option::System : Option::Layout)));
    // "--bars 4 --print" ends here with "--bars needs --system or --layout"; the first such option
    // in typing order is the one named.
    if (!system && !layout && !systemsOptions.isEmpty())
        return refused(CommandLineError::Incomplete,
                       QStringLiteral("%1 needs --system or --layout").arg(systemsOptions.first()));
    const int staves = static_cast<int>(systems.staves.size());
    // Three systems of 5+5 make 3 * 2 = 6 staves. The division in the message rounds down to whole
    // systems, and is reached only with a product above the limit, so never with an empty list of
    // staves.
    if (systems.systems * staves > kMaxStavesOnAPage) {
        return badValue(Option::Systems,
                        QStringLiteral("at most %1 systems of %2 (%3 staves a page)")
                            .arg(kMaxStavesOnAPage / staves).arg(systemText(systems.staves)).arg(kMaxStavesOnAPage),
                        QString::number(systems.systems));
    }
    return std::nullopt;
}

} // namespace

// True for every code but BadValue, whose message already says what the option takes.
bool showsUsage(CommandLineError code)
{
    return code != CommandLineError::BadValue;
}

// The reverse of staffLines: {5, 6} becomes "5+6", and an empty list an empty text.
QString systemText(const std::vector<int> &staves)
{
    QStringList counts;
    for (const int lines : staves)
        counts << QString::number(lines);
    return counts.join(u'+');
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLineOptions options;
    // Must come before the parser, which would refuse these options as unknown. An empty argument
    // list passes this test too and returns the same defaults.
    if (toolkitArguments(arguments))
        return options;

    QCommandLineParser parser;
    // -output is --output, as the toolkit's options take one dash too; -h and -v stay short.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The options must be registered before parse() runs. parse() reports a failure through its
    // result, where process() would print a message and end the program itself.
    addOptions(parser);
    // The parser skips the first argument as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("ledgra")} + arguments)) {
        // Unknown names are looked at first because they get a message of their own; the remaining
        // failures, such as a missing value, use the parser's text.
        if (!parser.unknownOptionNames().isEmpty())
            return unknownOption(arguments, parser.unknownOptionNames().constFirst());
        return refused(CommandLineError::MalformedOption, clause(parser.errorText()));
    }
    // No option takes more than one value, so in "--sheets 2 3" the "3" ends up here.
    if (!parser.positionalArguments().isEmpty()) {
        return refused(CommandLineError::UnexpectedArgument,
                       QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst()));
    }

    // The options in the order given, each once, and the first one given again.
    std::vector<Option> given;
    // Holds only the first option found twice. It is not refused on the spot, since a request for
    // help or the version further on takes precedence.
    std::optional<Option> repeated;
    // optionNames() has an entry for each occurrence, in the spelling used, so "--line-colour grey
    // --line-color red" maps to LineColour twice and counts as a repetition.
    for (const QString &name : parser.optionNames()) {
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
    // Comes before the checks of repetition and values, so "--sheets x --help" still shows the
    // help. Unknown options and stray arguments have been refused already, and help wins over the
    // version if both are given.
    if (isGiven(Option::Help)) {
        options.mode = CommandMode::ShowHelp;
        return options;
    }
    if (isGiven(Option::Version)) {
        options.mode = CommandMode::ShowVersion;
        return options;
    }
    // Past this point every option occurs once, so the single value the parser returns for a name
    // is the one that was typed.
    if (repeated)
        return refused(CommandLineError::RepeatedOption,
                       QStringLiteral("%1 is given more than once").arg(nameOf(*repeated)));

    // Options that only one of the two modes takes, to be checked once the mode is known.
    QStringList sheetOptions;
    // Options of a page of systems, and the systems asked for.
    QStringList systemsOptions;
    // Filled in apart from `options` and copied there only after the cross-checks, if --system or
    // --layout was given.
    SystemsPage systems;
    QStringList forOutputOnly;
    QStringList forPrintOnly;
    // Values are judged in typing order and before the mode: "--sheets x" on its own is refused
    // for its value, not for lacking --output or --print.
    for (const Option option : given) {
        std::optional<CommandLineFailure> error;
        switch (option) {
        case Option::Output:
            options.outputFile = parser.value(QStringLiteral("output"));
            // "--output=" reaches this point with an empty value, which the parser itself accepts.
            if (options.outputFile.isEmpty())
                return refused(CommandLineError::MissingValue, QStringLiteral("--output needs a file name"));
            // Taken as the value of --output, "--" is more likely a slip than a file's name.
            if (options.outputFile == u"--") {
                return refused(CommandLineError::MissingValue,
                               QStringLiteral("--output needs a file name; a file named \"--\" is ./--"));
            }
            break;
        case Option::Print:
        // Help and version have returned before the loop, and --print takes no value; they are
        // listed so that the switch names every option.
        case Option::Help:
        case Option::Version:
            break;
        case Option::Sheets:
            error = readNumber(parser, option, kMinSheets, kMaxSheets, options.sheets);
            sheetOptions << nameOf(option);
            break;
        case Option::Short:
            // Whether this clashes with --system or --layout is left to systemsError, as either
            // may still follow.
            options.kind = ScoreKind::Short;
            sheetOptions << nameOf(option);
            break;
        case Option::System:
        case Option::Layout:
        case Option::Systems:
        case Option::StaffHeight:
        case Option::Bars:
            error = readSystemsOption(parser, option, systems);
            // How the staves are named goes with either mode; the rest needs them named.
            (option == Option::System || option == Option::Layout ? sheetOptions : systemsOptions) << nameOf(option);
            break;
        case Option::StaveWidth:
            error = readNumber(parser, option, kMinStaveWidth, kMaxStaveWidth, options.staveWidth);
            sheetOptions << nameOf(option);
            break;
        case Option::LineColour: {
            const QString value = valueOf(parser, option);
            const auto colour = lineColour(value);
            if (!colour)
                return badValue(option, QStringLiteral("a colour name (grey, lightgrey, steelblue ...) or #rrggbb"), value);
            options.lineColour = *colour;
            sheetOptions << nameOf(option);
            break;
        }
        case Option::Paper: {
            const QString value = parser.value(QStringLiteral("paper"));
            // An unknown name leaves the paper unset, which is what the test below looks for.
            options.paper = paperByName(value);
            if (!options.paper) {
                return CommandLineFailure{CommandLineError::BadValue,
                                          QStringLiteral("--paper takes the name of a paper such as A4, Letter, "
                                                         "Legal, A3 or B4, not \"%1\"").arg(value)};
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
                return refused(CommandLineError::MissingValue,
                               QStringLiteral("--printer needs the name of a print queue"));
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
        return refused(CommandLineError::Conflict, QStringLiteral("--output and --print cannot be used together"));
    if (!output && !print) {
        // The lists are joined group by group, so the option named need not be the first typed:
        // "--paper A4 --sheets 2" names --sheets. At least one name is present, because something
        // was given and it was none of --output, --print, help or version.
        const QStringList modeOptions = sheetOptions + systemsOptions + forOutputOnly + forPrintOnly;
        return refused(CommandLineError::Incomplete,
                       QStringLiteral("%1 needs --output or --print").arg(modeOptions.value(0)));
    }
    if (output && !forPrintOnly.isEmpty()) {
        return refused(CommandLineError::Conflict,
                       QStringLiteral("%1 goes with --print, not --output").arg(forPrintOnly.first()));
    }
    if (print && !forOutputOnly.isEmpty()) {
        return refused(CommandLineError::Conflict,
                       QStringLiteral("%1 goes with --output, not --print").arg(forOutputOnly.first()));
    }
    if (const auto error = systemsError(isGiven(Option::System), isGiven(Option::Layout), isGiven(Option::Short),
                                        systemsOptions, systems))
        return *error;
    // Without either option the other systems options were refused above, so nothing the user
    // typed is dropped here.
    if (isGiven(Option::System) || isGiven(Option::Layout))
        options.systems = systems;
    // Exactly one of the two is set by now, so testing one is enough.
    options.mode = output ? CommandMode::WriteFile : CommandMode::Print;
    return options;
}

// Judges from the environment and the arguments alone and opens no connection, so true means that
// a display was named, not that it answers.
bool windowsHaveADisplay(const QStringList &arguments, const QProcessEnvironment &environment)
{
    // A variable set to an empty string counts as unset.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!environment.value(QString::fromLatin1(name)).isEmpty())
            return true;
    }
    // Yields nothing when other arguments are mixed in, and then the environment alone has
    // decided.
    if (const auto toolkit = toolkitArguments(arguments)) {
        for (const ToolkitArgument &argument : *toolkit) {
            // The names come from the table, so "-platform offscreen" and "--platform=offscreen"
            // are both seen. An option left without its value does not count.
            if ((argument.name == u"platform" || argument.name == u"display") && !argument.value.isEmpty())
                return true;
        }
    }
    return false;
}

// Names the three variables windowsHaveADisplay reads; the two lists have to be changed together.
QString noDisplayText()
{
    return QStringLiteral("no display for the window (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are "
                          "unset); without one, write sheets with --output or print them with --print "
                          "(see ledgra --help)");
}

// Each arg() call fills the lowest-numbered marker left, at every place it occurs, so the calls
// must stay in the order %1 to %17 and a new limit needs both a marker and a call at the matching
// position. The layouts' text, the thirteenth, must contain no "%" and digit of its own, or the
// later calls would fill that too.
QString usageText()
{
    // The limits come from where the print run and the layouts take them, never written out here.
    return QStringLiteral(
               "Usage: ledgra [TOOLKIT OPTIONS]   open the score-sheet printer's window\n"
               "       ledgra --output FILE.pdf [--sheets N] [--short | SYSTEMS] [--stave-width W]\n"
               "                  [--line-colour COLOUR] [--paper NAME] [--resolution DPI]\n"
               "       ledgra --print [--printer QUEUE] [--copies K] [--sheets N]\n"
               "                  [--short | SYSTEMS] [--stave-width W] [--line-colour COLOUR]\n"
               "       ledgra -h | --help | -v | --version\n"
               "where SYSTEMS is --system SPEC or --layout NAME, with [--systems N]\n"
               "                  [--staff-height MM] [--bars K]\n"
               "\n"
               "  --output FILE.pdf  write the sheets into one PDF file, a sheet a page, ruled on\n"
               "                     the whole paper; \"-\" writes it to standard output\n"
               "  --print            print the sheets, each sheet a print job of its own\n"
               "  --sheets N         number of sheets, %1 to %2 (%1)\n"
               "  --short            short score: 5 pairs of staves (default: full score, 12 staves)\n"
               "  --system SPEC      systems of staves instead: the line counts of a system's\n"
               "                     staves from the top, %11 to %12 each, joined by \"+\" (5: a staff,\n"
               "                     6: guitar tablature, 4: bass tablature, 1: a percussion line)\n"
               "  --layout NAME      named systems: %13\n"
               "  --systems N        systems a page, at most %14 staves in all (as many as fit)\n"
               "  --staff-height MM  a staff's height, top line to bottom line, %15 to %16 mm, exact on\n"
               "                     paper (the full score's, smaller where the systems need it)\n"
               "  --bars K           K measures a system, each closed by a bar line, 0 to %17 (0)\n"
               "  --stave-width W    width of the lines in dots, %3 to %4 (%5)\n"
               "  --line-colour COLOUR, --line-color COLOUR\n"
               "                     the lines' colour: a name (grey, lightgrey ...) or #rrggbb (black)\n"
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
        .arg(kMinCopies).arg(kMaxCopies)
        .arg(kMinStaffLines).arg(kMaxStaffLines)
        .arg(namedLayoutsText())
        .arg(kMaxStavesOnAPage)
        .arg(kMinStaffHeight / 100).arg(kMaxStaffHeight / 100)
        .arg(kMaxBars);
}

// Carries its own line end, as the usage text does.
QString versionText()
{
    return QStringLiteral("ledgra %1\n").arg(QLatin1String(print::kProductVersion));
}

} // namespace ledgra
