#pragma once

#include "base/UniqueFd.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace print {

// How the thread that owns a print run cuts short the requests its print thread has under way.
// A stop lets the request under way finish until a limit and then gives it up (Quit, a first
// Ctrl+C); abandon() gives everything up at once (a second one). Whoever waits on the print
// thread is woken by either, never left to find out at its next look: a pause sleeps in
// waitUntil(), and a connection waiting for its peer polls the socket beside stopDescriptor()
// or abandonDescriptor(). libcups' connect reads cancelFlag() itself.
//
// Every member may be called from any thread.
class StopSignal final
{
public:
    using Clock = std::chrono::steady_clock;

    StopSignal();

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

    // What ends a wait early: a stop of either kind, or only abandoning.
    enum class Wake { OnStop, OnAbandon };
    // Sleeps until `until` at the latest; true when it ended (or began) with what `wake` names.
    bool waitUntil(Clock::time_point until, Wake wake) const;
    // Readable from the first stop on, and from abandon() on: to poll beside a socket. Never
    // read, so they stay readable.
    int stopDescriptor() const { return m_stopped.get(); }
    int abandonDescriptor() const { return m_abandonedFd.get(); }

private:
    bool woken(Wake wake) const { return wake == Wake::OnStop ? stopRequested() : abandoned(); }
    // Tells every waiter that the signal changed.
    void notify(const base::UniqueFd &descriptor);

    static constexpr Clock::rep kNoLimit = 0;
    std::atomic<Clock::rep> m_limit{kNoLimit};
    std::atomic<bool> m_abandoned{false};
    // Read by libcups as a plain int while it connects; written once, atomically, from 0 to 1.
    int m_cancel = 0;

    // Guards nothing but the hand-over between a change and waitUntil()'s look at it, so that
    // no wake-up falls between the look and the sleep.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    base::UniqueFd m_stopped;
    base::UniqueFd m_abandonedFd;
};

} // namespace print
