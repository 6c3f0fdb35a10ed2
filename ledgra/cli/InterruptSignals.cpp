/*
 * Turns SIGINT and SIGTERM into data read from a descriptor. The constructor blocks both and opens
 * a signalfd; the destructor restores the earlier mask. Between them, received() drains pending
 * signals into the state count() also reports.
 */
#include "ledgra/cli/InterruptSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

namespace ledgra {

InterruptSignals::InterruptSignals()
{
    sigemptyset(&m_signals);
    sigaddset(&m_signals, SIGINT);
    sigaddset(&m_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &m_signals, &m_previousMask);
    m_descriptor = base::UniqueFd(signalfd(-1, &m_signals, SFD_NONBLOCK | SFD_CLOEXEC));
    if (!m_descriptor.valid()) {
        // A throwing constructor gets no destructor call, so the mask is restored here, with errno
        // saved before another call can change it.
        const int error = errno;
        pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        throw std::system_error(error, std::generic_category(), "signalfd");
    }
}

InterruptSignals::~InterruptSignals()
{
    m_descriptor.reset();
    // Signals that came are taken here, so that unblocking them does not end the process
    // before it has said what it did.
    const timespec none{};
    while (sigtimedwait(&m_signals, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
}

int InterruptSignals::received()
{
    signalfd_siginfo info{};
    // The non-blocking read fails once nothing is pending, which ends the loop. A signal repeated
    // while still pending merges with the first and counts once.
    while (read(m_descriptor.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (m_received == 0)
            m_received = static_cast<int>(info.ssi_signo);
        ++m_count;
    }
    return m_received;
}

int InterruptSignals::count()
{
    received();
    return m_count;
}

} // namespace ledgra
