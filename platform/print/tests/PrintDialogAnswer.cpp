#include "PrintDialogAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QPushButton>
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

// Runs `answer` on the first visible modal widget that `wanted` accepts.
void whenModal(std::function<bool(QWidget *)> wanted, std::function<void(QWidget *)> answer)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, wanted = std::move(wanted), answer = std::move(answer)] {
                         QWidget *modal = QApplication::activeModalWidget();
                         if (!modal || !modal->isVisible() || !wanted(modal))
                             return;
                         poll->stop();
                         poll->deleteLater();
                         answer(modal);
                     });
    poll->start();
}

} // namespace

void answerNextPrintDialog(std::function<void(QPrintDialog &)> answer)
{
    whenModal([](QWidget *modal) { return qobject_cast<QPrintDialog *>(modal) != nullptr; },
              [answer = std::move(answer)](QWidget *modal) {
                  auto *dialog = static_cast<QPrintDialog *>(modal);
                  // Nothing may be thrown through Qt's event dispatch: a failed answer fails
                  // the test and cancels the dialog.
                  try {
                      answer(*dialog);
                  } catch (const std::exception &error) {
                      QTest::qFail(error.what(), __FILE__, __LINE__);
                      dialog->reject();
                  }
              });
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

void chooseInPrinterProperties(QPrintDialog &dialog, const char *choice)
{
    auto *properties = dialog.findChild<QPushButton *>(QStringLiteral("properties"));
    if (!properties)
        throw std::runtime_error("the print dialog has no Properties button");
    bool chosen = false;
    // The properties dialog is modal too: its answer is queued before it is opened.
    whenModal([&dialog](QWidget *modal) { return modal != &dialog && qobject_cast<QDialog *>(modal); },
              [&chosen, choice](QWidget *modal) {
                  for (QComboBox *list : modal->findChildren<QComboBox *>()) {
                      const int index = list->findText(QString::fromLatin1(choice));
                      if (index >= 0) {
                          list->setCurrentIndex(index);
                          chosen = true;
                      }
                  }
                  static_cast<QDialog *>(modal)->accept();
              });
    properties->click();
    if (!chosen)
        throw std::runtime_error(std::string("the printer's properties offer no ") + choice);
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
