// The Print command while the scheduler takes connections and never answers (a stand-in with
// nothing behind it, where CUPS_SERVER points), with the real deadline: the dialog is there at
// once, the window stays live, the wait ends in the error report after the 10 s the printer
// list may take and well before 15 s, and Quit ends the program at once.
#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/Startup.h"
#include "print/core/PrintError.h"
#include "print/tests/StandInScheduler.h"
#include "print/ui/PrintDialog.h"
#include "print/ui/SystemPrintService.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>

using ledgra::Form1;
using print::testing::StandInScheduler;

namespace {

QList<print::PrintDialog *> shownPrintDialogs()
{
    QList<print::PrintDialog *> dialogs;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<print::PrintDialog *>(widget); dialog && dialog->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
}

} // namespace

class PrintStallTest final : public QObject
{
    Q_OBJECT

private:
    std::optional<StandInScheduler> m_scheduler;
    std::optional<ledgra::Startup> m_windows;
    std::optional<MessageBoxRecorder> m_boxes;

    // Runs `action` from the event loop once the program has sent the scheduler a request
    // more, whole: it is then waiting for an answer that does not come.
    void whenWaiting(std::function<void()> action)
    {
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll, asked = m_scheduler->wholeRequests(), action = std::move(action)] {
            if (m_scheduler->wholeRequests() <= asked)
                return;
            poll->stop();
            poll->deleteLater();
            action();
        });
        poll->start(5);
    }

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Ledgra"));
        const QByteArray path = qgetenv("CUPS_SERVER");
        QVERIFY2(path.startsWith('/'), "run through ctest: CUPS_SERVER names the stand-in's socket");
        QDir().mkpath(QFileInfo(QString::fromLocal8Bit(path)).path());
        m_scheduler.emplace(path, QByteArray(), StandInScheduler::Behaviour{0});
        QVERIFY(m_scheduler->listening());
    }

    void cleanupTestCase() { m_scheduler.reset(); }

    void init()
    {
        m_windows.emplace(640, print::makeSystemPrintService());
        m_boxes.emplace();
    }

    void cleanup()
    {
        m_boxes.reset();
        m_windows.reset();
        LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN();
    }

    void silenceEndsInTheErrorReportAfterTheDeadline()
    {
        // A 10 ms timer ticks through the wait, and "+" clicked meanwhile takes effect.
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();
        int dialogsDuringTheWait = -1;
        QString runDuringTheWait;
        whenWaiting([&] {
            dialogsDuringTheWait = int(shownPrintDialogs().size());
            QTest::mouseClick(Form1->Button3, Qt::LeftButton);
            runDuringTheWait = Form1->Label2->text();
        });

        QElapsedTimer clock;
        clock.start();
        qint64 reportedAfter = -1;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            if (reportedAfter < 0 && !m_boxes->boxes().isEmpty())
                reportedAfter = clock.elapsed();
        });
        poll.start(5);
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(reportedAfter >= 0, 20000);

        QCOMPARE(dialogsDuringTheWait, 1);
        QCOMPARE(runDuringTheWait, QStringLiteral("2"));
        QVERIFY2(ticks >= 500, qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
        QVERIFY2(reportedAfter >= 10000 && reportedAfter < 15000,
                 qPrintable(QStringLiteral("reported after %1 ms").arg(reportedAfter)));
        QCOMPARE(m_boxes->texts(), QStringList{QString::fromLatin1(print::kNotAnswering) + u'.'});
        QCOMPARE(m_boxes->boxes().front().icon, QMessageBox::Critical);
        QVERIFY(shownPrintDialogs().isEmpty());
    }

    // The dialog of the first click is open and waits for the printers: a second click opens
    // nothing more, and Escape then cancels it without a word.
    void secondClickOpensNothingMore()
    {
        qsizetype dialogsAfterTheSecondClick = -1;
        whenWaiting([&] {
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
            dialogsAfterTheSecondClick = shownPrintDialogs().size();
            if (!shownPrintDialogs().isEmpty())
                QTest::keyClick(shownPrintDialogs().front(), Qt::Key_Escape);
        });
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QTRY_VERIFY(dialogsAfterTheSecondClick >= 0);
        QCOMPARE(dialogsAfterTheSecondClick, 1);
        QTRY_VERIFY(shownPrintDialogs().isEmpty());
        QVERIFY(m_boxes->boxes().isEmpty());
    }

    // Nothing is being printed, so the program does not wait for the scheduler: Quit and the
    // close box end it within a second, its windows and print service gone.
    void quitWhileThePrinterListIsPendingEndsTheProgram_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Quit") << false;
        QTest::newRow("close box") << true;
    }

    void quitWhileThePrinterListIsPendingEndsTheProgram()
    {
        QFETCH(bool, closeBox);
        QElapsedTimer clock;
        QTimer::singleShot(0, [] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); });
        whenWaiting([&] {
            QVERIFY(!shownPrintDialogs().isEmpty());
            clock.start();
            if (closeBox)
                Form1->close();
            else
                QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        });
        QTimer watchdog;
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(20000);
        QCOMPARE(QApplication::exec(), 0);
        m_windows.reset();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }
};

QTEST_MAIN(PrintStallTest)
#include "PrintStallTest.moc"
