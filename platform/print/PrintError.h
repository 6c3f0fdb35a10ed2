#pragma once

#include <stdexcept>
#include <string>

namespace print {

// Said wherever printing can end this way: by the window, by the command line, by the worker.
inline constexpr const char *kNoPrinterInstalled = "There is no printer installed";
inline constexpr const char *kPrintingStopped = "Printing was stopped";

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
