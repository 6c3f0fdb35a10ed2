#pragma once

#include "StopSignal.h"

#include <chrono>

struct _http_s;

namespace print {

class CupsLibrary;

// A connection of the program's own to the CUPS scheduler named by the usual client settings
// (CUPS_SERVER, client.conf), opened with httpConnect2 and used from one thread only. Every
// request made on it has a deadline: while libcups waits for the scheduler it asks this
// connection, many times a second, whether to go on, and the answer is no once the request is
// due or the stop signal cuts it short. The cut goes through libcups' own connection object,
// whatever socket it has reconnected on meanwhile.
//
// A request's answer is due its deadline after the request began, however the scheduler
// trickles it. A body sent with the request (a sheet) counts as sending, not waiting: while it
// goes out only a scheduler that takes nothing for a whole deadline is given up, and the answer
// is due a deadline after the last byte went.
class SchedulerConnection final
{
public:
    using Clock = StopSignal::Clock;
    enum class Cut { None, Deadline, Stopped };

    // Throws print::PrintError when the scheduler cannot be reached.
    SchedulerConnection(const CupsLibrary &cups, std::chrono::milliseconds deadline, StopSignal &stop);
    ~SchedulerConnection();
    SchedulerConnection(const SchedulerConnection &) = delete;
    SchedulerConnection &operator=(const SchedulerConnection &) = delete;

    _http_s *http() const { return m_http; }

    // How a stop cuts the next request: at the stop's limit, or (a run's cleanup, which has a
    // limit of its own) only when the run is abandoned.
    enum class Stop { AtLimit, OnlyWhenAbandoned };
    // Starts the next request; its answer is due a deadline from now, and never after `limit`.
    // A call of libcups' that makes several requests in a row (the printer list, then the
    // default printer) is given up once the scheduler has been silent for a deadline, and at
    // the latest after a deadline for each request, however it trickles.
    void beginRequest(Clock::time_point limit = Clock::time_point::max(), Stop stop = Stop::AtLimit,
                      int requests = 1);
    // The request's body goes out from now on.
    void beginSending();
    // The body is out; the answer is due a deadline from now.
    void beginWaiting();
    // The user has answered a login prompt: the wait for the scheduler begins again now.
    void restartDeadline();
    // Whether, and why, the request under way was given up. Also gives it up when it is due,
    // for read loops of our own whose bytes keep coming.
    Cut cut();
    Cut lastCut() const { return m_cut; }
    // Whether the scheduler has closed the connection since its last answer, as it does with
    // one left idle: a request sent on it now would be lost on the way, or not.
    bool closedByScheduler() const;

private:
    static int stillWaiting(_http_s *http, void *connection);
    Cut check(Clock::time_point now);
    std::chrono::seconds silence() const;

    const CupsLibrary &m_cups;
    std::chrono::milliseconds m_deadline;
    StopSignal &m_stop;
    _http_s *m_http = nullptr;
    Clock::time_point m_start;
    Clock::time_point m_due;
    int m_requestsInCall = 1;
    Clock::time_point m_limit = Clock::time_point::max();
    Stop m_stopRule = Stop::AtLimit;
    bool m_sending = false;
    Cut m_cut = Cut::None;
};

} // namespace print
