#pragma once

#include "base/UniqueFd.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace dosfs {

// The temporary files that new content is written into before it takes its destination's name.
//
// Each is locked (flock) by the process writing it for as long as it is written, so a leftover
// of a copy that was killed is told from one still being written: nobody holds its lock.

// A fresh name for the temporary file of `destinationName`: "." + the name + ".ledgra-partial-"
// + eight random letters and digits, the name shortened where the whole would be too long.
std::string temporaryNameFor(const std::string &destinationName);
// Whether an entry's name has the shape temporaryNameFor() gives.
bool isTemporaryName(std::string_view name);

// Creates a new, empty, locked temporary file for `destination` in its directory, readable and
// writable by its owner only; its path goes to `created`. -1 with errno set when it cannot.
base::UniqueFd createTemporaryFile(const std::filesystem::path &destination, std::filesystem::path &created);

// Removes from `directory` the temporary files that no one writes any more: regular files whose
// name isTemporaryName() and whose lock nobody holds. Nothing else is touched, and nothing is
// removed where the file system keeps no locks. Failures are not reported: what cannot be
// removed stays.
void removeAbandonedTemporaryFiles(const std::filesystem::path &directory);

} // namespace dosfs
