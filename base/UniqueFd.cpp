#include "base/UniqueFd.h"

#include <cerrno>
#include <unistd.h>

namespace base {

int UniqueFd::reset(int fd) noexcept
{
    const int old = std::exchange(m_fd, fd);
    if (old < 0)
        return 0;
    // Linux releases the descriptor even when close() reports an error: never retry it.
    return ::close(old) == 0 ? 0 : errno;
}

} // namespace base
