/*
 * Filters the application's events and, at the Show of a QMessageBox, appends a snapshot of its
 * accessible role and texts to m_boxes.
 */
#include "tests/support/MessageBoxAnnouncements.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QStringList>

MessageBoxAnnouncements::MessageBoxAnnouncements(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

MessageBoxAnnouncements::~MessageBoxAnnouncements()
{
    qApp->removeEventFilter(this);
}

bool MessageBoxAnnouncements::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched)) {
        Box box;
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(watched)) {
            box.role = iface->role();
            box.name = iface->text(QAccessible::Name);
            box.texts = QStringList{box.name, iface->text(QAccessible::Description),
                                    iface->text(QAccessible::Value)}
                            .join(u'\n');
        }
        // Appended even without an interface, with NoRole and empty strings, so the box still
        // counts.
        m_boxes.append(box);
    }
    // The base class returns false, so the box still receives its Show event.
    return QObject::eventFilter(watched, event);
}
