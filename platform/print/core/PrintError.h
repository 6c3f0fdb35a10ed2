#pragma once

#include <stdexcept>
#include <string>

namespace print {

// Said wherever printing can end this way: by the window, by the command line, by the print run.
inline constexpr const char *kNoPrinterInstalled = "There is no printer installed";
inline constexpr const char *kPrintingStopped = "Printing was stopped";
inline constexpr const char *kNotAnswering =
    "The print spooler does not answer; check that the print service is running, then print again";
inline constexpr const char *kConnectionClosed = "The print spooler closed the connection; print again";
inline constexpr const char *kUnreadableAnswer = "The print spooler gave an answer that cannot be read";

// The scheduler (a local socket's path, or "host:port") cannot be reached.
inline std::string cannotReach(const std::string &server, bool local)
{
    if (local)
        return "The print spooler at " + server + " cannot be reached; check that the print service is running";
    return "The print server " + server
           + " cannot be reached; check that it is running, and the server named in client.conf or CUPS_SERVER";
}

// A failure of the print service; its message is what the user sees.
class PrintError final : public std::runtime_error
{
public:
    // Whether the scheduler answered (and said no, or could not serve), or no answer came: the
    // scheduler cannot be reached, did not answer in time, hung up, or the run was stopped.
    enum class Cause { Answered, NoAnswer };
    // Whether the scheduler may have carried the request out although its answer never came:
    // a job may then exist, or a sheet may have reached it, unknown to the program.
    enum class Outcome { NotCarriedOut, Unknown };

    explicit PrintError(const std::string &message, Cause cause = Cause::Answered,
                        Outcome outcome = Outcome::NotCarriedOut)
        : std::runtime_error(message)
        , m_cause(cause)
        , m_outcome(outcome)
    {
    }

    Cause cause() const { return m_cause; }
    Outcome outcome() const { return m_outcome; }

private:
    Cause m_cause;
    Outcome m_outcome;
};

} // namespace print
