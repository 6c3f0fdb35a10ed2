#pragma once

#include "dosfs/ErrorCodes.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace dosfs {

// The run-time's file-error exception: a failed file operation with its error code and the
// run-time's text for that code as its message.
class FileError final : public std::runtime_error
{
public:
    explicit FileError(ErrorCode code);

    ErrorCode code() const noexcept { return m_code; }

    // "File not found" (2), "Invalid filename" (3), "Too many open files" (4), "File access denied" (5),
    // "Read beyond end of file" (100), "Disk full" (101), "Invalid numeric input" (106), and
    // "I/O error <code>" for every other code.
    static std::string text(ErrorCode code);

private:
    ErrorCode m_code;
};

// The failure of that code, with the run-time's text.
Failure failure(ErrorCode code);

// Throws the FileError of a failure.
void check(const Outcome &outcome);
// The value of a result, or throws the FileError of its failure.
template <typename T>
T check(Result<T> result)
{
    if (!result)
        throw FileError(result.failure().code);
    return std::move(result).value();
}

} // namespace dosfs
