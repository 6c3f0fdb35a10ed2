#include "UniqueFd.h"

#include <cerrno>
#include <unistd.h>

namespace dosfs {

int UniqueFd::reset(int fd) noexcept
{
    const int old = std::exchange(fd_, fd);
    if (old < 0)
        return 0;
    // Linux releases the descriptor even when close() reports an error: never retry it.
    return ::close(old) == 0 ? 0 : errno;
}

} // namespace dosfs
