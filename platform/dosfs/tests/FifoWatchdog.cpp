/*
 * Waits on its own thread for the destructor or the time limit, and touches the pipe only when the
 * limit comes first.
 */
#include "dosfs/tests/FifoWatchdog.h"

#include <fcntl.h>
#include <unistd.h>

namespace dosfs::testing {

// m_thread is declared last, so watch() starts when the mutex, condition and flags it uses are
// already built.
FifoWatchdog::FifoWatchdog(std::filesystem::path fifo, std::chrono::milliseconds limit)
    : m_fifo(std::move(fifo))
    , m_limit(limit)
    , m_thread([this] { watch(); })
{
}

FifoWatchdog::~FifoWatchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    m_thread.join();
}

bool FifoWatchdog::fired() const
{
    const std::lock_guard lock(m_mutex);
    return m_fired;
}

void FifoWatchdog::watch()
{
    {
        std::unique_lock lock(m_mutex);
        if (m_stop.wait_for(lock, m_limit, [this] { return m_stopping; }))
            return;
        m_fired = true;
    }
    // Read and write at once: never blocks, and counts as the partner either side waits for.
    const int fd = ::open(m_fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    char buffer[4096];
    // A hundred rounds with pauses of 10 ms drain the pipe for about a second.
    for (int round = 0; round < 100; ++round) {
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::usleep(10000);
    }
    ::close(fd);
}

} // namespace dosfs::testing
