/*
 * Moves a window to the middle of its screen once, through an event filter that removes itself at
 * the first Show event.
 */
#include "ScreenCentring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace shared {

ScreenCentring::ScreenCentring(QWidget &window)
    : QObject(&window), window_(window)
{
    window_.installEventFilter(this);
}

bool ScreenCentring::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &window_ && event->type() == QEvent::Show) {
        window_.removeEventFilter(this);
        const QScreen *screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect frame = window_.frameGeometry();
            // Any gap between pos() and the frame's corner is carried over, so that the frame
            // itself ends up centred.
            const QPoint delta = window_.pos() - frame.topLeft();
            // The full screen, including the area under panels.
            const QRect available = screen->geometry();
            window_.move(available.center() - QPoint(frame.width() / 2, frame.height() / 2) + delta);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace shared
