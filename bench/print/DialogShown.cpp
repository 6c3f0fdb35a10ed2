/*
 * Polls the application's top-level widgets from start() on, and records the elapsed time when a
 * print dialog is first found exposed; polling then stops.
 */
#include "DialogShown.h"

#include "print/ui/PrintDialog.h"

#include <QApplication>
#include <QWindow>

DialogShown::DialogShown(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(2);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<print::PrintDialog *>(widget);
            // windowHandle() is null until the dialog has a native window, so it is tested before
            // isExposed().
            if (dialog && dialog->isVisible() && dialog->windowHandle() && dialog->windowHandle()->isExposed()) {
                m_shownAfterMs = double(m_clock.nsecsElapsed()) / 1e6;
                m_timer.stop();
                return;
            }
        }
    });
}

void DialogShown::start()
{
    m_shownAfterMs = -1;
    m_clock.start();
    m_timer.start();
}
