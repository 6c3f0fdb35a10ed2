/*
 * An event filter on the whole application sees every window's events and ends the process at the
 * first exposure.
 */
#include "FirstShow.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <unistd.h>

namespace {

class FirstExpose final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            // Expose events also arrive when a window stops being exposed.
            if (window && window->isExposed())
                _exit(0); // no tear-down: only the start-up is timed
        }
        return false;
    }
};

} // namespace

void exitAtFirstShownWindow(QApplication &app)
{
    app.installEventFilter(new FirstExpose(&app));
}
