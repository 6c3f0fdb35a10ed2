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
// run off the user-interface thread, from one thread at a time, while the waiting thread bounds
// the wait with giveUp(). libcups is loaded at the first call.
//
// Any failure drops the connection, so the next call starts afresh, as soon as the scheduler
// answers again.
class CupsSpooler final
{
public:
    // How long a call may wait for the scheduler before the waiting thread gives it up. A
    // scheduler at work answers within milliseconds.
    static constexpr int kAnswerTimeoutMs = 10000;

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
    // The same for a call that has waited too long: it fails as one the scheduler left
    // unanswered. Does nothing once the call has returned.
    void giveUp();

private:
    // Marks a call as under way, so that a late giveUp() cannot cut the next one short.
    class Call;
    const CupsLibrary &cups();
    _http_s *connection();
    [[noreturn]] void fail(const std::string &reason);
    std::string lastError() const;
    bool timedOut();

    struct HttpClose
    {
        const CupsLibrary *cups;
        void operator()(_http_s *http) const;
    };
    void closeConnection();

    std::unique_ptr<CupsLibrary> m_cups;
    std::unique_ptr<_http_s, HttpClose> m_http;
    std::mutex m_socketMutex; // guards the three below, which other threads use
    int m_socket = -1;        // the connection's socket, while it is open
    bool m_calling = false;   // a call is under way
    bool m_gaveUp = false;    // the call under way was given up
};

} // namespace print
