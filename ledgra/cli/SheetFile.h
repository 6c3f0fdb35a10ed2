#pragma once

namespace ledgra {

class InterruptSignals;
struct CommandLineOptions;

// --output: the sheets asked for in one PDF file, a sheet a page, on the paper asked for
// (else the locale's) with no margins, in dots of the resolution asked for. The file is
// written whole or not at all: an existing file is only ever replaced by a complete new one,
// and a failure or a signal leaves no temporary file behind. Throws CommandFailure.
void writeSheetFile(const CommandLineOptions &options, InterruptSignals &interrupts);

} // namespace ledgra
