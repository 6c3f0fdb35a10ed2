#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWindow>

// Answers every modal message box that a test provokes and records what it showed, so that code
// which calls exec() on a box runs to its end inside a test.
class MessageBoxRecorder final : public QObject
{
    Q_OBJECT
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The window the box was shown transient for, if any.
        QPointer<QWindow> transientParent;
    };

    explicit MessageBoxRecorder(QObject *parent = nullptr);

    // Boxes are answered with their default button (else their escape button) unless a button
    // is queued here; queued answers are used in order.
    void queueAnswer(QMessageBox::StandardButton button);

    const QList<Box> &boxes() const { return m_boxes; }
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

private:
    void poll();

    QTimer m_timer;
    QList<Box> m_boxes;
    QList<QMessageBox::StandardButton> m_answers;
};
