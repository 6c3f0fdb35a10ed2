#pragma once

#include <QString>

namespace ledgra {

class InterruptSignals;
struct CommandLineOptions;

// --print: the sheets asked for, each a job of its own, on the printer asked for or else the
// one the print dialog would start with (the user's default from lpoptions, else the
// scheduler's), drawn at the paper and resolution the
// print dialog would start from (the user's saved options, else the printer's defaults). It
// goes through the print worker and its own connections, as the window's Print does, so every
// request has its deadline. A signal stops the run: no further sheet is handed over, a sheet
// under way is sent while the scheduler answers and given up (its job cancelled) when it does
// not. Returns what was done; throws CommandFailure.
QString printSheets(const CommandLineOptions &options, InterruptSignals &interrupts);

} // namespace ledgra
