#pragma once

#include "print/core/Version.h"

namespace print {

// The bounds of a print run, the same for the window, its dialogs and the command line.
inline constexpr int kMinSheets = 1;
inline constexpr int kMaxSheets = 500;
inline constexpr int kMinStaveWidth = 1;
inline constexpr int kMaxStaveWidth = 10;
inline constexpr int kDefaultStaveWidth = 2;
inline constexpr int kMinCopies = 1;
inline constexpr int kMaxCopies = 999;

} // namespace print
