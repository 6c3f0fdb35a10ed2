#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// How long the user-interface thread stalls: a timer of 10 ms on it, and the longest gap between
// two of its ticks less those 10 ms. Counts from start() on.
class TickGaps final : public QObject
{
public:
    explicit TickGaps(QObject *parent = nullptr);

    void start();
    // The longest stall seen so far, in milliseconds.
    double longestStallMs() const;

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestGapNs = 0;
};
