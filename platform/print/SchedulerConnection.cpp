#include "SchedulerConnection.h"

#include "CupsLibrary.h"
#include "PrintError.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace print {
namespace {

// How often libcups asks whether to go on while the scheduler is silent: often enough that a
// stop is seen at once, rarely enough to cost nothing.
constexpr double kPollSeconds = 0.05;

} // namespace

SchedulerConnection::SchedulerConnection(const CupsLibrary &cups, std::chrono::milliseconds deadline,
                                         StopSignal &stop)
    : m_cups(cups)
    , m_deadline(deadline)
    , m_stop(stop)
{
    // libcups polls the cancel flag while it connects, so that an abandoned run is not held up
    // by a server that does not take the connection.
    m_http = m_cups.httpConnect2(m_cups.cupsServer(), m_cups.ippPort(), nullptr, AF_UNSPEC,
                                 m_cups.cupsEncryption(), 1, int(m_deadline.count()), m_stop.cancelFlag());
    if (!m_http)
        throw PrintError(m_stop.abandoned() ? kPrintingStopped : kCannotReach, PrintError::Cause::NoAnswer);
    m_cups.httpSetTimeout(m_http, kPollSeconds, &SchedulerConnection::stillWaiting, this);
}

SchedulerConnection::~SchedulerConnection()
{
    m_cups.httpClose(m_http);
}

void SchedulerConnection::beginRequest(Clock::time_point limit, Stop stop, int requests)
{
    m_limit = limit;
    m_stopRule = stop;
    m_sending = false;
    m_start = Clock::now();
    m_requestsInCall = requests;
    m_due = std::min(m_start + m_deadline * requests, m_limit);
    m_cut = Cut::None;
}

void SchedulerConnection::beginSending()
{
    m_sending = true;
}

void SchedulerConnection::beginWaiting()
{
    m_sending = false;
    restartDeadline();
}

void SchedulerConnection::restartDeadline()
{
    m_due = std::min(Clock::now() + m_deadline, m_limit);
}

SchedulerConnection::Cut SchedulerConnection::cut()
{
    return check(Clock::now());
}

SchedulerConnection::Cut SchedulerConnection::check(Clock::time_point now)
{
    // A call that goes on after one of its requests was given up (cupsGetDests2 does) is given
    // up as a whole.
    if (m_cut != Cut::None)
        return m_cut;
    if (m_stopRule == Stop::AtLimit ? m_stop.cutsShort(now) : m_stop.abandoned()) {
        m_cut = Cut::Stopped;
    } else if (m_sending) {
        // An upload is given up only when the scheduler takes nothing for a whole deadline.
        if (silence() >= m_deadline || now >= m_limit)
            m_cut = Cut::Deadline;
    } else if (now >= m_due || (m_requestsInCall > 1 && now - m_start >= m_deadline && silence() >= m_deadline)) {
        m_cut = Cut::Deadline;
    }
    return m_cut;
}

std::chrono::seconds SchedulerConnection::silence() const
{
    // libcups' time of the connection's last activity, in whole seconds.
    return std::chrono::seconds(std::time(nullptr) - m_cups.httpGetActivity(m_http));
}

bool SchedulerConnection::closedByScheduler() const
{
    // The descriptor libcups uses now, asked only whether the other end has hung up.
    const int descriptor = m_cups.httpGetFd(m_http);
    if (descriptor < 0)
        return true;
    char byte = 0;
    const ssize_t got = ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

int SchedulerConnection::stillWaiting(_http_s *, void *connection)
{
    return static_cast<SchedulerConnection *>(connection)->check(Clock::now()) == Cut::None ? 1 : 0;
}

} // namespace print
