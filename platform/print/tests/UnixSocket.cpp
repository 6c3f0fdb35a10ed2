/*
 * Binds a listening Unix socket, pairs it with a wake-up pipe and runs the caller's function on a
 * thread, which stop() ends before closing the descriptors that thread uses.
 */
#include "print/tests/UnixSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace print::testing {

UnixServer::UnixServer(const QByteArray &path, int backlog)
    : m_path(path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address supplies the terminating null: with a 108-byte sun_path, 107 bytes fit
    // and 108 leave listening() false.
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ::unlink(path.constData());
    int pipe[2];
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, backlog) != 0 || ::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_wakeRead = pipe[0];
    m_wakeWrite = pipe[1];
}

UnixServer::~UnixServer()
{
    stop();
}

void UnixServer::wake()
{
    const char byte = 0;
    // The pipe does not block; when full, it drops the byte but is readable already.
    [[maybe_unused]] const auto written = ::write(m_wakeWrite, &byte, 1);
}

void UnixServer::start(std::function<void()> serve)
{
    if (listening())
        m_thread = std::thread(std::move(serve));
}

void UnixServer::stop()
{
    if (m_listener < 0)
        return;
    // Set before the wake-up, so the woken thread finds stopping() true.
    m_stopping = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listener);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
    ::unlink(m_path.constData());
    // Makes a second stop(), such as the destructor's, return early.
    m_listener = -1;
}

} // namespace print::testing
