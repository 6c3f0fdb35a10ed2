#pragma once

#include <filesystem>
#include <ostream>

namespace dosfs::testing {

// Entries that are neither a plain file nor a directory, as a test puts them where a file goes.
enum class SpecialEntry { Fifo, Socket, LinkToFifo, LinkToDevice, DeviceNode };

const char *nameOf(SpecialEntry kind);
// For test output.
void PrintTo(SpecialEntry kind, std::ostream *os);

// Makes an entry of that kind at `path` (a link to a pipe points into the directory above it; a
// link to a device points to /dev/null, which is also the device node's device). False when this
// machine does not let the test make it: a device node needs the right to make one.
bool makeSpecialEntry(SpecialEntry kind, const std::filesystem::path &path);

// The pipe that `entry` is or points to, for a FifoWatchdog; `entry` itself when it is none.
std::filesystem::path pipeOf(const std::filesystem::path &entry);

} // namespace dosfs::testing
