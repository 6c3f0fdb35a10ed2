#pragma once

#include "StopSignal.h"

#include <chrono>

struct _http_s;

namespace print {

class CupsLibrary;

// A connection of the program's own to the CUPS scheduler named by the usual client settings
// (CUPS_SERVER, client.conf), opened with httpConnect2 and used from one thread only. Every
// request made on it has a deadline: while libcups waits for the scheduler it asks this
// connection, many times a second, whether to go on, and the answer is no once the request
// has gone its deadline without an answer or the stop signal cuts it short. The cut goes through libcups' own
// connection object, whatever socket it has reconnected on meanwhile.
class SchedulerConnection final
{
public:
    enum class Cut { None, Deadline, Stopped };

    // Throws print::PrintError when the scheduler cannot be reached.
    SchedulerConnection(const CupsLibrary &cups, std::chrono::milliseconds deadline,
                        const StopSignal &stop);
    ~SchedulerConnection();
    SchedulerConnection(const SchedulerConnection &) = delete;
    SchedulerConnection &operator=(const SchedulerConnection &) = delete;

    _http_s *http() const { return m_http; }

    // Starts the deadline of the next request.
    void beginRequest();
    // Starts the deadline of the request under way again: the user has answered a login
    // prompt, and the wait for the scheduler begins now.
    void restartDeadline();
    // Whether, and why, the request under way was given up.
    Cut cut() const { return m_cut; }
    // Whether a request had been made on the connection before the one under way.
    bool reused() const { return m_requests > 1; }
    // Whether the scheduler has closed the connection since its last answer, as it does with
    // one left idle: a request sent on it now would be lost on the way, or not.
    bool closedByScheduler() const;

private:
    static int stillWaiting(_http_s *http, void *connection);

    const CupsLibrary &m_cups;
    std::chrono::milliseconds m_deadline;
    const StopSignal &m_stop;
    _http_s *m_http = nullptr;
    StopSignal::Clock::time_point m_requestStart;
    long long m_quietSince = 0; // libcups' activity time counts from here at the earliest
    Cut m_cut = Cut::None;
    int m_requests = 0;
};

} // namespace print
