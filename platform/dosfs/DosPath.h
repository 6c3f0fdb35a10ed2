#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dosfs {

// A DOS path taken apart, before it is tied to the host: "C:\Ledgra\Readme.txt", "..\dist", "\tmp".
// Both '\' and '/' separate components; empty and "." components are dropped, ".." is kept for
// the caller to apply against the directory the path starts from.
struct DosPath final
{
    int error = 0;        // 0, or the code why the text is no path (ErrorCodes.h)
    char drive = 0;       // upper-case drive letter, or 0 when the path names none
    bool rooted = false;  // starts at the drive's root rather than at its current directory
    std::vector<std::string> components;

    static DosPath parse(std::string_view text);
};

} // namespace dosfs
