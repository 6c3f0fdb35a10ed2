/*
 * Times one print run made through the real window, using an event filter on the whole
 * application. The dialog's answer is set up before the click; confirming the dialog starts the
 * run clock, and the next message box shown stops it and ends the event loop.
 */
#include "WindowRun.h"

#include "ledgra/window/Ledgra1.h"
#include "print/tests/PrintDialogAnswer.h"
#include "print/ui/PrintDialog.h"
#include "print/ui/SystemPrintService.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

WindowRun::WindowRun(int sheets)
{
    std::unique_ptr<print::PrintService> service = print::makeSystemPrintService();
    // Taken before the move below, which leaves `service` null.
    m_service = service.get();
    m_windows.emplace(640, std::move(service));
    ledgra::Form1->Label2->setText(QString::number(sheets));
    qApp->installEventFilter(this);
}

void WindowRun::clickPrint(std::function<void()> confirmed, std::function<void()> ended)
{
    m_ended = std::move(ended);
    print::testing::answerNextPrintDialog([this, confirmed = std::move(confirmed)](print::PrintDialog &dialog) {
        print::testing::waitForProperties(dialog);
        m_runClock.start(); // the run proper, without the dialog
        confirmed();
        dialog.accept();
    });
    m_dialogShown.start();
    QTest::mouseClick(ledgra::Form1->Button1, Qt::LeftButton);
}

bool WindowRun::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto *box = qobject_cast<QMessageBox *>(watched);
    // m_runMs is negative only until the first box is timed, so a later box neither overwrites the
    // result nor calls m_ended again.
    if (box && m_runClock.isValid() && m_runMs < 0) {
        m_runMs = double(m_runClock.nsecsElapsed()) / 1e6;
        m_endText = box->text();
        m_ended();
        // The box runs an event loop of its own: it is closed, then the program's loop ends.
        QTimer::singleShot(0, box, [box] {
            box->accept();
            QCoreApplication::exit(0);
        });
    }
    // The filter only watches: false lets the event go on to its receiver.
    return false;
}
