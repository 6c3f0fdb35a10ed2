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

    const std::filesystem::path fifo_;
    const std::chrono::milliseconds limit_;
    mutable std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    bool fired_ = false;
    std::thread thread_;
};

} // namespace dosfs::testing
