#pragma once

#include "base/UniqueFd.h"

#include <csignal>

namespace ledgra {

// Ctrl+C (SIGINT) and SIGTERM, held back for as long as this object lives, so that a command
// can stop cleanly at a point of its choosing instead of being ended where it stands (a half-
// written temporary file, a job half sent). The signals are blocked in the thread that makes
// it, and so in every thread started from it afterwards; descriptor() becomes readable when
// one comes, for an event loop to wake up on. Make it before any other thread is started.
class InterruptSignals final
{
public:
    InterruptSignals();
    ~InterruptSignals();
    InterruptSignals(const InterruptSignals &) = delete;
    InterruptSignals &operator=(const InterruptSignals &) = delete;

    // The first of the signals that came, or 0.
    int received();
    // How many of the signals came.
    int count();
    int descriptor() const { return m_descriptor.get(); }

private:
    sigset_t m_signals{};
    sigset_t m_previousMask{};
    base::UniqueFd m_descriptor;
    int m_received = 0;
    int m_count = 0;
};

} // namespace ledgra
