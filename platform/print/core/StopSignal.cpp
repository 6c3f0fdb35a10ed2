#include "print/core/StopSignal.h"

#include <algorithm>

namespace print {

void StopSignal::stopBy(Clock::time_point limit)
{
    // Never 0 itself, which means "no stop"; an earlier limit is kept.
    const Clock::rep wanted = std::max<Clock::rep>(1, limit.time_since_epoch().count());
    Clock::rep current = m_limit;
    while ((current == kNoLimit || wanted < current) && !m_limit.compare_exchange_weak(current, wanted)) {
    }
}

void StopSignal::abandon()
{
    m_abandoned = true;
    __atomic_store_n(&m_cancel, 1, __ATOMIC_RELEASE);
    stopBy(Clock::now());
}

bool StopSignal::stopRequested() const
{
    return m_limit != kNoLimit;
}

bool StopSignal::abandoned() const
{
    return m_abandoned;
}

StopSignal::Clock::time_point StopSignal::limit() const
{
    const Clock::rep limit = m_limit;
    return limit == kNoLimit ? Clock::time_point::max() : Clock::time_point(Clock::duration(limit));
}

bool StopSignal::cutsShort(Clock::time_point now) const
{
    return m_abandoned || now >= limit();
}

} // namespace print
