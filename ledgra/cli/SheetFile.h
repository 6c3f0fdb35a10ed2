#pragma once

namespace ledgra {

class InterruptSignals;
struct CommandLineOptions;

// --output: the sheets asked for in one PDF file, a sheet a page, on the paper asked for
// (else the locale's) with no margins, in dots of the resolution asked for.
// Where it goes depends on what the name stands for:
// - "-", /dev/stdout, /dev/fd/N: the descriptor the program was given, written into as it is
//   (a pipe, a file opened for appending);
// - an existing FIFO or device: written into, never replaced (a FIFO waits for its reader);
// - a regular file or a new name: written whole or not at all; an existing file is only ever
//   replaced by a complete new one, every write, the last flush and the sync checked, and a
//   failure or a signal leaves it as it was, with no temporary file behind.
// A terminal is refused whatever name reaches it: what is opened decides, not the name.
// Throws CommandFailure.
void writeSheetFile(const CommandLineOptions &options, InterruptSignals &interrupts);

} // namespace ledgra
