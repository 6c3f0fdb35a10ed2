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
                                         const StopSignal &stop)
    : m_cups(cups)
    , m_deadline(deadline)
    , m_stop(stop)
{
    int cancel = m_stop.stopped() ? 1 : 0;
    m_http = m_cups.httpConnect2(m_cups.cupsServer(), m_cups.ippPort(), nullptr, AF_UNSPEC,
                                 m_cups.cupsEncryption(), 1, int(m_deadline.count()), &cancel);
    if (!m_http)
        throw PrintError("The print spooler cannot be reached");
    m_cups.httpSetTimeout(m_http, kPollSeconds, &SchedulerConnection::stillWaiting, this);
}

SchedulerConnection::~SchedulerConnection()
{
    m_cups.httpClose(m_http);
}

void SchedulerConnection::beginRequest()
{
    m_requestStart = StopSignal::Clock::now();
    m_cut = Cut::None;
    ++m_requests;
}

void SchedulerConnection::restartDeadline()
{
    m_requestStart = StopSignal::Clock::now();
    m_quietSince = std::time(nullptr);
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

int SchedulerConnection::stillWaiting(_http_s *http, void *connection)
{
    auto *self = static_cast<SchedulerConnection *>(connection);
    // A call that goes on after one of its requests was given up (cupsGetDests2 does) is given
    // up as a whole.
    if (self->m_cut != Cut::None)
        return 0;
    const auto now = StopSignal::Clock::now();
    if (self->m_stop.cutsShort(self->m_requestStart, now)) {
        self->m_cut = Cut::Stopped;
        return 0;
    }
    // Some libcups calls make more than one request (cupsGetDests2 asks for the printers and
    // then the default one): what counts is the time without an answer, libcups' own time of
    // the connection's last activity, in whole seconds.
    const auto lastActivity = std::max<long long>(self->m_cups.httpGetActivity(http), self->m_quietSince);
    const auto silent = std::chrono::seconds(std::time(nullptr) - lastActivity);
    if (now - self->m_requestStart >= self->m_deadline && silent >= self->m_deadline) {
        self->m_cut = Cut::Deadline;
        return 0;
    }
    return 1;
}

} // namespace print
