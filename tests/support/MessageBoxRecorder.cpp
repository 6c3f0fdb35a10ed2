/*
 * Polls every 5 ms for an active modal message box, which works because the nested event loop of
 * exec() still fires timers; a new box is recorded, then closed by a click or reject().
 */
#include "tests/support/MessageBoxRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QWindow>

MessageBoxRecorder::MessageBoxRecorder(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxRecorder::poll);
    m_timer.start();
}

void MessageBoxRecorder::queueAnswer(QMessageBox::StandardButton button)
{
    m_answers.append(button);
}

QStringList MessageBoxRecorder::texts() const
{
    QStringList result;
    for (const Box &box : m_boxes)
        result.append(box.text);
    return result;
}

void MessageBoxRecorder::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("recorded").toBool())
        return;
    // Set before the click, whose handlers may spin an event loop and let poll() meet this box
    // again.
    box->setProperty("recorded", true);
    m_boxes.append({box->windowTitle(), box->text(), box->icon(),
                   box->windowHandle() ? box->windowHandle()->transientParent() : nullptr});

    QAbstractButton *button = nullptr;
    // A queued answer is used up even if the box lacks that button.
    if (!m_answers.isEmpty())
        button = box->button(m_answers.takeFirst());
    if (!button)
        button = box->defaultButton();
    if (!button)
        button = box->escapeButton();
    if (button)
        button->click();
    else
        box->reject();
}
