#pragma once

#include <QString>

#include <stdexcept>

namespace ledgra {

// Exit codes of the command line: a command that could not be carried out, and one that was
// refused as given; one ended by a signal exits with 128 and the signal's number.
inline constexpr int kCommandFailed = 1;
inline constexpr int kCommandRefused = 2;

// A command of the command line that could not be carried out, or was stopped: the message
// for standard error, and the exit code.
class CommandFailure final : public std::runtime_error
{
public:
    CommandFailure(const QString &message, int exitCode)
        : std::runtime_error(message.toStdString())
        , m_exitCode(exitCode)
    {
    }

    int exitCode() const { return m_exitCode; }

private:
    int m_exitCode;
};

// The exit code of a command ended by `signal`.
inline int exitCodeOfSignal(int signal)
{
    return 128 + signal;
}

} // namespace ledgra
