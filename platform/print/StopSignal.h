#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace print {

// How another thread cuts short the requests the worker has under way: at once (stop), or,
// once the program is quitting, any request that has waited for an answer longer than a
// short grace (quit), so that a run still goes on while the scheduler answers.
class StopSignal final
{
public:
    using Clock = std::chrono::steady_clock;

    explicit StopSignal(std::chrono::milliseconds grace);

    void quit();
    void stop();
    bool stopped() const;
    // When every request has been given up, once quitting; nothing before quit().
    std::optional<Clock::time_point> allGivenUpBy() const;
    // Whether a request under way since `requestStart` is to be given up now.
    bool cutsShort(Clock::time_point requestStart, Clock::time_point now) const;

private:
    std::chrono::milliseconds m_grace;
    std::atomic<Clock::rep> m_quitAt{0}; // 0 until quit()
    std::atomic<bool> m_stopped{false};
};

} // namespace print
