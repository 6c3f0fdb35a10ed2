#include "print/core/SchedulerConnection.h"

#include "print/core/CupsLibrary.h"
#include "print/core/PrintError.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace print {
namespace {

// How often libcups asks whether to go on while it waits on its own (a body going out, the rest
// of an answer under way): often enough that a stop is seen at once, rarely enough to cost
// nothing.
constexpr double kPollSeconds = 0.05;

} // namespace

Peer Peer::scheduler(const CupsLibrary &cups)
{
    return {cups.cupsServer(), cups.ippPort(), int(cups.cupsEncryption())};
}

QByteArray Peer::name() const
{
    if (host.startsWith('/'))
        return host;
    return (host.contains(':') ? '[' + host + ']' : host) + ':' + QByteArray::number(port);
}

SchedulerConnection::SchedulerConnection(const CupsLibrary &cups, std::chrono::milliseconds deadline,
                                         StopSignal &stop, Peer peer)
    : m_cups(cups)
    , m_deadline(deadline)
    , m_stop(stop)
    , m_peer(std::move(peer))
{
    // libcups polls the cancel flag while it connects, so that an abandoned run is not held up
    // by a peer that does not take the connection.
    m_http = m_cups.httpConnect2(m_peer.host.constData(), m_peer.port, nullptr, AF_UNSPEC,
                                 http_encryption_t(m_peer.encryption), 1, int(m_deadline.count()),
                                 m_stop.cancelFlag());
    if (!m_http) {
        if (m_stop.abandoned())
            throw PrintFailure(PrintError::Stopped, kPrintingStopped);
        throw PrintFailure(PrintError::CannotReach, cannotReach(m_peer.name().toStdString(), m_peer.host.startsWith('/')));
    }
    m_cups.httpSetTimeout(m_http, kPollSeconds, &SchedulerConnection::stillWaiting, this);
}

SchedulerConnection::~SchedulerConnection()
{
    m_cups.httpClose(m_http);
}

void SchedulerConnection::beginRequest(Clock::time_point begun, Clock::time_point limit, Stop stop)
{
    m_limit = limit;
    m_stopRule = stop;
    m_sending = false;
    m_due = std::min(begun + m_deadline, m_limit);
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

SchedulerConnection::Cut SchedulerConnection::awaitAnswer()
{
    while (check(Clock::now()) == Cut::None) {
        // What libcups has read already (or its TLS layer holds) is there without a wait.
        if (m_cups.httpGetReady(m_http) > 0)
            return Cut::None;
        pollfd watched[] = {{m_cups.httpGetFd(m_http), POLLIN, 0}, {-1, POLLIN, 0}};
        // Woken by what would cut the request: any stop, or (once a stop waits for its limit,
        // or in a cleanup) only abandoning; the limit itself bounds the wait.
        Clock::time_point until = m_sending ? Clock::now() + m_deadline : m_due;
        if (m_stopRule == Stop::AtOnce || (m_stopRule == Stop::AtLimit && !m_stop.stopRequested())) {
            watched[1].fd = m_stop.stopDescriptor();
        } else {
            watched[1].fd = m_stop.abandonDescriptor();
            if (m_stopRule == Stop::AtLimit)
                until = std::min(until, m_stop.limit());
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        const int got = ::poll(watched, 2, int(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60000)));
        if (watched[0].fd < 0 || (got > 0 && watched[0].revents != 0))
            return check(Clock::now());
    }
    return m_cut;
}

std::chrono::milliseconds SchedulerConnection::remaining() const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_due - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

SchedulerConnection::Cut SchedulerConnection::check(Clock::time_point now)
{
    // A call that goes on after one of its waits was given up is given up as a whole.
    if (m_cut != Cut::None)
        return m_cut;
    const bool stopped = m_stopRule == Stop::AtOnce    ? m_stop.stopRequested()
                         : m_stopRule == Stop::AtLimit ? m_stop.cutsShort(now)
                                                       : m_stop.abandoned();
    if (stopped) {
        m_cut = Cut::Stopped;
    } else if (m_sending) {
        // An upload is given up only when the peer takes nothing for a whole deadline.
        if (silence() >= m_deadline || now >= m_limit)
            m_cut = Cut::Deadline;
    } else if (now >= m_due) {
        m_cut = Cut::Deadline;
    }
    return m_cut;
}

std::chrono::seconds SchedulerConnection::silence() const
{
    // libcups' time of the connection's last activity, in whole seconds.
    return std::chrono::seconds(std::time(nullptr) - m_cups.httpGetActivity(m_http));
}

bool SchedulerConnection::closedByPeer() const
{
    // The descriptor libcups uses now, asked only whether the other end has hung up.
    const int descriptor = m_cups.httpGetFd(m_http);
    if (descriptor < 0)
        return true;
    char byte = 0;
    const ssize_t got = ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

bool SchedulerConnection::reconnect()
{
    const auto left = remaining();
    if (left.count() == 0 || cut() != Cut::None)
        return false;
    const bool reconnected = m_cups.httpReconnect2(m_http, int(left.count()), m_stop.cancelFlag()) == 0;
    // What the last answer said (such as "Connection: close") is not about the new connection.
    m_cups.httpClearFields(m_http);
    return reconnected;
}

int SchedulerConnection::stillWaiting(_http_s *, void *connection)
{
    return static_cast<SchedulerConnection *>(connection)->check(Clock::now()) == Cut::None ? 1 : 0;
}

} // namespace print
