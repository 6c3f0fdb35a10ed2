/*
 * Lets a test answer the print dialog while that dialog runs its own event loop. A timer polls for
 * the visible dialog and, once printers are listed, runs the given answer on it. The helpers an
 * answer calls select entries by text or data and throw when one is missing; the poll turns that
 * into a test failure and rejects the dialog.
 */
#include "print/tests/PrintDialogAnswer.h"

#include "print/ui/PrintDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace print::testing {
namespace {

PrintDialog *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // A dialog already closed but not yet deleted is still among the top-level widgets, so it
        // must be visible to count.
        if (auto *dialog = qobject_cast<PrintDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

void waitFor(const std::function<bool()> &condition, const char *what)
{
    if (!QTest::qWaitFor(condition, 30000))
        throw std::runtime_error(std::string("the print dialog did not show ") + what);
}

void chooseIn(QComboBox &list, const QString &text)
{
    const int index = list.findText(text);
    if (index < 0)
        throw std::runtime_error("the print dialog does not offer " + text.toStdString());
    list.setCurrentIndex(index);
}

} // namespace

QTimer *answerNextPrintDialog(std::function<void(PrintDialog &)> answer)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    // The timer is also the context of the connection, so deleting it withdraws the answer.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        PrintDialog *dialog = shownDialog();
        // Answered once the printers are listed (Print stays disabled for one that refuses jobs).
        if (!dialog || dialog->printerList()->count() == 0)
            return;
        // Stopped before the answer runs: an answer may wait by processing events, and another
        // timeout in that time would run it again.
        poll->stop();
        poll->deleteLater();
        // Nothing may be thrown through Qt's event dispatch: a failed answer fails the test
        // and cancels the dialog.
        try {
            answer(*dialog);
        } catch (const std::exception &error) {
            QTest::qFail(error.what(), __FILE__, __LINE__);
            dialog->reject();
        }
    });
    poll->start();
    return poll;
}

QTimer *confirmNextPrintDialogWith(const char *queue)
{
    return answerNextPrintDialog([queue](PrintDialog &dialog) {
        choosePrinter(dialog, queue);
        dialog.accept();
    });
}

void waitForProperties(PrintDialog &dialog)
{
    // While the properties are awaited, the status line ends in an ellipsis. The second condition
    // ends the wait when they fail and the papers stay disabled.
    waitFor([&] { return dialog.paperList()->parentWidget()->isEnabled()
                         || !dialog.statusLine()->text().endsWith(QChar(0x2026)); },
            "the printer's properties");
}

void choosePrinter(PrintDialog &dialog, const char *queue)
{
    // Listed by description and state; the name is the entry's data.
    QComboBox &list = *dialog.printerList();
    const int index = list.findData(QByteArray(queue));
    if (index < 0)
        throw std::runtime_error(std::string("the print dialog does not list ") + queue);
    list.setCurrentIndex(index);
    waitForProperties(dialog);
}

void choosePaper(PrintDialog &dialog, const QString &text)
{
    chooseIn(*dialog.paperList(), text);
}

void chooseResolution(PrintDialog &dialog, const QString &text)
{
    chooseIn(*dialog.resolutionList(), text);
}

} // namespace print::testing
