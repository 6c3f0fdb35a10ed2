#pragma once

#include "print/tests/UnixSocket.h"

#include <QByteArray>
#include <QByteArrayList>

#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <thread>
#include <vector>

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
// still sends is dropped); with `refuseEvery`, so is every request after it, and
// `refusalHeaders` ("Location: ...\r\n") go with each refusal. With `deliverLate`, requests kept
// back from a client that has hung up still reach the scheduler when it is revived, as a
// stopped scheduler reads them when it runs again.
//
// And ways a request or its answer is lost: request number `loseAt` never reaches the scheduler
// and is never answered, revived or not (what comes after it on its connection neither), while
// other connections go on; the answer to request number `dropAnswerAt` is thrown away as it
// begins to come (the scheduler has carried the request out) and the connection closed. With
// `trickleBodyOnly`, a trickled answer's header comes at once and only its body trickles.
// From request number `withholdFrom` on, the attribute named `withheld` is not asked for (its
// name among the requested attributes is garbled on the way), so that the scheduler answers
// without it. Request number `ippAnswerAt` is answered by the stand-in itself, never reaching
// the scheduler, with an IPP answer of status `ippStatus` and the status message
// `ippStatusMessage` (and the connection closed), as a scheduler that cannot serve now answers.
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
        bool refuseEvery = false;
        QByteArray refusalHeaders{};
        int loseAt = 0;
        int dropAnswerAt = 0;
        bool trickleBodyOnly = false;
        QByteArray withheld{};
        int withholdFrom = 1;
        int ippAnswerAt = 0;
        int ippStatus = 0;
        QByteArray ippStatusMessage{};
    };

    StandInScheduler(const QByteArray &path, const QByteArray &upstream, Behaviour behaviour);
    ~StandInScheduler();
    StandInScheduler(const StandInScheduler &) = delete;
    StandInScheduler &operator=(const StandInScheduler &) = delete;

    bool listening() const { return m_server.listening(); }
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
    // The IPP operation of each request seen, in order (IPP_OP_CREATE_JOB, ...; 0 until its
    // body's first bytes have come, or for a request with none).
    std::vector<int> operations() const;
    // From now on every request goes through, those kept back first.
    void revive();
    // From now on no request is answered.
    void fallSilent() { m_behaviour.answered = m_requests.load(); }

private:
    struct Connection;
    void serve();
    void wake();

    UnixServer m_server;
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
        bool refuseEvery;
        QByteArray refusalHeaders;
        int loseAt;
        int dropAnswerAt;
        bool trickleBodyOnly;
        QByteArray withheld;
        int withholdFrom;
        int ippAnswerAt;
        int ippStatus;
        QByteArray ippStatusMessage;
    } m_behaviour;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_wholeRequests{0};
    std::atomic<int> m_hangUpsWhileKeptBack{0};
    std::atomic<int> m_closedByTheScheduler{0};
    std::atomic<int> m_clientsConnected{0};
    mutable std::mutex m_linesMutex;
    QByteArrayList m_lines;
    std::vector<int> m_operations;
    std::atomic<bool> m_revived{false};
};

} // namespace print::testing
