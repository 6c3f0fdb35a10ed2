#include "print/core/StopSignal.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <ostream>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace {

using print::StopSignal;
using Clock = StopSignal::Clock;
using namespace std::chrono_literals;

// Only a bound for a test that fails: a waiter that hears what it waits for returns at once.
constexpr auto kFailureBound = 20s;

// Whether the thread `tid` of this process is asleep (in the kernel, waiting).
bool asleep(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');
    return end != std::string::npos && line.size() > end + 2 && line[end + 2] == 'S';
}

// A waiter on a thread of its own, asleep in waitUntil() by the time the constructor returns,
// so that what wakes it is the notification and not its first look.
class Waiter final
{
public:
    Waiter(const StopSignal &stop, Clock::time_point until, StopSignal::Wake wake)
    {
        m_woken = std::async(std::launch::async, [this, &stop, until, wake] {
            m_tid = ::gettid();
            return stop.waitUntil(until, wake);
        });
        const auto bound = Clock::now() + kFailureBound;
        while ((m_tid == 0 || !asleep(m_tid)) && Clock::now() < bound)
            std::this_thread::yield();
    }

    // What waitUntil() returned, once it has; nothing within the failure bound.
    std::optional<bool> result()
    {
        if (m_woken.wait_for(kFailureBound) != std::future_status::ready)
            return std::nullopt;
        return m_woken.get();
    }

private:
    std::atomic<pid_t> m_tid{0};
    std::future<bool> m_woken;
};

bool readable(int descriptor)
{
    pollfd watched{descriptor, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

enum class Asked { Stop, Abandon };

struct Case
{
    const char *name;
    Asked asked;
    StopSignal::Wake wake;
    bool wakes; // the waiter returns early, saying so
    bool abandonReadable;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class StopSignalWait : public testing::TestWithParam<Case>
{
};

TEST_P(StopSignalWait, WakesTheWaitersItConcerns)
{
    const Case &c = GetParam();
    StopSignal stop;
    EXPECT_FALSE(readable(stop.stopDescriptor()));
    EXPECT_FALSE(readable(stop.abandonDescriptor()));
    // Far off when the waiter is to be woken (a missed wake-up fails at the bound); near when
    // it is not, so that it returns at its limit.
    const Clock::time_point until = Clock::now() + (c.wakes ? 10min : 300ms);
    Waiter waiter(stop, until, c.wake);
    if (c.asked == Asked::Stop)
        stop.stopBy(Clock::now() + 10min);
    else
        stop.abandon();

    const std::optional<bool> woken = waiter.result();
    ASSERT_TRUE(woken.has_value()) << "the waiter was not woken";
    EXPECT_EQ(*woken, c.wakes);
    if (!c.wakes) {
        EXPECT_GE(Clock::now(), until) << "returned before its limit";
    }
    // Whoever polls a socket beside them hears the same.
    EXPECT_TRUE(readable(stop.stopDescriptor()));
    EXPECT_EQ(readable(stop.abandonDescriptor()), c.abandonReadable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopSignalWait,
    testing::Values(Case{"StopWakesAWaitForAStop", Asked::Stop, StopSignal::Wake::OnStop, true, false},
                    Case{"StopLeavesAWaitForAbandoning", Asked::Stop, StopSignal::Wake::OnAbandon, false, false},
                    Case{"AbandonWakesAWaitForAStop", Asked::Abandon, StopSignal::Wake::OnStop, true, true},
                    Case{"AbandonWakesAWaitForAbandoning", Asked::Abandon, StopSignal::Wake::OnAbandon, true, true}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(StopSignalWait, WithoutAStopReturnsAtItsLimit)
{
    const StopSignal stop;
    for (const StopSignal::Wake wake : {StopSignal::Wake::OnStop, StopSignal::Wake::OnAbandon}) {
        const Clock::time_point until = Clock::now() + 100ms;
        EXPECT_FALSE(stop.waitUntil(until, wake));
        EXPECT_GE(Clock::now(), until);
    }
    EXPECT_FALSE(readable(stop.stopDescriptor()));
    EXPECT_FALSE(readable(stop.abandonDescriptor()));
}

TEST(StopSignalWait, AskedBeforeTheWaitReturnsAtOnce)
{
    StopSignal stop;
    stop.abandon();
    // A limit long past the failure bound: only the signal already raised ends it.
    auto woken = std::async(std::launch::async, [&stop] {
        return stop.waitUntil(Clock::now() + 10min, StopSignal::Wake::OnAbandon);
    });
    ASSERT_EQ(woken.wait_for(kFailureBound), std::future_status::ready);
    EXPECT_TRUE(woken.get());
}

} // namespace
