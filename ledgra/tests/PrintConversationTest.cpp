// The Print command against a stand-in in front of the private scheduler that answers the first
// N requests and then falls silent, for N across the whole conversation of a 2-sheet print
// (printers, details, each sheet's job and document): whatever request goes unanswered, the
// command ends in the error report within the deadline, the window keeps answering, every sheet
// that went out is counted in the message and no created job is left waiting in the queue.
// And Quit, in each state in which the program waits for the scheduler, ends the program within
// a second. The service's deadline is short here; PrintStallTest pins the real one.
#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/Startup.h"
#include "print/core/PrintError.h"
#include "print/core/PrintRun.h"
#include "print/tests/CupsJobs.h"
#include "print/tests/PrintDialogAnswer.h"
#include "print/tests/StandInScheduler.h"
#include "print/ui/PrintDialog.h"
#include "print/ui/SystemPrintService.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>

using namespace print::testing;
using ledgra::Form1;

namespace {

constexpr std::chrono::milliseconds kDeadline{1000};
// Short here too: how long Quit waits for the request under way, and how long a failed run
// tries to learn what became of a job that went unanswered.
constexpr print::PrintRun::Timing kTiming{kDeadline, std::chrono::milliseconds(3000), std::chrono::milliseconds(3000)};
constexpr int kJobCanceled = 7;
constexpr int kJobCompleted = 9;

// Sheets a message says went out; 0 when it says nothing of sheets.
int sheetsSentIn(const QString &message)
{
    const auto match = QRegularExpression(QStringLiteral("; (no|1|\\d+) sheets? (was|were) sent[;.]")).match(message);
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

// Clicks Print, and `quit()` once `due()` holds; returns once the program's event loop has ended,
// with its exit code (99: it had not ended after 10 s).
int printThenQuit(const std::function<bool()> &due, const std::function<void()> &quit)
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!due())
            return;
        poll.stop();
        quit();
    });
    poll.start(5);
    QTimer::singleShot(0, [] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    return QApplication::exec();
}

} // namespace

class PrintConversationTest final : public QObject
{
    Q_OBJECT

private:
    QByteArray m_scheduler;
    QByteArray m_standInPath;
    int m_printRequests = 0;  // a whole 2-sheet print
    int m_dialogRequests = 0; // printers and the chosen printer's details

    // A stand-in answering `answered` requests, the windows with the real service, and the
    // dialog answered with the default printer once its properties are there.
    struct Session
    {
        StandInScheduler standIn;
        std::optional<ledgra::Startup> windows;
        MessageBoxRecorder boxes;
        QPointer<QTimer> answer;

        Session(const QByteArray &path, const QByteArray &scheduler, int answered,
                print::PrintRun::Timing timing = kTiming)
            : standIn(path, scheduler, StandInScheduler::Behaviour{answered})
        {
            qputenv("CUPS_SERVER", path);
            windows.emplace(640, print::makeSystemPrintService(timing));
            Form1->Label2->setText(QStringLiteral("2"));
            answer = answerNextPrintDialog([](print::PrintDialog &dialog) {
                waitForProperties(dialog);
                dialog.accept();
            });
        }
        ~Session() { delete answer; }
    };

private slots:
    // A scheduler that died in an earlier test is told at once, not as missing answers.
    void init() { LEDGRA_VERIFY_SCHEDULER_RUNS(); }

    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Ledgra"));
        m_scheduler = qgetenv("CUPS_SERVER");
        QVERIFY2(!qEnvironmentVariableIsEmpty("LEDGRA_CUPSD_DIR"), "run through ctest: the private scheduler's fixture sets the environment");
        m_standInPath = qgetenv("LEDGRA_CUPSD_DIR") + "/stand-in.sock";

        // The whole conversation, all of it answered.
        {
            const int before = lastJobId();
            Session session(m_standInPath, m_scheduler, INT_MAX);
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
            QCOMPARE(jobsOnceThere(before, 2).size(), std::size_t(2));
            // Counted once the run has ended: its worker has hung up.
            QTRY_VERIFY(session.standIn.requests() > 0 && session.standIn.clientsConnected() == 0);
            QVERIFY2(session.boxes.boxes().isEmpty(), qPrintable(session.boxes.texts().join(u'\n')));
            m_printRequests = session.standIn.requests();
        }
        // The dialog's part of it.
        {
            Session session(m_standInPath, m_scheduler, INT_MAX);
            delete session.answer;
            bool answered = false;
            answerNextPrintDialog([&answered](print::PrintDialog &dialog) {
                waitForProperties(dialog);
                answered = true;
                dialog.reject();
            });
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
            // Counted once the dialog's worker has gone with it.
            QTRY_VERIFY(answered && session.standIn.clientsConnected() == 0);
            m_dialogRequests = session.standIn.requests();
        }
        // Two requests for each sheet: its job, and its document.
        QCOMPARE(m_printRequests, m_dialogRequests + 4);
        qInfo("a 2-sheet print is %d requests, %d of them for the dialog", m_printRequests, m_dialogRequests);
    }

    void cleanup()
    {
        qputenv("CUPS_SERVER", m_scheduler);
        LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN();
    }

    void silenceAtAnyRequestEndsInAMessage_data()
    {
        QTest::addColumn<int>("answered");
        for (int answered = 0; answered < m_printRequests; ++answered)
            QTest::addRow("silent from request %d", answered + 1) << answered;
    }

    // The scheduler falls silent at one request and comes back once the program has given it
    // up. Where a question went unanswered, it is asked again and the print goes through;
    // otherwise the message comes within the deadlines and says how many sheets went out.
    // Either way every job is printed, and counted, or cancelled: none is left waiting.
    void silenceAtAnyRequestEndsInAMessage()
    {
        QFETCH(int, answered);
        const int before = lastJobId();
        Session session(m_standInPath, m_scheduler, answered);
        const Liveness liveness;
        QElapsedTimer clock;
        clock.start();
        // Back once the program has given the unanswered request up and hung up.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            if (session.standIn.hangUpsWhileKeptBack() > 0) {
                session.standIn.revive();
                poll.stop();
            }
        });
        poll.start(5);
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);

        std::vector<CupsJob> jobs;
        const auto settled = [&] {
            jobs = jobsAfter(before);
            return std::all_of(jobs.begin(), jobs.end(), [](const CupsJob &job) {
                return job.state == kJobCompleted || job.state == kJobCanceled;
            });
        };
        const auto printed = [&] {
            return int(std::count_if(jobs.begin(), jobs.end(),
                                     [](const CupsJob &job) { return job.state == kJobCompleted; }));
        };
        QTRY_VERIFY_WITH_TIMEOUT(!session.boxes.boxes().isEmpty() || (settled() && printed() == 2), 15000);
        const qint64 endedAfter = clock.elapsed();
        QVERIFY2(liveness.longestGapMs() < 500, qPrintable(QString::number(liveness.longestGapMs())));
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 15000);
        if (session.boxes.boxes().isEmpty()) {
            QCOMPARE(printed(), 2);
            return;
        }
        QCOMPARE(session.boxes.boxes().size(), 1);
        const QString message = session.boxes.boxes().front().text;
        QVERIFY2(message.startsWith(QString::fromLatin1(print::kNotAnswering)), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("may still be waiting")), qPrintable(message));
        // Each request waits its deadline at most, the dialog once for the details and once
        // more for the run; and a cleanup its own time.
        QVERIFY2(endedAfter < 3 * kDeadline.count() + 3000 + 1000, qPrintable(QString::number(endedAfter)));
        QCOMPARE(printed(), sheetsSentIn(message));
    }

    // Quit while the program waits for an answer ends it, windows and print service gone:
    // within a second while only the dialog waits; after the 3 s a run waits for the request
    // under way and its cleanup when a sheet is unanswered, up to a second that libcups may
    // wait on its own before it looks whether to go on, and a moment to take the run down.
    void quitEndsTheProgramWhateverWaits_data()
    {
        QTest::addColumn<int>("answered");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<int>("boundMs");
        constexpr int kRunBound = 3000 + 1000 + 300;
        QTest::newRow("dialog open, printer list unanswered") << 0 << false << 1000;
        QTest::newRow("dialog open, details unanswered") << m_dialogRequests - 1 << false << 1000;
        QTest::newRow("a sheet's document unanswered in the run") << m_printRequests - 3 << false << kRunBound;
        QTest::newRow("the last sheet unanswered after the command") << m_printRequests - 2 << false << kRunBound;
        QTest::newRow("close box, a sheet's document unanswered") << m_printRequests - 3 << true << kRunBound;
    }

    void quitEndsTheProgramWhateverWaits()
    {
        QFETCH(int, answered);
        QFETCH(bool, closeBox);
        QFETCH(int, boundMs);
        auto session = std::make_unique<Session>(m_standInPath, m_scheduler, answered);
        if (answered < m_dialogRequests)
            delete session->answer; // the dialog stays open
        QElapsedTimer clock;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            // Once the request that goes unanswered has been sent whole: the program waits.
            if (session->standIn.wholeRequests() <= answered)
                return;
            poll.stop();
            clock.start();
            if (closeBox)
                Form1->close();
            else
                QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        });
        poll.start(5);
        QTimer::singleShot(0, [] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); });
        QTimer watchdog;
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(30000);
        QCOMPARE(QApplication::exec(), 0);
        session.reset();
        QVERIFY(clock.isValid());
        QVERIFY2(clock.elapsed() < boundMs, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }

    // Quit while a sheet's document goes unanswered, and the scheduler never answers again: with
    // no window left to tell it in, the terminal is told that the sheet may still be waiting.
    void quitWithASheetUnansweredSaysOnTheTerminalThatItMayWait()
    {
        const int answered = m_printRequests - 3;
        Session session(m_standInPath, m_scheduler, answered);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Printing was stopped; no sheet was sent; one more sheet may still be waiting in the queue of ledgra-600$")));
        QCOMPARE(printThenQuit([&] { return session.standIn.requests() > answered; },
                               [] { QTest::mouseClick(Form1->Button2, Qt::LeftButton); }),
                 0);
    }

    // Quit while the run's first job goes unanswered waits for that request (for up to 40 s
    // here); a second Quit meanwhile ends the program at once.
    void aSecondQuitEndsTheProgramAtOnce()
    {
        constexpr std::chrono::milliseconds patient{60000};
        Session session(m_standInPath, m_scheduler, m_dialogRequests, {patient, patient, kTiming.recovery});
        bool firstQuitWaited = false;
        QElapsedTimer clock;
        const int code = printThenQuit([&] { return session.standIn.requests() > m_dialogRequests; }, [&] {
            QTest::mouseClick(Form1->Button2, Qt::LeftButton);
            // Run only if the first Quit left the event loop going.
            QTimer::singleShot(0, [&] {
                firstQuitWaited = true;
                clock.start();
                QTest::mouseClick(Form1->Button2, Qt::LeftButton);
            });
        });
        QCOMPARE(code, 0);
        QVERIFY(firstQuitWaited);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }
};

QTEST_MAIN(PrintConversationTest)
#include "PrintConversationTest.moc"
