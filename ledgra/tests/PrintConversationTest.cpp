// The Print command against a stand-in in front of the private scheduler that answers the first
// N requests and then falls silent, for N across the whole conversation of a 2-sheet print
// (printers, details, each sheet's job and document): whatever request goes unanswered, the
// command ends in the error report within the deadline, the window keeps answering, every sheet
// that went out is counted in the message and no created job is left waiting in the queue.
// And Quit, in each state in which the program waits for the scheduler, ends the program within
// a second. The service's deadline is short here; PrintStallTest pins the real one.
#include "CupsJobs.h"
#include "Ledgra1.h"
#include "MessageBoxRecorder.h"
#include "PrintDialog.h"
#include "PrintDialogAnswer.h"
#include "StandInScheduler.h"
#include "Startup.h"
#include "SystemPrintService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <optional>

using namespace print::testing;
using ledgra::Form1;

namespace {

constexpr std::chrono::milliseconds kDeadline{1000};
constexpr int kJobCanceled = 7;
constexpr int kJobCompleted = 9;

// Sheets a message says went out; 0 when it says nothing of sheets.
int sheetsSentIn(const QString &message)
{
    const auto match = QRegularExpression(QStringLiteral("; (no|1|\\d+) sheets? (was|were) sent\\.$")).match(message);
    if (!match.hasMatch() || match.captured(1) == QLatin1String("no"))
        return 0;
    return match.captured(1).toInt();
}

// The longest time the window's thread went without handling its events.
class Liveness final
{
public:
    Liveness()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestGapMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

} // namespace

class PrintConversationTest final : public QObject
{
    Q_OBJECT

private:
    QByteArray scheduler_;
    QByteArray standInPath_;
    int printRequests_ = 0;  // a whole 2-sheet print
    int dialogRequests_ = 0; // printers and the chosen printer's details

    // A stand-in answering `answered` requests, the windows with the real service, and the
    // dialog answered with the default printer once its properties are there.
    struct Session
    {
        StandInScheduler standIn;
        std::optional<ledgra::Startup> windows;
        MessageBoxRecorder boxes;
        QPointer<QTimer> answer;

        Session(const QByteArray &path, const QByteArray &scheduler, int answered)
            : standIn(path, scheduler, StandInScheduler::Behaviour{answered})
        {
            qputenv("CUPS_SERVER", path);
            windows.emplace(640, print::makeSystemPrintService({kDeadline}));
            Form1->Label2->setText(QStringLiteral("2"));
            answer = answerNextPrintDialog([](print::PrintDialog &dialog) {
                waitForProperties(dialog);
                dialog.accept();
            });
        }
        ~Session() { delete answer; }
    };

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Ledgra"));
        scheduler_ = qgetenv("CUPS_SERVER");
        QVERIFY2(!qEnvironmentVariableIsEmpty("LEDGRA_CUPSD_DIR"), "run through ctest: the private scheduler's fixture sets the environment");
        standInPath_ = qgetenv("LEDGRA_CUPSD_DIR") + "/stand-in.sock";

        // The whole conversation, all of it answered.
        {
            const int before = lastJobId();
            Session session(standInPath_, scheduler_, INT_MAX);
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
            QCOMPARE(jobsOnceThere(before, 2).size(), std::size_t(2));
            QTRY_VERIFY(session.standIn.requests() > 0 && session.windows);
            QTest::qWait(200);
            QVERIFY2(session.boxes.boxes().isEmpty(), qPrintable(session.boxes.texts().join(u'\n')));
            printRequests_ = session.standIn.requests();
        }
        // The dialog's part of it.
        {
            Session session(standInPath_, scheduler_, INT_MAX);
            delete session.answer;
            answerNextPrintDialog([](print::PrintDialog &dialog) {
                waitForProperties(dialog);
                dialog.reject();
            });
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
            dialogRequests_ = session.standIn.requests();
        }
        // Two requests for each sheet: its job, and its document.
        QCOMPARE(printRequests_, dialogRequests_ + 4);
        qInfo("a 2-sheet print is %d requests, %d of them for the dialog", printRequests_, dialogRequests_);
    }

    void cleanup() { qputenv("CUPS_SERVER", scheduler_); }

    void silenceAtAnyRequestEndsInAMessage_data()
    {
        QTest::addColumn<int>("answered");
        for (int answered = 0; answered < printRequests_; ++answered)
            QTest::addRow("silent from request %d", answered + 1) << answered;
    }

    void silenceAtAnyRequestEndsInAMessage()
    {
        QFETCH(int, answered);
        const int before = lastJobId();
        Session session(standInPath_, scheduler_, answered);
        const Liveness liveness;
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        // The last sheet may still be on its way when the command returns.
        QTRY_VERIFY_WITH_TIMEOUT(!session.boxes.boxes().isEmpty(), 10000);
        const qint64 reportedAfter = clock.elapsed();
        session.standIn.revive();

        QCOMPARE(session.boxes.boxes().size(), 1);
        const QString message = session.boxes.boxes().front().text;
        QVERIFY2(message.startsWith(QStringLiteral("The print spooler does not answer")), qPrintable(message));
        // Each request waits its deadline at most, and libcups up to a second more before
        // it looks; the dialog may wait once for the details and once more for the run.
        QVERIFY2(reportedAfter < 3 * (kDeadline.count() + 1000), qPrintable(QString::number(reportedAfter)));
        QVERIFY2(liveness.longestGapMs() < 500, qPrintable(QString::number(liveness.longestGapMs())));

        // Every job is either printed, and counted in the message, or cancelled.
        std::vector<CupsJob> jobs;
        const auto settled = [&] {
            jobs = jobsAfter(before);
            return std::all_of(jobs.begin(), jobs.end(), [](const CupsJob &job) {
                return job.state == kJobCompleted || job.state == kJobCanceled;
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 15000);
        const auto printed = std::count_if(jobs.begin(), jobs.end(),
                                           [](const CupsJob &job) { return job.state == kJobCompleted; });
        QCOMPARE(int(printed), sheetsSentIn(message));
    }

    // Quit while the program waits for an answer ends it, windows and print service gone,
    // within a second.
    void quitEndsTheProgramWhateverWaits_data()
    {
        QTest::addColumn<int>("answered");
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("dialog open, printer list unanswered") << 0 << false;
        QTest::newRow("dialog open, details unanswered") << dialogRequests_ - 1 << false;
        QTest::newRow("a sheet's document unanswered in the run") << printRequests_ - 3 << false;
        QTest::newRow("the last sheet unanswered after the command") << printRequests_ - 2 << false;
        QTest::newRow("close box, a sheet's document unanswered") << printRequests_ - 3 << true;
    }

    void quitEndsTheProgramWhateverWaits()
    {
        QFETCH(int, answered);
        QFETCH(bool, closeBox);
        auto session = std::make_unique<Session>(standInPath_, scheduler_, answered);
        if (answered < dialogRequests_)
            delete session->answer; // the dialog stays open
        QElapsedTimer clock;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            // Once the request that goes unanswered has been made, and a moment after.
            if (session->standIn.requests() <= answered || clock.isValid())
                return;
            QTimer::singleShot(200, [&] {
                clock.start();
                if (closeBox)
                    Form1->close();
                else
                    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
            });
            clock.start();
            clock.invalidate();
            poll.stop();
        });
        poll.start(5);
        QTimer::singleShot(0, [] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); });
        QTimer watchdog;
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(30000);
        QCOMPARE(QApplication::exec(), 0);
        session.reset();
        QVERIFY(clock.isValid());
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }
};

QTEST_MAIN(PrintConversationTest)
#include "PrintConversationTest.moc"
