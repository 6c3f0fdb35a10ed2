// The Print command while the scheduler accepts connections and never answers (a Unix socket
// that is listened on and never read, where CUPS_SERVER points): the window stays live while
// the print service waits, and the wait ends in an error.
#include "Ledgra1.h"
#include "MessageBoxRecorder.h"
#include "SilentScheduler.h"
#include "Startup.h"
#include "SystemPrintService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <optional>

using ledgra::Form1;
using print::testing::SilentScheduler;

class PrintStallTest final : public QObject
{
    Q_OBJECT

private:
    std::optional<SilentScheduler> scheduler_;
    std::optional<ledgra::Startup> windows_;
    std::optional<MessageBoxRecorder> boxes_;

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Ledgra"));
        const QByteArray path = qgetenv("CUPS_SERVER");
        QVERIFY2(path.startsWith('/'), "run through ctest: CUPS_SERVER names the silent socket");
        QDir().mkpath(QFileInfo(QString::fromLocal8Bit(path)).path());
        scheduler_.emplace(path);
        QVERIFY(scheduler_->listening());
    }

    void cleanupTestCase() { scheduler_.reset(); }

    void init()
    {
        windows_.emplace(640, print::makeSystemPrintService());
        boxes_.emplace();
    }

    void cleanup()
    {
        boxes_.reset();
        windows_.reset();
    }

    void windowStaysLiveAndThePrintEndsInAnError()
    {
        // A 10 ms timer ticks through the wait, and "+" clicked meanwhile takes effect before
        // the print command gives up.
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();
        QString runDuringTheWait;
        qsizetype boxesDuringTheWait = -1;
        QTimer::singleShot(500, [&] {
            QTest::mouseClick(Form1->Button3, Qt::LeftButton);
            runDuringTheWait = Form1->Label2->text();
            boxesDuringTheWait = boxes_->boxes().size();
        });

        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QCOMPARE(runDuringTheWait, QStringLiteral("2"));
        QCOMPARE(boxesDuringTheWait, 0);
        // The wait lasts seconds; a frozen window would have let the timer through once.
        QVERIFY2(ticks >= 50, qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
        QCOMPARE(boxes_->texts(), QStringList{QStringLiteral("The print spooler does not answer.")});
        QCOMPARE(boxes_->boxes().front().icon, QMessageBox::Critical);
    }

    // Nothing is being printed yet, so Quit does not wait for the scheduler: the program ends
    // well before the scheduler's 10 s to answer are up.
    void quitDuringTheWaitEndsTheProgramAtOnce()
    {
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(0, [] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); });
        QTimer::singleShot(500, [] { QTest::mouseClick(Form1->Button2, Qt::LeftButton); });
        QTimer watchdog;
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(120000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }
};

QTEST_MAIN(PrintStallTest)
#include "PrintStallTest.moc"
