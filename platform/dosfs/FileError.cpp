#include "FileError.h"

namespace dosfs {

FileError::FileError(int errorCode)
    : std::runtime_error(text(errorCode))
    , m_code(errorCode)
{
}

std::string FileError::text(int errorCode)
{
    switch (errorCode) {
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
        return "I/O error " + std::to_string(errorCode);
    }
}

void check(int errorCode)
{
    if (errorCode != 0)
        throw FileError(errorCode);
}

} // namespace dosfs
