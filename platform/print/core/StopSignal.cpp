#include "print/core/StopSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace print {

StopSignal::StopSignal()
    : m_stopped(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_abandonedFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

void StopSignal::stopBy(Clock::time_point limit)
{
    // Never 0 itself, which means "no stop"; an earlier limit is kept.
    const Clock::rep wanted = std::max<Clock::rep>(1, limit.time_since_epoch().count());
    Clock::rep current = m_limit;
    while ((current == kNoLimit || wanted < current) && !m_limit.compare_exchange_weak(current, wanted)) {
    }
    notify(m_stopped);
}

void StopSignal::abandon()
{
    m_abandoned = true;
    __atomic_store_n(&m_cancel, 1, __ATOMIC_RELEASE);
    notify(m_abandonedFd);
    stopBy(Clock::now());
}

void StopSignal::notify(const base::UniqueFd &descriptor)
{
    {
        // Taken once the change is made: a waiter has either seen it already, or is asleep
        // and hears the call below.
        const std::lock_guard lock(m_mutex);
    }
    m_changed.notify_all();
    const std::uint64_t one = 1;
    if (descriptor.valid()) {
        // Cannot fail but at a count near 2^64: one more write changes nothing then.
        [[maybe_unused]] const ssize_t written = ::write(descriptor.get(), &one, sizeof one);
    }
}

bool StopSignal::waitUntil(Clock::time_point until, Wake wake) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_until(lock, until, [this, wake] { return woken(wake); });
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
