#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QString>

// Records what each message box says of itself to assistive technology at the moment it opens:
// its role, its name, and its name, description and value together (where a screen reader finds
// the message). Watches the whole application while it lives.
class MessageBoxAnnouncements final : public QObject
{
    Q_OBJECT
public:
    struct Box
    {
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        QString texts;
    };

    explicit MessageBoxAnnouncements(QObject *parent = nullptr);
    ~MessageBoxAnnouncements() override;

    const QList<Box> &boxes() const { return m_boxes; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<Box> m_boxes;
};
