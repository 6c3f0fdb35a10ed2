// The Print command against a private CUPS scheduler of the test's own, which drops silent
// clients after a few seconds and is killed and started again: a modal box left open during a
// run loses no sheet, and printing works again once the scheduler is back after a failure.
#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/Startup.h"
#include "print/core/PrintError.h"
#include "print/tests/CupsJobs.h"
#include "print/tests/PrintDialogAnswer.h"
#include "print/tests/StandInScheduler.h"
#include "print/ui/PrintDialog.h"
#include "print/ui/SystemPrintService.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <signal.h>

#include <functional>
#include <optional>
#include <stdexcept>

using namespace print::testing;
using ledgra::Form1;

namespace {

// Seconds the scheduler waits for a silent client before it drops the connection.
constexpr int kSchedulerTimeout = 3;
constexpr int kJobCompleted = 9;

QString schedulerDirectory()
{
    return qEnvironmentVariable("LEDGRA_CUPSD_DIR");
}

bool runScheduler(const QStringList &arguments)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(LEDGRA_PRIVATE_CUPSD), arguments);
    return script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit
           && script.exitCode() == 0;
}

bool startScheduler()
{
    return runScheduler({QStringLiteral("start"), schedulerDirectory(), QStringLiteral(LEDGRA_PPD_DIR),
                         QString::number(kSchedulerTimeout)});
}

// As if it crashed: no chance to finish what it was doing.
bool killScheduler()
{
    QFile pidFile(schedulerDirectory() + QStringLiteral("/cupsd.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    return pid > 0 && ::kill(pid, SIGKILL) == 0;
}

QByteArray standInPath()
{
    return schedulerDirectory().toLocal8Bit() + "/stand-in.sock";
}

// The program's worker takes the server from the environment at its first request; the test's
// own requests (lastJobId() first) keep going to the scheduler itself.
auto useStandIn()
{
    const QByteArray scheduler = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", standInPath());
    return qScopeGuard([scheduler] { qputenv("CUPS_SERVER", scheduler); });
}

bool allCompleted(const std::vector<CupsJob> &jobs)
{
    return std::all_of(jobs.begin(), jobs.end(),
                       [](const CupsJob &job) { return job.state == kJobCompleted; });
}

} // namespace

class PrintSchedulerTest final : public QObject
{
    Q_OBJECT

private:
    std::optional<ledgra::Startup> m_windows;

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Ledgra"));
        QVERIFY2(!schedulerDirectory().isEmpty(), "run through ctest: LEDGRA_CUPSD_DIR names the scheduler's directory");
        QVERIFY(startScheduler());
    }

    void cleanupTestCase() { runScheduler({QStringLiteral("stop"), schedulerDirectory()}); }

    void init()
    {
        LEDGRA_VERIFY_SCHEDULER_RUNS();
        m_windows.emplace(640, print::makeSystemPrintService());
    }
    void cleanup()
    {
        m_windows.reset();
        LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN();
    }

    // The notice of "+" at 500 opens while sheets are being sent and stays open until the run
    // has gone on behind it, or, should the run wait for the box, until the scheduler has
    // dropped the connection left idle meanwhile: every sheet the run hands over is sent and
    // finished. Setting the run to 1 once the box is closed ends it at its next sheet if it is
    // still going.
    void modalBoxLeftOpenDuringARunLosesNoSheet()
    {
        const int before = lastJobId(); // the test itself asks the scheduler, not the stand-in
        StandInScheduler standIn(standInPath(), qgetenv("CUPS_SERVER"), {});
        const auto restore = useStandIn();
        Form1->Label2->setText(QStringLiteral("500"));
        confirmNextPrintDialogWith("ledgra-600");
        QString notice;
        int sheetsBeforeTheBox = 0;
        // Answers error boxes once the notice is closed; none is expected.
        std::optional<MessageBoxRecorder> errors;
        // "+" is clicked once sheets are going out, so that its notice opens while one is
        // being sent; the box is answered from a timer of its own, since it runs its own
        // event loop.
        whenJobsAfter(before, [&] {
            // Looked for once the box runs its own loop.
            auto *boxOpen = new QTimer(Form1);
            connect(boxOpen, &QTimer::timeout, Form1, [&, boxOpen] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    return;
                boxOpen->stop();
                boxOpen->deleteLater();
                notice = box->text();
                sheetsBeforeTheBox = int(jobsAfter(before).size());
                const int closedBefore = standIn.closedByTheScheduler();
                auto *poll = new QTimer(box);
                connect(poll, &QTimer::timeout, box, [&, box, poll, closedBefore] {
                    if (int(jobsAfter(before).size()) < sheetsBeforeTheBox + 3
                        && standIn.closedByTheScheduler() == closedBefore)
                        return;
                    poll->stop();
                    Form1->Label2->setText(QStringLiteral("1"));
                    errors.emplace();
                    box->accept();
                });
                poll->start(20);
            });
            boxOpen->start(10);
            QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        });
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(errors.has_value(), (kSchedulerTimeout + 60) * 1000);
        QCOMPARE(notice, QStringLiteral("Sorry, maximum print run is 500 pages."));
        // The run has ended once its worker has hung up; every job it made is finished, and
        // sheets went on while the box was open.
        QTRY_VERIFY_WITH_TIMEOUT(standIn.clientsConnected() == 0, 60000);
        std::vector<CupsJob> jobs;
        QTRY_VERIFY_WITH_TIMEOUT((jobs = jobsAfter(before), allCompleted(jobs)), 60000);
        QVERIFY2(int(jobs.size()) > sheetsBeforeTheBox && jobs.size() <= 500u, qPrintable(QString::number(jobs.size())));
        QVERIFY2(errors->boxes().isEmpty(), qPrintable(errors->texts().join(u'\n')));
    }

    // The print dialog is left open, its printer's details shown, until the scheduler has
    // closed the connection lying idle meanwhile, as it does after its time-out; then the
    // scheduler hangs. Confirmed, the run reconnects, waits its deadline (short here) and says
    // that the scheduler does not answer.
    void idleConnectionClosedThenHungSchedulerIsTold()
    {
        StandInScheduler standIn(standInPath(), qgetenv("CUPS_SERVER"), {});
        const auto restore = useStandIn();
        m_windows.emplace(640, print::makeSystemPrintService({std::chrono::milliseconds(2000)}));
        MessageBoxRecorder boxes;

        QElapsedTimer clock;
        answerNextPrintDialog([&](print::PrintDialog &dialog) {
            choosePrinter(dialog, "ledgra-600");
            if (!QTest::qWaitFor([&] { return standIn.closedByTheScheduler() > 0; }, (kSchedulerTimeout + 30) * 1000))
                throw std::runtime_error("the scheduler never closed the idle connection");
            standIn.fallSilent();
            clock.start();
            dialog.accept();
        });
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes().isEmpty(), (kSchedulerTimeout + 60) * 1000);
        QVERIFY2(boxes.texts().size() == 1 && boxes.texts().front().startsWith(QString::fromLatin1(print::kNotAnswering)),
                 qPrintable(boxes.texts().join(u'\n')));
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }

    // The scheduler dies in the middle of a run: the run ends in an error report. Once it is
    // back, the next Print opens the dialog and prints.
    void printingRecoversOnceTheSchedulerIsBack()
    {
        MessageBoxRecorder boxes;
        Form1->Label2->setText(QStringLiteral("500"));
        confirmNextPrintDialogWith("ledgra-600");
        bool killed = false;
        whenJobsAfter(lastJobId(), [&killed] { killed = killScheduler(); });
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes().isEmpty(), 60000);
        QVERIFY(killed);
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().front().icon, QMessageBox::Critical);
        // In plain words, with the sheets that did go out.
        const QString error = boxes.boxes().front().text;
        QVERIFY2(QRegularExpression(QStringLiteral("^The print spooler (closed the connection; print again|at \\S+ cannot be "
                                                   "reached; check that the print service is running); "
                                                   "(\\d+ sheets were|1 sheet was|no sheet was) sent"
                                                   "(; one more sheet may still be waiting in the queue of ledgra-600)?\\.$"))
                     .match(error)
                     .hasMatch(),
                 qPrintable(error));

        // While it is away, Print says so: the dialog closes with the reason.
        boxes.clear();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes().isEmpty(), 20000);
        QCOMPARE(boxes.texts(),
                 QStringList{QString::fromStdString(print::cannotReach(qgetenv("CUPS_SERVER").toStdString(), true)) + u'.'});

        QVERIFY(startScheduler());
        boxes.clear();
        const int before = lastJobId();
        Form1->Label2->setText(QStringLiteral("2"));
        confirmNextPrintDialogWith("ledgra-600");
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        std::vector<CupsJob> jobs;
        QTRY_VERIFY_WITH_TIMEOUT((jobs = jobsAfter(before), jobs.size() == 2 && allCompleted(jobs)), 30000);
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    }
};

QTEST_MAIN(PrintSchedulerTest)
#include "PrintSchedulerTest.moc"
