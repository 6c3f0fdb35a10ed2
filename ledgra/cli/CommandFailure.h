#pragma once

#include "base/Result.h"

#include <QString>

#include <stdexcept>
#include <utility>

namespace ledgra {

// How a command of the command line (--output, --print) ended when it did not do what it was
// asked; the program exits with the code's own exit code (CommandLineRun.cpp).
enum class CommandError {
    Failed,  // it could not be carried out: exit code 1
    Refused, // refused as it was given, before anything was written or sent: 2
    Stopped, // ended early by a signal: 128 and the signal's number
};

using CommandFailed = base::Failure<CommandError, QString>;

// Exit codes of the command line: a command that could not be carried out, and one that was
// refused as given.
inline constexpr int kCommandFailed = 1;
inline constexpr int kCommandRefused = 2;

// Ends a command from deep inside it: the failure, whose text is the message for standard error.
class CommandFailure final : public std::runtime_error
{
public:
    explicit CommandFailure(CommandFailed failure)
        : std::runtime_error(failure.text.toStdString())
        , m_failure(std::move(failure))
    {
    }

    const CommandFailed &failure() const { return m_failure; }

private:
    CommandFailed m_failure;
};

} // namespace ledgra
