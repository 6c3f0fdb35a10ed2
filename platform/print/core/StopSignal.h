#pragma once

#include <atomic>
#include <chrono>

namespace print {

// How the thread that owns a print run cuts short the requests its print thread has under way.
// A stop lets the request under way finish until a limit and then gives it up (Quit, a first
// Ctrl+C); abandon() gives everything up at once (a second one). The connection's own wait asks
// cutsShort() many times a second; libcups' connect reads cancelFlag() itself.
class StopSignal final
{
public:
    using Clock = std::chrono::steady_clock;

    // From now on no new work begins; what is under way is given up at `limit`.
    void stopBy(Clock::time_point limit);
    void abandon();

    // Whether a stop of either kind has been asked for.
    bool stopRequested() const;
    bool abandoned() const;
    // Whether a request is to be given up now.
    bool cutsShort(Clock::time_point now) const;
    // The limit of a stop, if one has been asked for.
    Clock::time_point limit() const;
    // Set once everything is to be given up at once: libcups' connect polls it.
    int *cancelFlag() { return &m_cancel; }

private:
    static constexpr Clock::rep kNoLimit = 0;
    std::atomic<Clock::rep> m_limit{kNoLimit};
    std::atomic<bool> m_abandoned{false};
    // Read by libcups as a plain int while it connects; written once, atomically, from 0 to 1.
    int m_cancel = 0;
};

} // namespace print
