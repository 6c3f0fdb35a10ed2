#pragma once

#include <sys/types.h>

namespace dosfs {

// The process's file-mode creation mask, read without changing it (from /proc/self/status; where
// that is not mounted, by setting it and setting it back, which a file created by another thread
// at that very moment would notice).
mode_t processUmask();

} // namespace dosfs
