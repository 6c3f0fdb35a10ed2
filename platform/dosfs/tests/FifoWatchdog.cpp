/*
 * Runs a thread that sleeps on a condition variable until the destructor sets stopping_ or the
 * limit passes; only in the second case does it set fired_ and open the pipe.
 */
#include "FifoWatchdog.h"

#include <fcntl.h>
#include <unistd.h>

namespace dosfs::testing {

// thread_ is declared last, so the mutex, the condition variable and the flags exist before
// watch() uses them.
FifoWatchdog::FifoWatchdog(std::filesystem::path fifo, std::chrono::milliseconds limit)
    : fifo_(std::move(fifo))
    , limit_(limit)
    , thread_([this] { watch(); })
{
}

FifoWatchdog::~FifoWatchdog()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    thread_.join();
}

bool FifoWatchdog::fired() const
{
    const std::lock_guard lock(mutex_);
    return fired_;
}

void FifoWatchdog::watch()
{
    {
        std::unique_lock lock(mutex_);
        if (stop_.wait_for(lock, limit_, [this] { return stopping_; }))
            return;
        fired_ = true;
    }
    // Read and write at once: never blocks, and counts as the partner either side waits for.
    const int fd = ::open(fifo_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    char buffer[4096];
    // 100 rounds with a 10 ms pause hold the pipe open for at least a second, and the destructor
    // waits for that.
    for (int round = 0; round < 100; ++round) {
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::usleep(10000);
    }
    ::close(fd);
}

} // namespace dosfs::testing
