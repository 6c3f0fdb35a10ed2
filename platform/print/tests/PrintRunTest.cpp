// The print run on its own, against stand-ins in front of the private scheduler that misbehave
// in the ways print servers do: answers delayed, trickled, refused at the HTTP level, hung up
// halfway, or held back while the scheduler is stopped. Whatever happens, the run ends in time,
// says what happened in plain words, and leaves no job behind waiting for its sheet; the count
// it tells is the count of sheets that reached the scheduler.
#include "print/core/PrintError.h"
#include "print/core/PrintRun.h"
#include "print/tests/CupsJobs.h"
#include "print/tests/RuledPageCheck.h"
#include "print/tests/StandInScheduler.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <ctime>
#include <functional>
#include <optional>

using namespace print::testing;
using namespace std::chrono_literals;
using print::PrintRun;
using print::RunResult;

namespace {

constexpr int kJobPending = 3;
constexpr int kJobHeld = 4;
constexpr int kJobCanceled = 7;
constexpr int kJobCompleted = 9;

// Whether a run starts from the printer list, as the window's does once its dialog listed the
// printers, or asks for its printer alone, as the command line's does.
enum class Listed { No, First };

// A run of `sheets` sheets on `printer`, a sheet handed over whenever the run asks for one:
// the sheets `drawn` in turn, or else a line. `requests`, when given, is read as the run is
// ready.
class Run final
{
public:
    Run(PrintRun::Timing timing, int sheets, const QByteArray &printer = "ledgra-600",
        std::vector<print::Sheet> drawn = {}, Listed listed = Listed::No, std::function<int()> requests = {})
        : m_thread(timing)
        , m_sheets(sheets)
        , m_drawn(std::move(drawn))
    {
        if (m_drawn.empty())
            m_drawn.push_back({{QPoint(10, 100), QPoint(500, 100), 2}});
        PrintRun *run = &m_thread.run();
        QObject::connect(run, &PrintRun::wantsSheet, &m_context, [this] {
            if (m_handedOver >= m_sheets)
                return;
            const print::Sheet sheet = m_drawn[std::size_t(m_handedOver) % m_drawn.size()];
            m_thread.addSheet(sheet);
            if (++m_handedOver == m_sheets)
                m_thread.endSheets();
        });
        QObject::connect(run, &PrintRun::sheetSent, &m_context, [this](int sent) { m_sent = sent; });
        // Before the run is handed its first sheet (the sheets go out from a later call on
        // this thread), so before it has made its first job.
        QObject::connect(run, &PrintRun::ready, &m_context, [this, requests = std::move(requests)] {
            m_readySeen = true;
            if (requests)
                m_requestsWhenReady = requests();
        });
        QObject::connect(run, &PrintRun::finished, &m_context, [this](const RunResult &result) { m_result = result; });
        if (listed == Listed::First)
            m_thread.listPrinters();
        m_thread.start({printer, 1, std::nullopt});
    }

    PrintRun &run() { return m_thread.run(); }
    // Once the run is ready, before it takes its first sheet (so before its first job).
    bool readySeen() const { return m_readySeen; }
    int requestsWhenReady() const { return m_requestsWhenReady; }
    int sent() const { return m_sent; }
    const std::optional<RunResult> &result() const { return m_result; }
    bool waitForResult(int ms) { return QTest::qWaitFor([this] { return m_result.has_value(); }, ms); }

private:
    print::PrintThread m_thread;
    QObject m_context;
    int m_sheets;
    std::vector<print::Sheet> m_drawn;
    int m_handedOver = 0;
    int m_sent = 0;
    bool m_readySeen = false;
    int m_requestsWhenReady = 0;
    std::optional<RunResult> m_result;
};

bool hasDocument(const CupsJob &job)
{
    return QFile::exists(job.document);
}

// The jobs after `before` once none is pending or printing any longer, or after 20 s as they
// stand. Called once a run has finished: the run sends nothing more.
std::vector<CupsJob> settledJobs(int before)
{
    std::vector<CupsJob> jobs;
    [[maybe_unused]] const bool settled = QTest::qWaitFor([&] {
        jobs = jobsAfter(before);
        return std::all_of(jobs.begin(), jobs.end(), [](const CupsJob &job) {
            return job.state == kJobCompleted || job.state == kJobCanceled || job.state == kJobHeld;
        });
    }, 20000);
    return jobs;
}

// No job is left waiting for its sheet, and the count told is the count of sheets the
// scheduler has.
QString leftBehind(const std::vector<CupsJob> &jobs, int told)
{
    int documents = 0;
    for (const CupsJob &job : jobs) {
        if (hasDocument(job))
            ++documents;
        else if (job.state != kJobCanceled)
            return QStringLiteral("job %1 is left in state %2 without its sheet").arg(job.id).arg(job.state);
    }
    if (documents != told)
        return QStringLiteral("%1 sheets reached the scheduler, %2 were told").arg(documents).arg(told);
    return {};
}

} // namespace

class PrintRunTest final : public QObject
{
    Q_OBJECT

private:
    QByteArray m_scheduler;
    QByteArray m_standInPath;
    // The requests of a run before its first job: the printer named, asked for with its
    // details (one request). Counted before any test, which each may run alone.
    int kRequestsBeforeTheFirstJob = 0;

    void useStandIn() { qputenv("CUPS_SERVER", m_standInPath); }

    // A run of 2 sheets through a stand-in that passes everything on.
    struct CountedRun
    {
        int before = 0;              // the last job before it
        int untilReady = 0;          // requests until it was ready for its first sheet
        int all = 0;                 // requests in all
        QByteArrayList lines;        // their first lines
        std::optional<RunResult> result;
    };
    CountedRun countedRun()
    {
        CountedRun counted;
        counted.before = lastJobId();
        StandInScheduler standIn(m_standInPath, m_scheduler, {});
        useStandIn();
        Run run({}, 2, "ledgra-600", {}, Listed::No, [&standIn] { return standIn.requests(); });
        if (QTest::qWaitFor([&] { return run.readySeen(); }, 30000))
            counted.untilReady = run.requestsWhenReady();
        if (run.waitForResult(30000))
            counted.result = run.result();
        counted.all = standIn.requests();
        counted.lines = standIn.requestLines();
        qputenv("CUPS_SERVER", m_scheduler);
        return counted;
    }
    int requestsBeforeTheFirstJob() const { return kRequestsBeforeTheFirstJob; }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("LEDGRA_CUPSD_DIR"), "run through ctest: the private scheduler's fixture sets the environment");
        m_scheduler = qgetenv("CUPS_SERVER");
        m_standInPath = qgetenv("LEDGRA_CUPSD_DIR") + "/run-stand-in.sock";
        // libcups keeps the server it first used for the test's own requests: the scheduler
        // itself, never a stand-in.
        lastJobId();
        const CountedRun counted = countedRun();
        QVERIFY2(counted.result && counted.untilReady > 0, counted.lines.join('\n').constData());
        kRequestsBeforeTheFirstJob = counted.untilReady;
        qInfo("%d requests before the first job", kRequestsBeforeTheFirstJob);
    }

    void init() { LEDGRA_VERIFY_SCHEDULER_RUNS(); }
    void cleanup() { qputenv("CUPS_SERVER", m_scheduler); }

    // The whole conversation of a run of 2 sheets: the requests before the first job (as
    // many every time), then a job and its document for each sheet.
    void aRunIsTheRequestsThisTestCounts()
    {
        const CountedRun counted = countedRun();
        QVERIFY(counted.result);
        QVERIFY2(counted.result->succeeded(), qPrintable(counted.result->message()));
        QCOMPARE(counted.result->message(), QStringLiteral("2 sheets were sent to ledgra-600"));
        QCOMPARE(counted.untilReady, kRequestsBeforeTheFirstJob);
        QVERIFY2(counted.all == kRequestsBeforeTheFirstJob + 4, counted.lines.join('\n').constData());
        QCOMPARE(leftBehind(settledJobs(counted.before), 2), QString());
    }

    // A sheet drawn as the one before but for its colour is a PDF of its own, and so is the
    // next one, drawn black again.
    void sheetsAlikeButForTheirColourAreEachDrawnInTheirs()
    {
        const int before = lastJobId();
        const QRgb colours[] = {qRgb(0, 0, 0), qRgb(70, 130, 180), qRgb(0, 0, 0)};
        std::vector<print::Sheet> drawn;
        for (const QRgb colour : colours)
            drawn.push_back({{QPoint(10, 100), QPoint(500, 100), 2, colour}});
        Run run({}, 3, "ledgra-600", drawn);
        QVERIFY(run.waitForResult(30000));
        QVERIFY2(run.result()->succeeded(), qPrintable(run.result()->message()));
        const auto jobs = settledJobs(before);
        QCOMPARE(jobs.size(), std::size_t(3));
        // One line on ledgra-600's page, 600 dpi with 150 dots of margin.
        ledgra::SystemsLayout line;
        line.left = 10;
        line.right = 500;
        line.systems = {{{{100}}, 90, 110}};
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const QString fault = systemsPageFault(jobs[i].document, 1, 600, QRect(150, 150, 4800, 6300), line, 2, colours[i]);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("sheet %1: %2").arg(i + 1).arg(fault)));
        }
    }

    // A scheduler that answers every request after 0.3 s, and a stop (Quit, Ctrl+C) before the
    // first request and during each request of the printer list, the printer's details and
    // the first three sheets: the request under way is waited for, whatever it left unfinished
    // is cancelled, and the count told is the sheets the scheduler holds.
    void stopAtAnyPointLeavesNoJobBehind_data()
    {
        QTest::addColumn<int>("request");
        QTest::newRow("stopped before the first request") << 0;
        for (int request = 1; request <= kRequestsBeforeTheFirstJob + 6; ++request)
            QTest::addRow("stopped during request %d", request) << request;
    }

    void stopAtAnyPointLeavesNoJobBehind()
    {
        QFETCH(int, request);
        const int before = lastJobId();
        StandInScheduler slow(m_standInPath, m_scheduler, {INT_MAX, 300ms});
        useStandIn();
        Run run({}, 50);
        QVERIFY(QTest::qWaitFor([&] { return slow.requests() >= request; }, 30000));
        QElapsedTimer clock;
        clock.start();
        run.run().stop();
        QVERIFY(run.waitForResult(10000));
        // The request under way (0.3 s) and the cleanup, well within the 3 s a stop may wait.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        const RunResult &result = *run.result();
        QVERIFY(result.stopped);
        QVERIFY(!result.sheetMayBeWaiting);
        QVERIFY(result.sheetsSent < 50);
        QCOMPARE(leftBehind(settledJobs(before), result.sheetsSent), QString());
    }

    // The scheduler stops while a job is being created (the request is held back and reaches
    // it only when it runs again, after the program has given up): the job it then makes is
    // found and cancelled once it answers.
    void aJobCreatedWhileTheSchedulerWasStoppedIsCancelled()
    {
        const int before = lastJobId();
        StandInScheduler stopped(m_standInPath, m_scheduler,
                                 {.answered = kRequestsBeforeTheFirstJob, .deliverLate = true});
        useStandIn();
        Run run({1000ms, 3000ms, 5000ms}, 3);
        // Runs again once the program has given the job up and hung up.
        QVERIFY(QTest::qWaitFor([&] { return stopped.hangUpsWhileKeptBack() > 0; }, 10000));
        stopped.revive();
        QVERIFY(run.waitForResult(15000));
        const RunResult &result = *run.result();
        QVERIFY2(result.message() == QString::fromLatin1(print::kNotAnswering) + QStringLiteral("; no sheet was sent"),
                 qPrintable(result.message() + u'\n' + QString::fromLatin1(stopped.requestLines().join('\n'))));
        const auto jobs = settledJobs(before);
        QCOMPARE(jobs.size(), std::size_t(1));
        QCOMPARE(jobs.front().state, kJobCanceled);
    }

    // The scheduler freezes at the job's creation and a stop comes: the run ends within the 3 s
    // a stop may wait (the request cut at half of it, the cleanup given up in time), and
    // says that a sheet may still be waiting.
    void aStopWhileTheSchedulerIsFrozenAtJobCreationEndsInTime()
    {
        StandInScheduler frozen(m_standInPath, m_scheduler, {.answered = kRequestsBeforeTheFirstJob});
        useStandIn();
        Run run({}, 3);
        QVERIFY(QTest::qWaitFor([&] { return frozen.requests() > kRequestsBeforeTheFirstJob; }, 10000));
        QElapsedTimer clock;
        clock.start();
        run.run().stop();
        QVERIFY(run.waitForResult(10000));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(run.result()->stopped);
        QVERIFY(run.result()->sheetMayBeWaiting);
    }

    // The scheduler never answers again: the message says a sheet may still be waiting.
    void aSchedulerThatNeverAnswersAgainIsSaidToMayHoldASheet()
    {
        StandInScheduler silent(m_standInPath, m_scheduler, {.answered = kRequestsBeforeTheFirstJob + 2});
        useStandIn();
        Run run({1000ms, 3000ms, 2000ms}, 3);
        QVERIFY(run.waitForResult(15000));
        QCOMPARE(run.result()->message(),
                 QString::fromLatin1(print::kNotAnswering)
                     + QStringLiteral("; 1 sheet was sent; one more sheet may still be waiting in the queue of ledgra-600"));
        silent.revive();
    }

    // A scheduler that sends its answer a byte every 0.5 s from the first request on: the
    // request is given up its deadline after it began. (The printer list's own trickle is
    // PrinterListTest's.)
    void aTricklingAnswerIsGivenUpInTime_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("boundMs");
        // libcups may wait a second of its own for a "100 Continue" before it asks again.
        QTest::newRow("the printer and its details") << 1 << 2000 + 3000;
    }

    void aTricklingAnswerIsGivenUpInTime()
    {
        QFETCH(int, from);
        QFETCH(int, boundMs);
        StandInScheduler trickling(m_standInPath, m_scheduler, {.trickle = 500ms, .trickleFrom = from});
        useStandIn();
        QElapsedTimer clock;
        clock.start();
        Run run({2000ms, 3000ms, 2000ms}, 1);
        QVERIFY(run.waitForResult(30000));
        QVERIFY2(clock.elapsed() < boundMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run.result()->message(), QString::fromLatin1(print::kNotAnswering));
    }

    // Refusals at the HTTP level are told as what they are, and leave no job.
    void httpRefusalsAreToldAsWhatTheyAre_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const int job = kRequestsBeforeTheFirstJob + 1;
        QTest::newRow("413 for a sheet") << job + 1 << 413
            << "The print spooler refused the sheet as too large (HTTP 413 Request Entity Too Large); its "
               "administrator can raise its request size limit; no sheet was sent";
        QTest::newRow("503 for a job") << job << 503
            << "The print spooler is not available now (HTTP 503 Service Unavailable); try again later; no sheet was sent";
        QTest::newRow("500 for a job") << job << 500
            << "The print spooler is not available now (HTTP 500 Internal Server Error); try again later; no sheet was sent";
        QTest::newRow("503 for the printer's details") << job - 1 << 503
            << "The print spooler is not available now (HTTP 503 Service Unavailable); try again later";
    }

    void httpRefusalsAreToldAsWhatTheyAre()
    {
        QFETCH(int, request);
        QFETCH(int, status);
        QFETCH(QString, message);
        const int before = lastJobId();
        StandInScheduler refusing(m_standInPath, m_scheduler, {.refuseAt = request, .refusal = status});
        useStandIn();
        Run run({}, 2);
        QVERIFY(run.waitForResult(30000));
        QCOMPARE(run.result()->message(), message);
        QCOMPARE(leftBehind(settledJobs(before), 0), QString());
    }

    // A connection hung up halfway through an answer: the printer is asked again and the run
    // goes through; a sheet's document is not sent again, the run says so, and its job is
    // counted if the sheet got in, else cancelled.
    void aHangUpHalfwayIsToldOrAskedAgain_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("the printer and its details") << kRequestsBeforeTheFirstJob << true;
        QTest::newRow("a sheet's document") << kRequestsBeforeTheFirstJob + 2 << false;
    }

    void aHangUpHalfwayIsToldOrAskedAgain()
    {
        QFETCH(int, request);
        QFETCH(bool, succeeds);
        const int before = lastJobId();
        StandInScheduler hangingUp(m_standInPath, m_scheduler, {.hangUpAt = request});
        useStandIn();
        Run run({}, 2);
        QVERIFY(run.waitForResult(30000));
        const RunResult &result = *run.result();
        QCOMPARE(result.succeeded(), succeeds);
        if (!succeeds)
            QVERIFY2(result.message().startsWith(QString::fromLatin1(print::kConnectionClosed)), qPrintable(result.message()));
        QCOMPARE(leftBehind(settledJobs(before), result.sheetsSent), QString());
    }

    // A job creation of a run on a paused printer goes unanswered (the scheduler, stopped, makes
    // the job once it runs again): the run looks for the job it may have made among the user's
    // unnamed jobs on the queue since it began and after its last known one, and cancels it. A
    // job waiting in the queue that is not that one stays: one of a run a few seconds before,
    // the run's own first, whose sheet is in, or one with a name that another program of the
    // user's printed meanwhile.
    void aLookupAfterALostJobCreationLeavesOtherWaitingJobsAlone_data()
    {
        QTest::addColumn<bool>("earlierRun");
        QTest::addColumn<int>("lostJob"); // which of the run's jobs goes unanswered
        QTest::addColumn<bool>("namedJobMeanwhile");
        QTest::newRow("a job of a run a few seconds before") << true << 1 << false;
        QTest::newRow("the run's own first job") << false << 2 << false;
        QTest::newRow("a named job printed meanwhile") << false << 1 << true;
    }

    void aLookupAfterALostJobCreationLeavesOtherWaitingJobsAlone()
    {
        QFETCH(bool, earlierRun);
        QFETCH(int, lostJob);
        QFETCH(bool, namedJobMeanwhile);
        const int k = requestsBeforeTheFirstJob();
        QVERIFY(k > 0);
        const int before = lastJobId();
        if (earlierRun) {
            Run earlier({}, 1, "ledgra-paused");
            QVERIFY(earlier.waitForResult(30000));
            QVERIFY2(earlier.result()->succeeded(), qPrintable(earlier.result()->message()));
            // The scheduler's clock, which stamps the jobs, is this machine's.
            const std::time_t madeBy = std::time(nullptr);
            QVERIFY(QTest::qWaitFor([&] { return std::time(nullptr) >= madeBy + 3; }, 10000));
        }
        // A job and its document for each sheet before the lost one.
        const int answered = k + 2 * (lostJob - 1);
        StandInScheduler stopped(m_standInPath, m_scheduler, {.answered = answered, .deliverLate = true});
        useStandIn();
        Run run({1000ms, 3000ms, 5000ms}, lostJob, "ledgra-paused");
        // Given up on the job, the run is looking for it: the scheduler runs again.
        QVERIFY(QTest::qWaitFor([&] { return stopped.requests() > answered + 1; }, 10000));
        if (namedJobMeanwhile)
            QVERIFY(printText("ledgra-paused", "report") > 0);
        stopped.revive();
        QVERIFY(run.waitForResult(15000));
        const std::vector<CupsJob> jobs = jobsAfter(before);
        for (const CupsJob &job : jobs)
            cancelJob(job);
        QCOMPARE(run.result()->message(), QString::fromLatin1(print::kNotAnswering)
                                              + (lostJob == 1 ? QStringLiteral("; no sheet was sent") : QStringLiteral("; 1 sheet was sent")));
        QCOMPARE(jobs.size(), std::size_t(2));
        QVERIFY2(jobs[0].state == kJobPending, qPrintable(QStringLiteral("the waiting job is in state %1").arg(jobs[0].state)));
        QVERIFY(hasDocument(jobs[0]));
        QCOMPARE(jobs[1].state, kJobCanceled);
    }

    // A run from the printer list, whose printer's details then come without its state (the
    // scheduler is not asked for it): the state the printer was listed with stands, and a run on
    // a paused printer says that the sheets wait.
    void detailsWithoutAStateLeaveTheListedOne()
    {
        const int before = lastJobId();
        // Request 1 lists the printers, request 2 asks for the chosen one's details.
        StandInScheduler stateless(m_standInPath, m_scheduler, {.withheld = "printer-state", .withholdFrom = 2});
        useStandIn();
        Run run({}, 1, "ledgra-paused", {}, Listed::First);
        QVERIFY(run.waitForResult(30000));
        const std::vector<int> operations = stateless.operations();
        QVERIFY(operations.size() >= 2);
        QCOMPARE(operations[0], 0x4002); // CUPS-Get-Printers
        QCOMPARE(operations[1], 0x000b); // Get-Printer-Attributes
        const std::vector<CupsJob> jobs = jobsAfter(before);
        for (const CupsJob &job : jobs)
            cancelJob(job);
        QCOMPARE(run.result()->message(), QStringLiteral("1 sheet was sent to ledgra-paused; the printer is paused: "
                                                         "the sheets wait in its queue until it is resumed"));
        QCOMPARE(jobs.size(), std::size_t(1));
    }

    // A printer is named as the scheduler tells queues apart, whatever the letter case; the run
    // prints on the queue (or instance) as it is listed.
    void aPrinterIsNamedInAnyLetterCase_data()
    {
        QTest::addColumn<QByteArray>("named");
        QTest::addColumn<QString>("message");
        QTest::newRow("as listed") << QByteArray("ledgra-600") << QStringLiteral("1 sheet was sent to ledgra-600");
        QTest::newRow("in capitals") << QByteArray("LEDGRA-600") << QStringLiteral("1 sheet was sent to ledgra-600");
        QTest::newRow("an instance, mixed") << QByteArray("Ledgra-600/Fine") << QStringLiteral("1 sheet was sent to ledgra-600/fine");
        QTest::newRow("none such") << QByteArray("LEDGRA-6000")
                                   << QStringLiteral("There is no printer LEDGRA-6000; lpstat -e lists the printers there are");
    }

    void aPrinterIsNamedInAnyLetterCase()
    {
        QFETCH(QByteArray, named);
        QFETCH(QString, message);
        Run run({}, 1, named);
        QVERIFY(run.waitForResult(30000));
        QCOMPARE(run.result()->message(), message);
    }

    // A stop while the run's first job is being created (its answer held back until the stop
    // has been asked for): the job is cancelled without its sheet, and none is told.
    void aStopDuringTheFirstJobCreationSendsNoSheet()
    {
        const int k = requestsBeforeTheFirstJob();
        QVERIFY(k > 0);
        const int before = lastJobId();
        StandInScheduler holding(m_standInPath, m_scheduler, {.answered = k});
        useStandIn();
        Run run({}, 3);
        QVERIFY(QTest::qWaitFor([&] { return holding.requests() > k; }, 30000));
        run.run().stop();
        holding.revive();
        QVERIFY(run.waitForResult(10000));
        const RunResult &result = *run.result();
        QVERIFY(result.stopped);
        QCOMPARE(result.sheetsSent, 0);
        QCOMPARE(result.message(), QStringLiteral("Printing was stopped; no sheet was sent"));
        const std::vector<CupsJob> jobs = settledJobs(before);
        QCOMPARE(jobs.size(), std::size_t(1));
        QCOMPARE(jobs.front().state, kJobCanceled);
        QVERIFY(!hasDocument(jobs.front()));
    }

    // The answer to the second sheet's document is lost: the run looks the job up once the
    // scheduler answers again, and counts the sheet when it arrived, else cancels the job.
    void aSheetWhoseAnswerWasLostCountsOnlyIfItArrived_data()
    {
        QTest::addColumn<bool>("arrived");
        QTest::newRow("it arrived, its answer was lost") << true;
        QTest::newRow("it was lost on the way") << false;
    }

    void aSheetWhoseAnswerWasLostCountsOnlyIfItArrived()
    {
        QFETCH(bool, arrived);
        const int k = requestsBeforeTheFirstJob();
        QVERIFY(k > 0);
        // A job and its document for each sheet.
        const int secondDocument = k + 4;
        const int before = lastJobId();
        StandInScheduler losing(m_standInPath, m_scheduler,
                                {.loseAt = arrived ? 0 : secondDocument, .dropAnswerAt = arrived ? secondDocument : 0});
        useStandIn();
        Run run({1000ms, 3000ms, 5000ms}, 3);
        QVERIFY(run.waitForResult(15000));
        const RunResult &result = *run.result();
        const QString message = arrived ? QString::fromLatin1(print::kConnectionClosed) + QStringLiteral("; 2 sheets were sent")
                                        : QString::fromLatin1(print::kNotAnswering) + QStringLiteral("; 1 sheet was sent");
        QVERIFY2(result.message() == message, qPrintable(result.message() + u'\n' + QString::fromLatin1(losing.requestLines().join('\n'))));
        const std::vector<CupsJob> jobs = settledJobs(before);
        QCOMPARE(jobs.size(), std::size_t(2));
        QCOMPARE(leftBehind(jobs, result.sheetsSent), QString());
    }
};

QTEST_MAIN(PrintRunTest)
#include "PrintRunTest.moc"
