#pragma once

#include <QByteArray>

namespace print::testing {

// A stand-in for a scheduler that has hung: a Unix socket at `path` that is listened on and
// never accepted on, so clients connect and their requests get no answer. The socket goes
// with the object.
class SilentScheduler final
{
public:
    explicit SilentScheduler(const QByteArray &path);
    ~SilentScheduler();
    SilentScheduler(const SilentScheduler &) = delete;
    SilentScheduler &operator=(const SilentScheduler &) = delete;

    bool listening() const { return m_fd >= 0; }

private:
    QByteArray m_path;
    int m_fd = -1;
};

} // namespace print::testing
