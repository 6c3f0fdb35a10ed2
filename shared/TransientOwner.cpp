#include "shared/TransientOwner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace shared {

TransientOwner::TransientOwner(QWidget &owner)
    : QObject(&owner), m_owner(owner)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool TransientOwner::eventFilter(QObject *watched, QEvent *event)
{
    // A widget's Show event comes after its native window was made and before it is mapped, which
    // is when window systems read the transient parent. Only dialogs: X11 window managers honour
    // a transient parent for dialogs alone, and popups must stay with the window they pop up from.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        QWindow *window = widget->windowHandle();
        QWindow *owner = m_owner.windowHandle();
        if (widget->isWindow() && widget->windowType() == Qt::Dialog && widget != &m_owner && window
            && owner && !window->transientParent())
            window->setTransientParent(owner);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace shared
