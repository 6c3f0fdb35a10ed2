#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <thread>

namespace print::testing {

// A stand-in in front of a real scheduler: a Unix socket at `path` whose clients are passed on,
// each over a connection of its own, to the scheduler's socket `upstream`. It counts the HTTP
// requests of all its clients together. The first `answered` of them go through (each held back
// for `delay` first); from the next one on it falls silent: that request and everything after
// it, on any connection, is kept back and never answered, until revive() lets them through.
// Connections the scheduler closes are closed on the client's side too. With no scheduler
// behind it (an empty `upstream`), it is a scheduler that has hung: it takes connections and
// never answers. Answers to requests posted to a path that begins with `slowPath` (a job, its
// document) come in two parts, as from a scheduler under load: the header at once, the body
// `bodyDelay` later.
//
// More ways to misbehave: with `trickle`, every answer from request `trickleFrom` on comes a
// byte at a time, `trickle` apart;
// request number `hangUpAt` (from 1) gets half its answer and then the connection is closed;
// request number `refuseAt` is answered by the stand-in itself with the HTTP status `refusal`,
// never reaching the scheduler, and the connection is closed once the client hangs up (what it
// still sends is dropped). With `deliverLate`, requests kept
// back from a client that has hung up still reach the scheduler when it is revived, as a
// stopped scheduler reads them when it runs again.
class StandInScheduler final
{
public:
    struct Behaviour
    {
        int answered = INT_MAX;
        std::chrono::milliseconds delay{0};
        std::chrono::milliseconds bodyDelay{0};
        QByteArray slowPath = "/printers/";
        std::chrono::milliseconds trickle{0};
        int trickleFrom = 1; // the first request whose answer trickles
        int hangUpAt = 0;
        int refuseAt = 0;
        int refusal = 0;
        bool deliverLate = false;
    };

    StandInScheduler(const QByteArray &path, const QByteArray &upstream, Behaviour behaviour);
    ~StandInScheduler();
    StandInScheduler(const StandInScheduler &) = delete;
    StandInScheduler &operator=(const StandInScheduler &) = delete;

    bool listening() const { return m_listener >= 0; }
    // Requests seen so far, those kept back included; and those of them seen to their end.
    int requests() const { return m_requests; }
    int wholeRequests() const { return m_wholeRequests; }
    // Clients that hung up while a request of theirs was kept back, as a program does when it
    // gives up waiting for the answer.
    int hangUpsWhileKeptBack() const { return m_hangUpsWhileKeptBack; }
    // Connections the scheduler behind closed (after its time-out for idle clients, say).
    int closedByTheScheduler() const { return m_closedByTheScheduler; }
    // Clients connected now: a program's worker that has gone holds none.
    int clientsConnected() const { return m_clientsConnected; }
    // The first line of each request seen ("POST /printers/q HTTP/1.1"), for a test's messages.
    QByteArrayList requestLines() const;
    // From now on every request goes through, those kept back first.
    void revive();
    // From now on no request is answered.
    void fallSilent() { m_behaviour.answered = m_requests.load(); }

private:
    struct Connection;
    void serve();
    void wake();

    QByteArray m_path;
    QByteArray m_upstream;
    struct
    {
        std::atomic<int> answered;
        std::chrono::milliseconds delay;
        std::chrono::milliseconds bodyDelay;
        QByteArray slowPath;
        std::chrono::milliseconds trickle;
        int trickleFrom;
        int hangUpAt;
        int refuseAt;
        int refusal;
        bool deliverLate;
    } m_behaviour;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_wholeRequests{0};
    std::atomic<int> m_hangUpsWhileKeptBack{0};
    std::atomic<int> m_closedByTheScheduler{0};
    std::atomic<int> m_clientsConnected{0};
    mutable std::mutex m_linesMutex;
    QByteArrayList m_lines;
    std::atomic<bool> m_revived{false};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace print::testing
