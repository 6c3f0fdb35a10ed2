/*
 * Polls from a timer because exec() blocks its caller in a nested event loop, where timeouts are
 * still delivered.
 */
#include "MessageBoxRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QWindow>

MessageBoxRecorder::MessageBoxRecorder(QObject *parent)
    : QObject(parent)
{
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &MessageBoxRecorder::poll);
    timer_.start();
}

void MessageBoxRecorder::queueAnswer(QMessageBox::StandardButton button)
{
    answers_.append(button);
}

QStringList MessageBoxRecorder::texts() const
{
    QStringList result;
    for (const Box &box : boxes_)
        result.append(box.text);
    return result;
}

void MessageBoxRecorder::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("recorded").toBool())
        return;
    // Marks the box before it is answered, so a later poll does not record or answer it again.
    box->setProperty("recorded", true);
    boxes_.append({box->windowTitle(), box->text(), box->icon(),
                   box->windowHandle() ? box->windowHandle()->transientParent() : nullptr});

    QAbstractButton *button = nullptr;
    // A queued answer is used up even if the box lacks that button; the fallbacks below then
    // apply.
    if (!answers_.isEmpty())
        button = box->button(answers_.takeFirst());
    if (!button)
        button = box->defaultButton();
    if (!button)
        button = box->escapeButton();
    // With no button to click, reject() still ends exec().
    if (button)
        button->click();
    else
        box->reject();
}
