#pragma once

#include <optional>

namespace ledgra {

// What the program does before any application object exists. Carries out a command line that
// needs no window (a refused one, --help, --version, --output, --print) without a display, and
// refuses the windows in one line when there is no display for them. Messages go to standard
// error, usage and version to standard output. Returns the exit code, or nothing when the
// windows are to open.
std::optional<int> runBeforeWindows(int argc, char *argv[]);

} // namespace ledgra
