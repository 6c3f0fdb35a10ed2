#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// How long after start() the print dialog is first on the screen, looked at every 2 ms.
class DialogShown final : public QObject
{
public:
    explicit DialogShown(QObject *parent = nullptr);

    void start();
    // Milliseconds from start() to the dialog's first showing; -1 until then.
    double shownAfterMs() const { return m_shownAfterMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_shownAfterMs = -1;
};
