#include "PrintWorker.h"

#include "LoginPrompt.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace print {
namespace {

// How long, past the quit grace, the worker may take to give up before it is left to end on
// its own: libcups does not ask whether to go on during some of its waits (up to a second
// for a "100 Continue"), nor while it connects.
constexpr std::chrono::milliseconds kJoinBound{150};

} // namespace

struct PrintWorker::Shared
{
    Shared(std::chrono::milliseconds deadline, std::shared_ptr<LoginPrompt> prompt)
        : stop(kQuitGrace)
        , scheduler(deadline, stop)
        , loginPrompt(std::move(prompt))
    {
        scheduler.setLoginPrompt(loginPrompt.get());
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void(CupsScheduler &)>> tasks;
    bool closing = false;
    bool finished = false;
    StopSignal stop;
    CupsScheduler scheduler; // used on the worker's thread only
    std::shared_ptr<LoginPrompt> loginPrompt; // set before the thread starts

    void serve()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return closing || !tasks.empty(); });
            if (tasks.empty())
                break;
            auto task = std::move(tasks.front());
            tasks.pop_front();
            lock.unlock();
            task(scheduler);
            lock.lock();
        }
        finished = true;
        changed.notify_all();
    }
};

PrintWorker::PrintWorker(std::chrono::milliseconds deadline)
    : m_deadline(deadline)
{
}

PrintWorker::~PrintWorker()
{
    if (!m_shared)
        return;
    m_shared->stop.quit();
    const auto bound = m_shared->stop.stopped() ? StopSignal::Clock::now() + kJoinBound
                                                : *m_shared->stop.allGivenUpBy() + kJoinBound;
    std::unique_lock lock(m_shared->mutex);
    m_shared->closing = true;
    m_shared->changed.notify_all();
    if (!m_shared->changed.wait_until(lock, bound, [this] { return m_shared->finished; })) {
        // Still connecting somewhere: nothing more is asked of it, and the process ends
        // without waiting for it.
        m_shared->tasks.clear();
        m_shared->stop.stop();
    }
}

void PrintWorker::setLoginPrompt(std::shared_ptr<LoginPrompt> prompt)
{
    Q_ASSERT(!m_shared); // the scheduler takes it as the thread starts
    m_loginPrompt = std::move(prompt);
}

void PrintWorker::quit()
{
    if (m_shared)
        m_shared->stop.quit();
}

std::optional<StopSignal::Clock::time_point> PrintWorker::allGivenUpBy() const
{
    return m_shared ? m_shared->stop.allGivenUpBy() : std::nullopt;
}

void PrintWorker::stop()
{
    if (!m_shared)
        return;
    m_shared->stop.stop();
    const std::lock_guard lock(m_shared->mutex);
    m_shared->tasks.clear();
}

void PrintWorker::enqueue(std::function<void(CupsScheduler &)> task)
{
    if (!m_shared) {
        m_shared = std::make_shared<Shared>(m_deadline, m_loginPrompt);
        std::thread([shared = m_shared] { shared->serve(); }).detach();
    }
    const std::lock_guard lock(m_shared->mutex);
    m_shared->tasks.push_back(std::move(task));
    m_shared->changed.notify_all();
}

} // namespace print
