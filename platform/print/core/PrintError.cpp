/*
 * Sorts failure codes by whether an answer came, and builds the exception that carries a failure
 * with its text and its effect at the scheduler.
 */
#include "print/core/PrintError.h"

#include <utility>

namespace print {

bool answerMissing(PrintError code)
{
    switch (code) {
    case PrintError::CannotReach:
    case PrintError::NotAnswering:
    case PrintError::ConnectionClosed:
    case PrintError::Unreadable:
    case PrintError::NotAvailable:
    case PrintError::Stopped:
        return true;
    // A code not listed above counts as an answer, so the run's cleanup gives up on it instead of
    // trying again.
    default:
        return false;
    }
}

std::string cannotReach(const std::string &server, bool local)
{
    if (local)
        return "The print spooler at " + server + " cannot be reached; check that the print service is running";
    return "The print server " + server
           + " cannot be reached; check that it is running, and the server named in client.conf or CUPS_SERVER";
}

PrintFailure::PrintFailure(PrintError code, const std::string &text, Effect effect)
    : PrintFailure(Failure{code, QString::fromStdString(text)}, effect)
{
}

// The UTF-8 copy is made once, from the member set before it, so the pointer what() returns stays
// valid as long as the exception does.
PrintFailure::PrintFailure(Failure failure, Effect effect)
    : m_failure(std::move(failure))
    , m_effect(effect)
    , m_what(m_failure.text.toStdString())
{
}

} // namespace print
