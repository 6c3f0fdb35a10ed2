#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace dosfs::testing {

// Keeps a test from hanging on a named pipe. Unless it is destroyed within `limit`, it opens the
// pipe itself, which releases code blocked opening it, drains it for a moment, so that a writer
// gets through, and closes it, so that a blocked reader sees its end. fired() then tells the test
// that the code under test waited on the pipe.
class FifoWatchdog final
{
public:
    explicit FifoWatchdog(std::filesystem::path fifo,
                          std::chrono::milliseconds limit = std::chrono::seconds(20));
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;
    ~FifoWatchdog();

    bool fired() const;

private:
    void watch();

    const std::filesystem::path m_fifo;
    const std::chrono::milliseconds m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    bool m_fired = false;
    std::thread m_thread;
};

} // namespace dosfs::testing
