/*
 * Each tick measures its distance from the previous one, and the interval is subtracted only when
 * the longest gap is read.
 */
#include "TickGaps.h"

#include <algorithm>

namespace {

constexpr int kIntervalMs = 10;

} // namespace

TickGaps::TickGaps(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TickGaps::tick);
}

void TickGaps::start()
{
    m_clock.start();
    m_lastNs = 0;
    m_longestGapNs = 0;
    m_timer.start();
}

void TickGaps::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_longestGapNs = std::max(m_longestGapNs, now - m_lastNs);
    m_lastNs = now;
}

double TickGaps::longestStallMs() const
{
    // Until the next tick, the time since the last one counts too.
    const qint64 gap = std::max(m_longestGapNs, m_clock.nsecsElapsed() - m_lastNs);
    // A gap of 35 ms is a stall of 25 ms; a gap under 10 ms gives 0.
    return std::max(0.0, double(gap) / 1e6 - kIntervalMs);
}
