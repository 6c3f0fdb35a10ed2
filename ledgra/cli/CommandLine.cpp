#include "CommandLine.h"

#include "PaperNames.h"
#include "PrintLimits.h"

#include <QStringView>

#include <array>
#include <limits>

namespace ledgra {
namespace {

using print::kMaxCopies;
using print::kMaxSheets;
using print::kMaxStaveWidth;
using print::kMinCopies;
using print::kMinSheets;
using print::kMinStaveWidth;
constexpr int kMinResolution = 72;
constexpr int kMaxResolution = 4800;

// Options of the windowing toolkit, which it also takes with two dashes; they stay its own.
constexpr std::array kToolkitOptions{
    u"platform", u"platformpluginpath", u"platformtheme", u"plugin", u"qwindowgeometry",
    u"qwindowicon", u"qwindowtitle", u"reverse", u"session", u"display", u"geometry", u"style",
    u"stylesheet", u"widgetcount", u"nograb", u"dograb", u"sync", u"name", u"title", u"visual",
};

enum class Option {
    Output, Print, Sheets, Short, StaveWidth, Paper, Resolution, Printer, Copies, Help, Version,
};

struct OptionSpec
{
    Option option;
    const char16_t *name;
    bool takesValue;
};

constexpr std::array kOptions{
    OptionSpec{Option::Output, u"--output", true},
    OptionSpec{Option::Print, u"--print", false},
    OptionSpec{Option::Sheets, u"--sheets", true},
    OptionSpec{Option::Short, u"--short", false},
    OptionSpec{Option::StaveWidth, u"--stave-width", true},
    OptionSpec{Option::Paper, u"--paper", true},
    OptionSpec{Option::Resolution, u"--resolution", true},
    OptionSpec{Option::Printer, u"--printer", true},
    OptionSpec{Option::Copies, u"--copies", true},
    OptionSpec{Option::Help, u"--help", false},
    OptionSpec{Option::Version, u"--version", false},
};

bool isToolkitOption(QStringView argument)
{
    if (!argument.startsWith(u"--"))
        return true; // one dash: the toolkit's spelling
    const QStringView name = argument.mid(2).left(argument.mid(2).indexOf(u'='));
    for (const char16_t *option : kToolkitOptions) {
        if (name == QStringView(option))
            return true;
    }
    return false;
}

bool hasOptionsOfOurs(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument.startsWith(u'-') && !isToolkitOption(argument))
            return true;
    }
    return false;
}

const OptionSpec *findOption(QStringView name)
{
    for (const OptionSpec &spec : kOptions) {
        if (name == QStringView(spec.name))
            return &spec;
    }
    return nullptr;
}

// A whole number in plain decimal digits within [low, high]; nothing otherwise.
std::optional<int> wholeNumber(QStringView text, int low, int high)
{
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

CommandLineError refused(const QString &message)
{
    return CommandLineError{message, true};
}

CommandLineError rangeError(QStringView option, int low, int high, QStringView value)
{
    return CommandLineError{
        QStringLiteral("%1 takes a whole number from %2 to %3, not \"%4\"")
            .arg(option).arg(low).arg(high).arg(value),
        false};
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLineOptions options;
    if (!hasOptionsOfOurs(arguments))
        return options;

    bool output = false;
    bool print = false;
    bool help = false;
    bool version = false;
    // Options that only one of the two modes takes, in the order given, to be checked once the
    // mode is known.
    QStringList forOutputOnly;
    QStringList forPrintOnly;
    QStringList sheetOptions;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(u"--"))
            return refused(QStringLiteral("unexpected argument \"%1\"").arg(argument));
        const qsizetype equals = argument.indexOf(u'=');
        const QStringView name = QStringView(argument).left(equals);
        const OptionSpec *spec = findOption(name);
        if (!spec)
            return refused(QStringLiteral("unknown option %1").arg(name));

        QString value;
        if (spec->takesValue) {
            if (equals >= 0) {
                value = argument.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments.at(++i);
            } else {
                return refused(QStringLiteral("%1 needs a value").arg(name));
            }
        } else if (equals >= 0) {
            return refused(QStringLiteral("%1 takes no value").arg(name));
        }

        switch (spec->option) {
        case Option::Output:
            if (value.isEmpty())
                return refused(QStringLiteral("--output needs a file name"));
            output = true;
            options.outputFile = value;
            break;
        case Option::Print:
            print = true;
            break;
        case Option::Sheets:
            if (const auto n = wholeNumber(value, kMinSheets, kMaxSheets))
                options.sheets = *n;
            else
                return rangeError(name, kMinSheets, kMaxSheets, value);
            sheetOptions << name.toString();
            break;
        case Option::Short:
            options.kind = ScoreKind::Short;
            sheetOptions << name.toString();
            break;
        case Option::StaveWidth:
            if (const auto n = wholeNumber(value, kMinStaveWidth, kMaxStaveWidth))
                options.staveWidth = *n;
            else
                return rangeError(name, kMinStaveWidth, kMaxStaveWidth, value);
            sheetOptions << name.toString();
            break;
        case Option::Paper:
            options.paper = paperByName(value);
            if (!options.paper) {
                return CommandLineError{
                    QStringLiteral("--paper takes the name of a paper such as A4, Letter, Legal, "
                                   "A3 or B4, not \"%1\"").arg(value),
                    false};
            }
            forOutputOnly << name.toString();
            break;
        case Option::Resolution:
            if (const auto n = wholeNumber(value, kMinResolution, kMaxResolution))
                options.resolution = *n;
            else
                return rangeError(name, kMinResolution, kMaxResolution, value);
            forOutputOnly << name.toString();
            break;
        case Option::Printer:
            if (value.isEmpty())
                return refused(QStringLiteral("--printer needs the name of a print queue"));
            options.printer = value;
            forPrintOnly << name.toString();
            break;
        case Option::Copies:
            if (const auto n = wholeNumber(value, kMinCopies, kMaxCopies))
                options.copies = *n;
            else
                return rangeError(name, kMinCopies, kMaxCopies, value);
            forPrintOnly << name.toString();
            break;
        case Option::Help:
            help = true;
            break;
        case Option::Version:
            version = true;
            break;
        }
    }

    if (help) {
        options.mode = CommandMode::ShowHelp;
        return options;
    }
    if (version) {
        options.mode = CommandMode::ShowVersion;
        return options;
    }
    if (output && print)
        return refused(QStringLiteral("--output and --print cannot be used together"));
    if (!output && !print) {
        const QStringList given = sheetOptions + forOutputOnly + forPrintOnly;
        return refused(QStringLiteral("%1 needs --output or --print").arg(given.value(0)));
    }
    if (output && !forPrintOnly.isEmpty())
        return refused(QStringLiteral("%1 goes with --print, not --output").arg(forPrintOnly.first()));
    if (print && !forOutputOnly.isEmpty())
        return refused(QStringLiteral("%1 goes with --output, not --print").arg(forOutputOnly.first()));
    options.mode = output ? CommandMode::WriteFile : CommandMode::Print;
    return options;
}

QString usageText()
{
    return QStringLiteral(
        "Usage: ledgra                     open the score-sheet printer's window\n"
        "       ledgra --output FILE.pdf [--sheets N] [--short] [--stave-width W]\n"
        "                                  [--paper NAME] [--resolution DPI]\n"
        "       ledgra --print [--printer QUEUE] [--copies K] [--sheets N] [--short]\n"
        "                                  [--stave-width W]\n"
        "       ledgra --help | --version\n"
        "\n"
        "  --output FILE.pdf  write the sheets into one PDF file, a sheet a page\n"
        "  --print            print the sheets, each sheet a print job of its own\n"
        "  --sheets N         number of sheets, 1 to 500 (1)\n"
        "  --short            short score: 5 pairs of staves (default: full score, 12 staves)\n"
        "  --stave-width W    width of the stave lines in dots, 1 to 10 (2)\n"
        "  --paper NAME       paper of the PDF file: A4, Letter, Legal, A3, B4 ... (the\n"
        "                     locale's paper: Letter or A4)\n"
        "  --resolution DPI   dots per inch of the PDF file's lines, 72 to 4800 (600)\n"
        "  --printer QUEUE    print queue (the user's default destination)\n"
        "  --copies K         copies of each sheet, 1 to 999 (1)\n"
        "  --help             show this text\n"
        "  --version          show the program's version\n");
}

QString versionText()
{
    return QStringLiteral("ledgra %1\n").arg(QLatin1String(print::kProductVersion));
}

} // namespace ledgra
