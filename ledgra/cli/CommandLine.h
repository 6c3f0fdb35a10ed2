#pragma once

#include "ledgra/layout/SheetLayout.h"
#include "ledgra/layout/SystemsLayout.h"
#include "print/core/PrintLimits.h"

#include "base/Result.h"

#include <QColor>
#include <QPageSize>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace ledgra {

// What the printer program was asked to do from its command line.
enum class CommandMode {
    Window,      // no options of ours: the windows
    WriteFile,   // --output FILE.pdf
    Print,       // --print
    ShowHelp,    // --help
    ShowVersion, // --version
};

// The dots per inch --output accepts. The print limits live with the print library; this one
// is the command line's own, as only the PDF file takes a resolution from it.
inline constexpr int kMinResolution = 72;
inline constexpr int kMaxResolution = 4800;
inline constexpr int kDefaultResolution = 600;

struct CommandLineOptions
{
    CommandMode mode = CommandMode::Window;
    int sheets = print::kMinSheets;
    ScoreKind kind = ScoreKind::Full;
    // --system or --layout: a page of systems of staves instead of a score kind, with
    // --systems, --staff-height and --bars.
    std::optional<SystemsPage> systems;
    int staveWidth = print::kDefaultStaveWidth;
    QRgb lineColour = qRgb(0, 0, 0); // --line-colour
    // --output
    QString outputFile; // "-": standard output
    std::optional<QPageSize> paper; // none: the locale's paper
    int resolution = kDefaultResolution;
    // --print
    QString printer; // empty: the user's default destination
    int copies = print::kMinCopies;
};

// Why a command line was refused. The program prints the failure's text on standard error,
// followed by the usage unless it was only a value (showsUsage), and exits with code 2.
enum class CommandLineError {
    UnknownOption,      // an option that is not ours, or one of the toolkit's among ours
    MalformedOption,    // an option without the value it needs, or with one it takes none of
    UnexpectedArgument, // an argument that belongs to no option
    MissingValue,       // a value left empty where the option needs one
    RepeatedOption,
    Conflict,           // options that do not go together
    Incomplete,         // an option given without one it needs
    BadValue,           // a value the option does not take; the text says what it takes
};

// Whether the usage follows a refusal for that reason.
bool showsUsage(CommandLineError code);

using CommandLineFailure = base::Failure<CommandLineError, QString>;
using CommandLine = base::Result<CommandLineOptions, CommandLineError, QString>;

// Reads the arguments that follow the program name. Options of ours take one dash or two, a
// value after them or after "=", and "--" ends them. Arguments that are all the windowing
// toolkit's options (its -platform, -display and the like, with their values) are left to the
// toolkit and give CommandMode::Window; any other argument makes the whole command line ours.
CommandLine parseCommandLine(const QStringList &arguments);

// Whether the windows have somewhere to open, by the environment and the toolkit's options
// among `arguments`: a display (DISPLAY, WAYLAND_DISPLAY, -display) or a platform named
// (QT_QPA_PLATFORM, -platform).
bool windowsHaveADisplay(const QStringList &arguments, const QProcessEnvironment &environment);

// The one line said when the windows have no display.
QString noDisplayText();

// "5+5": the line counts of a system's staves as --system takes them.
QString systemText(const std::vector<int> &staves);

// The text of --help, also printed after a refused command line.
QString usageText();
// The text of --version.
QString versionText();

} // namespace ledgra
