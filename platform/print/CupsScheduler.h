#pragma once

#include "NetworkPrinter.h"
#include "PrinterDetails.h"
#include "StopSignal.h"

#include <QByteArrayView>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

struct _http_s;
struct _ipp_s;

namespace print {

class CupsLibrary;
class LoginPrompt;
class SchedulerConnection;
class SchedulerLogin;

// Every request the printer program makes to the CUPS scheduler, on connections of its own
// (see SchedulerConnection), each with its own deadline. Meant for the print worker's thread
// only: every call may wait for the scheduler up to its deadline. libcups is loaded at the
// first call.
//
// Failures are thrown as print::PrintError in plain words: the scheduler cannot be reached,
// does not answer, closed the connection, or answered with a refusal. A connection that failed
// is dropped, so the next call starts afresh; one the scheduler closed while it was idle (as
// it does after its time-out) is opened again without a word. No request that may have made
// the scheduler act (a job, a sheet) is ever sent twice.
class CupsScheduler final
{
public:
    CupsScheduler(std::chrono::milliseconds deadline, const StopSignal &stop);
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler &) = delete;
    CupsScheduler &operator=(const CupsScheduler &) = delete;

    // The printers and their instances, with the user's saved options. Empty only when the
    // scheduler answered and has none. Printers libcups finds on the network without a queue
    // are among them: asked about or printed to, each first gets a temporary queue of the
    // scheduler's (see NetworkPrinter), or fails naming it.
    std::vector<Destination> destinations();
    // What the printer of `destination` ("queue" or "queue/instance") offers.
    PrinterDetails details(const QByteArray &destination);
    // A job with an empty name on the queue of `destination`; returns its id.
    int createJob(const QByteArray &destination, const JobOptions &options);
    // The job's one and last document.
    void sendDocument(const QByteArray &destination, int job, QByteArrayView pdf);
    void cancelJob(const QByteArray &destination, int job);

    // Who is asked when the print server wants a login (see SchedulerLogin); called on the
    // print thread. nullptr (the default): nobody, and such a request fails saying so.
    void setLoginPrompt(LoginPrompt *prompt);

private:
    struct TransportFailure
    {
    };
    // The scheduler refused a request for want of a login (HTTP 401), and did nothing.
    struct Unauthorized
    {
    };
    // Whether a request may be sent again after its connection failed before the answer came.
    // Asking may; creating a job or sending its document may not: the scheduler may have acted
    // on it, and a second one would leave an empty job behind or print a sheet twice.
    enum class Resend { Allowed, Never };
    template <typename Request>
    auto request(Resend resend, Request request);
    // How a request's body ends: with its length given up front, or with an empty chunk.
    enum class Body { Sized, Chunked };
    // Sends `ask` (and frees it) and returns the answer, to be freed by the caller.
    _ipp_s *exchange(_http_s *http, _ipp_s *ask, const char *resource);
    _ipp_s *answer(_http_s *http, Body body);
    // The answer `send` reads, sent again with a login for as long as the scheduler asks for one.
    template <typename Send>
    _ipp_s *withLogin(_http_s *http, const char *resource, Send send);
    void setUpNetworkPrinter(const QByteArray &destination);
    [[noreturn]] void notTaken(int httpStatus) const;
    [[noreturn]] void refusedIn(_ipp_s *answer, const QByteArray &prefix) const;
    const CupsLibrary &cups();
    [[noreturn]] void failed() const;
    QByteArray lastError() const;

    std::chrono::milliseconds m_deadline;
    const StopSignal &m_stop;
    std::unique_ptr<CupsLibrary> m_cups;
    std::unique_ptr<SchedulerLogin> m_login;
    std::map<QByteArray, NetworkPrinter> m_networkPrinters; // listed, with no queue set up yet
    std::unique_ptr<SchedulerConnection> m_connection; // after the library, so it goes first
};

} // namespace print
