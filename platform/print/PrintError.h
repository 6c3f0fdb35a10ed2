#pragma once

#include <stdexcept>
#include <string>

namespace print {

// A failure of the print service; its message is what the user sees in the error report.
class PrintError final : public std::runtime_error
{
public:
    explicit PrintError(const std::string &message)
        : std::runtime_error(message)
    {
    }
};

} // namespace print
