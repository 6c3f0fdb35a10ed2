#pragma once

#include <QByteArray>

#include <atomic>
#include <functional>
#include <thread>

namespace print::testing {

// A Unix socket listening at a path (an old one there is removed), a pipe that wakes the thread
// serving it, and that thread: what the test's schedulers have in common.
class UnixServer final
{
public:
    UnixServer(const QByteArray &path, int backlog);
    ~UnixServer();
    UnixServer(const UnixServer &) = delete;
    UnixServer &operator=(const UnixServer &) = delete;

    bool listening() const { return m_listener >= 0; }
    int listener() const { return m_listener; }
    // Readable once wake() was called; read() what is in it.
    int wakeDescriptor() const { return m_wakeRead; }
    void wake();

    // Runs `serve` on a thread of its own; it is to return soon after stopping() turns true.
    void start(std::function<void()> serve);
    bool stopping() const { return m_stopping; }
    // Ends the thread and removes the socket; its owner calls it before its own members go.
    void stop();

private:
    QByteArray m_path;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace print::testing
