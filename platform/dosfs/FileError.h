#pragma once

#include <stdexcept>
#include <string>

namespace dosfs {

// The run-time's file-error exception: a failed file operation with its error code (ErrorCodes.h)
// and the run-time's text for that code as its message.
class FileError final : public std::runtime_error
{
public:
    explicit FileError(int errorCode);

    int code() const noexcept { return m_code; }

    // "File not found" (2), "Invalid filename" (3), "Too many open files" (4), "File access denied" (5),
    // "Read beyond end of file" (100), "Disk full" (101), "Invalid numeric input" (106), and
    // "I/O error <code>" for every other code.
    static std::string text(int errorCode);

private:
    int m_code;
};

// Throws FileError(errorCode) unless errorCode is 0.
void check(int errorCode);

} // namespace dosfs
