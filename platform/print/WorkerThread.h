#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace print {

// Runs work that may block for long (everything that talks to the print scheduler) on a thread
// of its own, one piece at a time and in the order asked, while the thread that asked waits for
// it. A waiting user-interface thread keeps processing its pending events, so windows stay live
// and may even ask for more work meanwhile (it is queued behind what runs).
class WorkerThread final
{
public:
    WorkerThread();
    // Lets queued work finish, then ends the thread.
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Runs `work` on the worker and returns its result; what it throws is thrown here. When the
    // application is asked to quit while the user-interface thread waits, `onQuit` (if given) is
    // called there, once, to cut the work short; the wait goes on until the work has returned.
    template <typename Work>
    std::invoke_result_t<Work &> run(Work work, std::function<void()> onQuit = {})
    {
        using Result = std::invoke_result_t<Work &>;
        if constexpr (std::is_void_v<Result>) {
            runAndWait(work, std::move(onQuit));
        } else {
            std::optional<Result> result;
            runAndWait([&] { result.emplace(work()); }, std::move(onQuit));
            return std::move(*result);
        }
    }

private:
    struct Job
    {
        std::function<void()> work;
        std::exception_ptr error;
        std::atomic<bool> done = false;
    };

    void runAndWait(std::function<void()> work, std::function<void()> onQuit);
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_finished;
    std::deque<Job *> m_queue;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts serving once the rest exists
};

} // namespace print
