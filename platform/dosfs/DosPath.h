#pragma once

#include "dosfs/ErrorCodes.h"

#include <string>
#include <string_view>
#include <vector>

namespace dosfs {

// A DOS path taken apart, before it is tied to the host: "C:\Ledgra\Readme.txt", "..\dist", "\tmp".
// Both '\' and '/' separate components; empty and "." components are dropped, ".." is kept for
// the caller to apply against the directory the path starts from (see fullFrom).
struct DosPath final
{
    char drive = 0;       // upper-case drive letter, or 0 when the path names none
    bool rooted = false;  // starts at the drive's root rather than at its current directory
    std::vector<std::string> components;

    // The path a text names, or why it names none: PathNotFound for an empty text, BadNetPath
    // for a network path, InvalidName for a character that no name can hold.
    static Result<DosPath> parse(std::string_view text);

    // This path made full, as Windows resolves it from the current directory `current` (itself a
    // full path): without a drive it is on current's drive; unless rooted, it continues from
    // current on current's drive and from the root on any other. ".." is applied and stops at the
    // drive's root. The result has a drive, is rooted and holds neither "." nor "..".
    DosPath fullFrom(const DosPath &current) const;

    // The path written out with '\' between components: "C:\Music\Ledgra", "C:\" for a drive's root,
    // "..\dist" for a relative one.
    std::string text() const;
};

} // namespace dosfs
