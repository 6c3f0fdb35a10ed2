/*
 * Gives a thrown FileError and a returned Failure the same text for a code, and lets check() turn
 * the second into the first.
 */
#include "dosfs/FileError.h"

namespace dosfs {

FileError::FileError(ErrorCode code)
    : std::runtime_error(text(code))
    , m_code(code)
{
}

std::string FileError::text(ErrorCode code)
{
    switch (number(code)) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        // AlreadyExists, for one, gives "I/O error 183".
        return "I/O error " + std::to_string(number(code));
    }
}

Failure failure(ErrorCode code)
{
    return {code, FileError::text(code)};
}

void check(const Outcome &outcome)
{
    // Only the code is passed on; the constructor builds the text from it again.
    if (!outcome)
        throw FileError(outcome.failure().code);
}

} // namespace dosfs
