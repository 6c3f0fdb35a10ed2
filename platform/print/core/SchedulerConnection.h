#pragma once

#include "print/core/StopSignal.h"

#include <QByteArray>

#include <chrono>

struct _http_s;

namespace print {

class CupsLibrary;

// Where a connection goes: the CUPS scheduler the usual client settings name (CUPS_SERVER,
// client.conf), or a printer found on the network, asked directly.
struct Peer
{
    QByteArray host; // a name, an address, or a local socket's path
    int port = 0;
    int encryption = 0; // an http_encryption_t

    // The scheduler of the client settings, with their encryption.
    static Peer scheduler(const CupsLibrary &cups);
    // As messages name it: a local socket by its path, else "host:port".
    QByteArray name() const;
};

// A connection of the program's own to a peer, opened with httpConnect2 and used from one thread
// only. Every request made on it has a deadline, and the answer is given up once the request is
// due or the stop signal cuts it short. The wait for an answer is the connection's own
// (awaitAnswer(): the socket polled beside the stop signal's descriptors, so a stop is heard at
// once); while libcups waits on its own (a body going out, the rest of an answer under way) it
// asks this connection, many times a second, whether to go on. The cut goes through libcups' own
// connection object, whatever socket it has reconnected on meanwhile.
//
// A request's answer is due its deadline after the request began, however the peer trickles
// it. A body sent with the request (a sheet) counts as sending, not waiting: while it goes out
// only a peer that takes nothing for a whole deadline is given up, and the answer is due a
// deadline after the last byte went.
class SchedulerConnection final
{
public:
    using Clock = StopSignal::Clock;
    enum class Cut { None, Deadline, Stopped };

    // Throws print::PrintFailure when the peer cannot be reached within the deadline.
    SchedulerConnection(const CupsLibrary &cups, std::chrono::milliseconds deadline, StopSignal &stop, Peer peer);
    ~SchedulerConnection();
    SchedulerConnection(const SchedulerConnection &) = delete;
    SchedulerConnection &operator=(const SchedulerConnection &) = delete;

    _http_s *http() const { return m_http; }
    const Peer &peer() const { return m_peer; }

    // How a stop cuts the next request: at once (a question, whose answer is of no use after
    // a stop), at the stop's limit, or (a run's cleanup, which has a limit of its own) only when
    // the run is abandoned.
    enum class Stop { AtOnce, AtLimit, OnlyWhenAbandoned };
    // Starts the next request, begun at `begun` (a request sent again keeps its first start):
    // its answer is due a deadline from then, and never after `limit`.
    void beginRequest(Clock::time_point begun, Clock::time_point limit = Clock::time_point::max(),
                      Stop stop = Stop::AtLimit);
    // The request's body goes out from now on.
    void beginSending();
    // The body is out; the answer is due a deadline from now.
    void beginWaiting();
    // The user has answered a login prompt: the wait for the peer begins again now.
    void restartDeadline();
    // Whether, and why, the request under way was given up. Also gives it up when it is due,
    // for read loops of our own whose bytes keep coming.
    Cut cut();
    // Waits until the peer has something to read, or the request under way is given up (then
    // returned as cut() would).
    Cut awaitAnswer();
    Cut lastCut() const { return m_cut; }
    // Time left until the request under way is due (none once it is).
    std::chrono::milliseconds remaining() const;
    // Whether the peer has closed the connection since its last answer, as it does with one
    // left idle: a request sent on it now would be lost on the way, or not.
    bool closedByPeer() const;
    // Opens the connection again, within what is left of the request's time; false when that
    // fails.
    bool reconnect();

private:
    static int stillWaiting(_http_s *http, void *connection);
    Cut check(Clock::time_point now);
    std::chrono::seconds silence() const;

    const CupsLibrary &m_cups;
    std::chrono::milliseconds m_deadline;
    StopSignal &m_stop;
    Peer m_peer;
    _http_s *m_http = nullptr;
    Clock::time_point m_due;
    Clock::time_point m_limit = Clock::time_point::max();
    Stop m_stopRule = Stop::AtLimit;
    bool m_sending = false;
    Cut m_cut = Cut::None;
};

} // namespace print
