/*
 * Holds the stop flag and the time of the first quit as atomics, so one thread can set them while
 * another polls, without a lock.
 */
#include "StopSignal.h"

#include <algorithm>

namespace print {

StopSignal::StopSignal(std::chrono::milliseconds grace)
    : m_grace(grace)
{
}

void StopSignal::quit()
{
    Clock::rep expected = 0;
    // Never 0 itself, which means "not quitting".
    const Clock::rep now = std::max<Clock::rep>(1, Clock::now().time_since_epoch().count());
    // Only the first quit is recorded: a later one finds a nonzero time and leaves it, so
    // repeating it cannot prolong the grace.
    m_quitAt.compare_exchange_strong(expected, now);
}

void StopSignal::stop()
{
    m_stopped = true;
}

bool StopSignal::stopped() const
{
    return m_stopped;
}

std::optional<StopSignal::Clock::time_point> StopSignal::allGivenUpBy() const
{
    const Clock::rep quitAt = m_quitAt;
    if (quitAt == 0)
        return std::nullopt;
    return Clock::time_point(Clock::duration(quitAt)) + m_grace;
}

bool StopSignal::cutsShort(Clock::time_point requestStart, Clock::time_point now) const
{
    if (m_stopped)
        return true;
    const Clock::rep quitAt = m_quitAt;
    if (quitAt == 0)
        return false;
    // Waiting done before the quit is not counted. With a grace of 500 ms and a quit at 2000, a
    // request begun at 0 is cut at 2500, one begun at 2300 at 2800.
    const Clock::time_point waitingSince =
        std::max(requestStart, Clock::time_point(Clock::duration(quitAt)));
    return now - waitingSince >= m_grace;
}

} // namespace print
