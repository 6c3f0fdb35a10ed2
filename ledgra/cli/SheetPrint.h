#pragma once

#include <QString>

namespace ledgra {

class InterruptSignals;
struct CommandLineOptions;

// --print: the sheets asked for, each a job of its own, on the printer asked for or else the
// one the print dialog would start with (the user's default from lpoptions, else the
// scheduler's), drawn at the paper and resolution the
// print dialog would start from (the user's saved options, else the printer's defaults). It is
// the window's print run (print::PrintRun), so every request has its deadline and no job is
// left behind. A signal stops the run: no further sheet is handed over, the request under way
// may finish for a few seconds, and what it leaves unfinished is cancelled; a second signal
// leaves at once. Returns what was done; throws CommandFailure whose message and exit code tell
// the sheets that reached the printer.
QString printSheets(const CommandLineOptions &options, InterruptSignals &interrupts);

} // namespace ledgra
