/*
 * Binds and listens in the constructor but makes no accept call, so clients wait in the kernel's
 * queue until the destructor closes the socket and unlinks its path.
 */
#include "SilentScheduler.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace print::testing {

SilentScheduler::SilentScheduler(const QByteArray &path)
    : m_path(path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path without room for its terminating zero leaves m_fd at -1, and listening() then returns
    // false.
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ::unlink(path.constData());
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd >= 0
        && (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_fd, 64) != 0)) {
        ::close(m_fd);
        m_fd = -1;
    }
}

SilentScheduler::~SilentScheduler()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_path.constData());
    }
}

} // namespace print::testing
