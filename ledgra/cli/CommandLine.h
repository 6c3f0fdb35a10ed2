#pragma once

#include "SheetLayout.h"

#include <QPageSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace ledgra {

// What the printer program was asked to do from its command line.
enum class CommandMode {
    Window,      // no options of ours: the windows
    WriteFile,   // --output FILE.pdf
    Print,       // --print
    ShowHelp,    // --help
    ShowVersion, // --version
};

struct CommandLineOptions
{
    CommandMode mode = CommandMode::Window;
    int sheets = 1;
    ScoreKind kind = ScoreKind::Full;
    int staveWidth = 2;
    // --output
    QString outputFile;
    std::optional<QPageSize> paper; // none: the locale's paper
    int resolution = 600;
    // --print
    QString printer; // empty: the user's default destination
    int copies = 1;
};

// A command line that cannot be carried out; the program prints the message (and the usage when
// asked to) on standard error and exits with code 2.
struct CommandLineError
{
    QString message;
    bool showUsage = false;
};

using CommandLine = std::variant<CommandLineOptions, CommandLineError>;

// Reads the arguments that follow the program name. Arguments that carry none of the program's
// own options are left to the windowing toolkit (its -platform, -display and the like), so they
// give CommandMode::Window; once any of ours is there, every argument must be one of ours.
CommandLine parseCommandLine(const QStringList &arguments);

// The text of --help, also printed after a refused command line.
QString usageText();
// The text of --version.
QString versionText();

} // namespace ledgra
