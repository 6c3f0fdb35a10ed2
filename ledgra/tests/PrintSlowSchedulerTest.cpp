// The Print command against a scheduler that takes 7 s to answer each request (a stand-in in
// front of the private one), with the real deadline: every request has its own 10 s, so the
// print goes through, as slow as the scheduler is.
#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/Startup.h"
#include "print/tests/CupsJobs.h"
#include "print/tests/PrintDialogAnswer.h"
#include "print/tests/StandInScheduler.h"
#include "print/ui/SystemPrintService.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

using namespace print::testing;
using ledgra::Form1;

class PrintSlowSchedulerTest final : public QObject
{
    Q_OBJECT

private slots:
    // A scheduler that died in an earlier test is told at once, not as missing answers.
    void init() { LEDGRA_VERIFY_SCHEDULER_RUNS(); }

    void cleanup() { LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN(); }

    void everyRequestAnsweredInSevenSecondsPrints()
    {
        QApplication::setApplicationName(QStringLiteral("Ledgra"));
        QVERIFY2(!qEnvironmentVariableIsEmpty("LEDGRA_CUPSD_DIR"), "run through ctest: the private scheduler's fixture sets the environment");
        const QByteArray path = qgetenv("LEDGRA_CUPSD_DIR") + "/slow.sock";
        StandInScheduler slow(path, qgetenv("CUPS_SERVER"), {INT_MAX, std::chrono::milliseconds(7000)});
        QVERIFY(slow.listening());
        // The test reads the jobs from the scheduler itself (libcups keeps the server it first
        // used), the program goes through the stand-in.
        const int before = lastJobId();
        qputenv("CUPS_SERVER", path);
        {
            ledgra::Startup windows(640, print::makeSystemPrintService());
            MessageBoxRecorder boxes;
            confirmNextPrintDialogWith("ledgra-600");
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
            // The sheet is still on its way when the command returns; the run has ended once
            // its worker has hung up, 7 s after the sheet's answer began to be waited for.
            QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes().isEmpty() || (slow.requests() >= 4 && slow.clientsConnected() == 0),
                                     60000);
            QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
        }
        // The printers (the default marked among them), the printer's details, the job, its
        // document.
        QCOMPARE(slow.requests(), 4);
        const auto jobs = jobsAfter(before);
        QCOMPARE(jobs.size(), std::size_t(1));
        QCOMPARE(jobs.front().queue, QStringLiteral("ledgra-600"));
    }
};

QTEST_MAIN(PrintSlowSchedulerTest)
#include "PrintSlowSchedulerTest.moc"
