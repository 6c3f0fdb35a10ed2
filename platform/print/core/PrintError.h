#pragma once

#include "base/Result.h"

#include <QString>

#include <exception>
#include <string>

namespace print {

// Why printing failed, for a caller to branch on; the text that goes with each failure says it
// in plain words, as the user sees it.
enum class PrintError {
    // No answer came: the scheduler may answer when asked again.
    CannotReach,      // it (or a printer asked directly) cannot be reached
    NotAnswering,     // its whole answer did not come within the request's time
    ConnectionClosed, // it closed the connection before its answer was whole
    Unreadable,       // what it sent cannot be read as an answer
    NotAvailable,     // it says it cannot serve now, or failed inside
    Stopped,          // the run was stopped (or abandoned) before the answer came
    // The scheduler answered, and said no.
    Refused,          // it refused the request; the text gives its words
    NeedsEncryption,  // it wants an encrypted connection, which could not be made
    Redirected,       // it sends the request to another server, or on and on
    TooLarge,         // it refused a sheet as too large
    NotAccepting,     // the printer does not accept jobs
    NoJobNumber,      // it took a job and gave it no number: the job may be there
    NeedsLogin,       // it refuses to print without a login it accepts
    NoLoginPrompt,    // it wants a login, and nobody can be asked for one
    LoginCancelled,   // it wants a login, and the user cancelled it
    LoginNotAccepted, // it did not accept the logins given
    LoginStopped,     // it wants a login, and the run was stopped while one was asked for
    // The printers, and what they offer.
    NoPrinter,              // no printer is installed
    NoSuchPrinter,          // there is no printer of the name asked for
    NoDefaultPrinter,       // none is named, and the scheduler has no default
    NoUsablePaper,          // the printer offers no paper that can be printed on
    NoUsableResolution,     // nor any resolution that can be printed at
    NetworkPrinterUnusable, // a printer found on the network cannot be set up for printing
    // The program itself.
    NotLoaded,    // libcups cannot be loaded
    CannotLayOut, // the sheet cannot be laid out on the paper
    // The window's print service asked out of place (see PrintService).
    InProgress,  // a document is already open
    NotReady,    // the printer cannot take another sheet now
    NotPrinting, // no document is open
};

using Failure = base::Failure<PrintError, QString>;
template <typename T>
using Result = base::Result<T, PrintError, QString>;

// Whether the scheduler's answer never came (so that it may answer when asked again), rather
// than came and said no.
bool answerMissing(PrintError code);

// The words of the failures that always say the same, wherever printing ends that way: in the
// window, on the command line, in the print run.
inline constexpr const char *kNoPrinterInstalled = "There is no printer installed";
inline constexpr const char *kPrintingStopped = "Printing was stopped";
inline constexpr const char *kNotAnswering =
    "The print spooler does not answer; check that the print service is running, then print again";
inline constexpr const char *kConnectionClosed = "The print spooler closed the connection; print again";
inline constexpr const char *kUnreadableAnswer = "The print spooler gave an answer that cannot be read";
inline constexpr const char *kLoginCancelled = "Printing was cancelled: the print server needs a login";
inline constexpr const char *kInProgress = "Printing in progress";
inline constexpr const char *kNotReady = "The printer is not ready for another sheet";
inline constexpr const char *kNotPrinting = "Printer is not currently printing";

// The scheduler (a local socket's path, or "host:port") cannot be reached.
std::string cannotReach(const std::string &server, bool local);

// A failure thrown where the calls that meet it are deep: a request of the scheduler's (see
// CupsScheduler), a page that cannot be set up (SheetPdf), a call of the window's print service
// out of place (PrintService). Whoever catches it branches on its code.
class PrintFailure final : public std::exception
{
public:
    // What a request that failed may have done at the scheduler: nothing, or, when its answer
    // never came, it is unknown: a job may then exist, or a sheet may have reached it.
    enum class Effect { None, Unknown };

    PrintFailure(PrintError code, const std::string &text, Effect effect = Effect::None);
    explicit PrintFailure(Failure failure, Effect effect = Effect::None);

    const Failure &failure() const { return m_failure; }
    PrintError code() const { return m_failure.code; }
    Effect effect() const { return m_effect; }
    // The text, in UTF-8.
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Failure m_failure;
    Effect m_effect;
    std::string m_what;
};

} // namespace print
