#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _http_s;

namespace print {

class CupsLibrary;

using JobOptions = std::vector<std::pair<QByteArray, QByteArray>>;

// Talks to the CUPS scheduler named by the usual client settings (CUPS_SERVER, client.conf) over
// a connection of its own. Every call may block until the scheduler answers, so it is meant to
// run off the user-interface thread, from one thread at a time; the scheduler gets a bounded
// time to answer each request, so no call blocks for ever. libcups is loaded at the first call.
//
// Any failure drops the connection, so the next call starts afresh, as soon as the scheduler
// answers again.
class CupsSpooler final
{
public:
    CupsSpooler();
    ~CupsSpooler();
    CupsSpooler(const CupsSpooler &) = delete;
    CupsSpooler &operator=(const CupsSpooler &) = delete;

    // Makes sure the scheduler is there and answers: print::PrintError "There is no printer
    // installed" when there is no scheduler or it has no printer, "The print spooler does not
    // answer" when it keeps silent.
    void checkScheduler();

    // Submits `pdf` as a job of one document, with an empty job and document name, to the queue
    // `destination` ("queue" or "queue/instance"), and returns the job id. A job the scheduler
    // does not accept throws print::PrintError with the scheduler's reason; a job that fails
    // after it was created is cancelled.
    int submit(const QByteArray &destination, const JobOptions &options, QByteArrayView pdf);

    // The resolution the queue prints at when the job names none, from its user defaults
    // (lpoptions "Resolution" or "printer-resolution") or else the scheduler's
    // printer-resolution-default; nothing when neither names one. `option` receives the user
    // default that was used, to be passed on with the job.
    std::optional<int> defaultResolution(const QByteArray &destination,
                                         std::optional<std::pair<QByteArray, QByteArray>> *option);

    // Cuts short the call under way, from any thread: its connection is shut down, so the call
    // fails at once instead of waiting for the scheduler.
    void interrupt();

private:
    const CupsLibrary &cups();
    _http_s *connection();
    [[noreturn]] void fail(const std::string &reason);
    std::string lastError() const;
    bool timedOut() const;

    struct HttpClose
    {
        const CupsLibrary *cups;
        void operator()(_http_s *http) const;
    };
    void closeConnection();

    std::unique_ptr<CupsLibrary> m_cups;
    std::unique_ptr<_http_s, HttpClose> m_http;
    std::mutex m_socketMutex; // guards m_socket, which interrupt() reads on another thread
    int m_socket = -1;        // the connection's socket, while it is open
};

} // namespace print
