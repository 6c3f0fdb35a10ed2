#include "PrintDialogAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace print::testing {
namespace {

// Qt's own names for the controls of its print dialog.
QComboBox &printerList(QPrintDialog &dialog)
{
    auto *list = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
    if (!list)
        throw std::runtime_error("the print dialog has no printer list");
    return *list;
}

QSpinBox &copiesBox(QPrintDialog &dialog)
{
    auto *box = dialog.findChild<QSpinBox *>(QStringLiteral("copies"));
    if (!box)
        throw std::runtime_error("the print dialog has no copies box");
    return *box;
}

} // namespace

void answerNextPrintDialog(std::function<void(QPrintDialog &)> answer)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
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
}

void choosePrinter(QPrintDialog &dialog, const char *queue)
{
    QComboBox &list = printerList(dialog);
    const int index = list.findText(QString::fromLatin1(queue));
    if (index < 0)
        throw std::runtime_error(std::string("the print dialog does not list ") + queue);
    list.setCurrentIndex(index);
}

void setCopies(QPrintDialog &dialog, int copies)
{
    copiesBox(dialog).setValue(copies);
}

QString shownPrinter(QPrintDialog &dialog)
{
    return printerList(dialog).currentText();
}

int shownCopies(QPrintDialog &dialog)
{
    return copiesBox(dialog).value();
}

} // namespace print::testing
