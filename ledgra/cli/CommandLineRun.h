#pragma once

#include "CommandLine.h"

#include <QStringList>

namespace ledgra {

// The arguments that follow the program name, read before any application object exists.
QStringList argumentsOf(int argc, char *argv[]);

// Whether the command line asks for the windows (no options of the program's own).
bool opensWindows(const CommandLine &commandLine);

// Carries out any other command line without a window or a display: a refused one, --help,
// --version, --output or --print. Messages go to standard error, usage and version to standard
// output; returns the exit code. `program` is the program's argv[0].
int runWithoutWindows(const CommandLine &commandLine, char *program);

} // namespace ledgra
