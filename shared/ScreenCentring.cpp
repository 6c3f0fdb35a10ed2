/*
 * Moves a window to the middle of its screen at its first Show event, then stops filtering its
 * events.
 */
#include "shared/ScreenCentring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace shared {

ScreenCentring::ScreenCentring(QWidget &window)
    : QObject(&window), m_window(window)
{
    m_window.installEventFilter(this);
}

bool ScreenCentring::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Show) {
        m_window.removeEventFilter(this);
        // A window without a screen falls back to the primary one; with neither, it stays where it
        // is.
        const QScreen *screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect frame = m_window.frameGeometry();
            const QPoint delta = m_window.pos() - frame.topLeft();
            // This is the whole screen, including any space that panels take.
            const QRect available = screen->geometry();
            m_window.move(available.center() - QPoint(frame.width() / 2, frame.height() / 2) + delta);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace shared
