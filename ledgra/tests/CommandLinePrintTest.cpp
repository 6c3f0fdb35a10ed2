// The printer program's --print as a user runs it from a shell with no display, into the
// private CUPS scheduler of the test fixture: the jobs it makes and the pages they carry, its
// failures, a signal during a run, and a scheduler that never answers.
#include "ledgra/layout/SheetLayout.h"
#include "ledgra/layout/SystemsLayout.h"
#include "ledgra/tests/LedgraCommand.h"
#include "print/core/PrintError.h"
#include "print/tests/CupsJobs.h"
#include "print/tests/PageReadback.h"
#include "print/tests/RuledPageCheck.h"
#include "print/tests/StandInScheduler.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

using namespace print::testing;
using namespace ledgra::testing;
using ledgra::ScoreKind;

namespace {

constexpr int kJobCanceled = 7;
constexpr int kJobCompleted = 9;

// The jobs after `before` once every one has ended, printed or cancelled.
std::vector<CupsJob> settledJobsAfter(int before)
{
    std::vector<CupsJob> jobs;
    [[maybe_unused]] const bool settled = QTest::qWaitFor(
        [&] {
            jobs = jobsAfter(before);
            return std::all_of(jobs.begin(), jobs.end(), [](const CupsJob &job) {
                return job.state == kJobCompleted || job.state == kJobCanceled;
            });
        },
        30000);
    return jobs;
}

int completed(const std::vector<CupsJob> &jobs)
{
    return int(std::count_if(jobs.begin(), jobs.end(), [](const CupsJob &job) { return job.state == kJobCompleted; }));
}

// A server on localhost whose queue of connections is full: the kernel drops a new
// connection's first packet, so connecting to it waits for the connect's own time-out.
struct ServerWithAFullQueue
{
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::vector<int> waiting;
    int port = 0;

    ServerWithAFullQueue()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 0) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        for (int i = 0; i < 3; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            [[maybe_unused]] const int connecting = ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
            waiting.push_back(client);
        }
        port = ntohs(address.sin_port);
    }

    ~ServerWithAFullQueue()
    {
        for (int client : waiting)
            ::close(client);
        ::close(listener);
    }
};

} // namespace

// A scheduler that takes connections and never answers, and the program's environment that
// points at it.
struct SilentScheduler
{
    QTemporaryDir dir{QStringLiteral("/tmp/ledgra-silent-XXXXXX")}; // a short socket path
    QByteArray socket = dir.filePath(QStringLiteral("cups.sock")).toLocal8Bit();
    StandInScheduler standIn{socket, QByteArray(), {}};

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = environmentWithoutDisplay();
        environment.insert(QStringLiteral("CUPS_SERVER"), QString::fromLocal8Bit(socket));
        return environment;
    }
};

class CommandLinePrintTest final : public QObject
{
    Q_OBJECT

private slots:
    // A scheduler that died in an earlier test is told at once, not as missing answers.
    void init() { LEDGRA_VERIFY_SCHEDULER_RUNS(); }

    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("LEDGRA_CUPSD_DIR"))
            QFAIL("run through ctest: the private scheduler's fixture sets the environment");
    }

    // Each row: what is asked, where the jobs go and how, and the page each must carry.
    void sheetsAreJobsRuledAtThePrintersResolution_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QRect>("printable");
        QTest::addColumn<ScoreKind>("kind");
        QTest::addColumn<int>("pen");
        // The scheduler's default queue: 600 dpi, US Letter less 18 pt margins.
        QTest::newRow("2 sheets on the default printer")
            << arguments({"--sheets", "2"}) << 2 << QStringLiteral("ledgra-600") << 1 << QStringLiteral("600dpi")
            << 600 << QRect(150, 150, 4800, 6300) << ScoreKind::Full << 2;
        // Its own default resolution of 360 x 720 dpi, on its default A4 less 12 pt margins.
        QTest::newRow("a printer named, copies, short score, stave width 3")
            << arguments({"--printer", "ledgra-odd", "--copies", "2", "--short", "--stave-width", "3"}) << 1
            << QStringLiteral("ledgra-odd") << 2 << QStringLiteral("360x720dpi") << 720
            << QRect(120, 120, 5710, 8180) << ScoreKind::Short << 3;
        // The user's saved options of an instance ask for 1200 dpi.
        QTest::newRow("an instance with saved options")
            << arguments({"--printer", "ledgra-600/fine"}) << 1 << QStringLiteral("ledgra-600")
            << 1 << QStringLiteral("1200dpi") << 1200 << QRect(300, 300, 9600, 12600) << ScoreKind::Full << 2;
    }

    void sheetsAreJobsRuledAtThePrintersResolution()
    {
        QFETCH(QStringList, options);
        QFETCH(int, sheets);
        QFETCH(QString, queue);
        QFETCH(int, copies);
        QFETCH(QString, resolution);
        QFETCH(int, dpi);
        QFETCH(QRect, printable);
        QFETCH(ScoreKind, kind);
        QFETCH(int, pen);

        const int before = lastJobId();
        const CommandRun run = runLedgra(QStringList{QStringLiteral("--print")} + options);
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));
        const QString destination = options.contains(QStringLiteral("--printer"))
                                        ? options.at(options.indexOf(QStringLiteral("--printer")) + 1)
                                        : queue;
        QCOMPARE(run.standardError, sheets == 1 ? QStringLiteral("ledgra: 1 sheet was sent to %1\n").arg(destination)
                                                : QStringLiteral("ledgra: %1 sheets were sent to %2\n").arg(sheets).arg(destination));
        QCOMPARE(run.standardOutput, QString());

        const auto jobs = jobsOnceThere(before, std::size_t(sheets));
        QCOMPARE(jobs.size(), std::size_t(sheets));
        const auto layout = ledgra::sheetLayout(printable.width(), printable.height(), kind);
        for (const CupsJob &job : jobs) {
            QCOMPARE(job.queue, queue);
            QCOMPARE(job.name, QString());
            QCOMPARE(job.copies, copies);
            QCOMPARE(job.resolution, resolution);
            const QString fault = ruledPageFault(job.document, dpi, printable, layout, pen);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("job %1: %2").arg(job.id).arg(fault)));
        }
    }

    // The instance's saved options go with every job, as lp -d would send them; the printer's
    // description listed beside them does not.
    void savedOptionsGoWithEachJob()
    {
        const int before = lastJobId();
        const CommandRun run = runLedgra(arguments({"--print", "--printer", "ledgra-600/duplex", "--sheets", "2"}));
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));
        const auto jobs = jobsOnceThere(before, 2);
        QCOMPARE(jobs.size(), std::size_t(2));
        for (const CupsJob &job : jobs) {
            QCOMPARE(job.queue, QStringLiteral("ledgra-600"));
            QCOMPARE(job.sides, QStringLiteral("two-sided-long-edge"));
            QCOMPARE(job.numberUp, 2);
            QCOMPARE(job.resolution, QStringLiteral("600dpi"));
            for (const char *name : {"printer-info", "printer-location", "device-uri", "printer-state"})
                QVERIFY2(!job.attributes.contains(QLatin1String(name)), name);
        }
    }

    // A page of systems goes to the printer as --output writes it, laid out on the printer's
    // printable area in its dots: every line, bar line and colour read back from the kept
    // document, and the staff height asked for true in the printer's dots.
    void systemsAreJobsRuledAtThePrintersResolution_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QRect>("printable");
        QTest::addColumn<std::vector<int>>("staves");
        QTest::addColumn<int>("staffHeight"); // hundredths of a millimetre, or 0
        QTest::addColumn<int>("bars");
        QTest::addColumn<int>("pen");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("guitar, 4 bars, steelblue, pen 3, on the default printer")
            << arguments({"--layout", "guitar", "--bars", "4", "--line-colour", "steelblue", "--stave-width", "3",
                          "--sheets", "2"})
            << 2 << 600 << QRect(150, 150, 4800, 6300) << std::vector<int>{5, 6} << 0 << 4 << 3 << qRgb(70, 130, 180);
        QTest::newRow("choir of 7 mm staves, 2 bars, grey, at 720 dpi")
            << arguments({"--printer", "ledgra-odd", "--layout", "choir", "--staff-height", "7", "--bars", "2",
                          "--line-color", "#808080"})
            << 1 << 720 << QRect(120, 120, 5710, 8180) << std::vector<int>{5, 5, 5, 5} << 700 << 2 << 2
            << qRgb(128, 128, 128);
    }

    void systemsAreJobsRuledAtThePrintersResolution()
    {
        QFETCH(QStringList, options);
        QFETCH(int, sheets);
        QFETCH(int, dpi);
        QFETCH(QRect, printable);
        QFETCH(std::vector<int>, staves);
        QFETCH(int, staffHeight);
        QFETCH(int, bars);
        QFETCH(int, pen);
        QFETCH(QRgb, colour);

        const int before = lastJobId();
        const CommandRun run = runLedgra(QStringList{QStringLiteral("--print")} + options);
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));
        const auto jobs = jobsOnceThere(before, std::size_t(sheets));
        QCOMPARE(jobs.size(), std::size_t(sheets));
        const auto fit = ledgra::layOutSystems(printable.width(), printable.height(), dpi,
                                               ledgra::SystemsPage{staves, 0, staffHeight, bars});
        QVERIFY(fit.layout);
        for (const CupsJob &job : jobs) {
            const QString fault = systemsPageFault(job.document, 1, dpi, printable, *fit.layout, pen, colour);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("job %1: %2").arg(job.id).arg(fault)));
        }
        if (staffHeight > 0) {
            const PageImage page(jobs.front().document, 1, dpi);
            const auto lines = page.horizontalLines(QRect(printable.center().x(), 0, 8, page.size().height()), colour);
            QVERIFY(lines.size() >= 5);
            const double expected = staffHeight / 100.0 / 25.4 * dpi;
            QVERIFY2(std::abs(lines[4].centre - lines[0].centre - expected) <= 1.0,
                     qPrintable(QStringLiteral("the first staff is %1 dots high, exactly %2")
                                    .arg(lines[4].centre - lines[0].centre).arg(expected)));
        }
    }

    void failuresAreToldAndLeaveNoJob_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("a queue that refuses jobs")
            << arguments({"--printer", "ledgra-reject", "--sheets", "2"}) << 1
            << QStringLiteral("ledgra: The printer ledgra-reject does not accept jobs: Out of paper; no sheet was sent\n");
        QTest::newRow("a printer that does not exist")
            << arguments({"--printer", "ledgra-none"}) << 1
            << QStringLiteral("ledgra: There is no printer ledgra-none; lpstat -e lists the printers there are\n");
        // The default printer's 6300 dots at 600 dpi are 266.7 mm, 240.4 of them for the systems:
        // two choir systems of 12 mm staves take 183 mm, three 282.
        QTest::newRow("systems that do not fit on the printer's paper")
            << arguments({"--layout", "choir", "--staff-height", "12", "--systems", "3"}) << 2
            << QStringLiteral("ledgra: 3 systems of 5\\+5\\+5\\+5 with staves 12 mm high do not fit on the "
                              "printer's paper; 2 fit\n");
        QTest::newRow("copies out of range") << arguments({"--copies", "0"}) << 2
                                             << QStringLiteral("ledgra: --copies takes a whole number from 1 to 999, .*\n");
    }

    void failuresAreToldAndLeaveNoJob()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const int before = lastJobId();
        const CommandRun run = runLedgra(QStringList{QStringLiteral("--print")} + options);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(message)).match(run.standardError).hasMatch(),
                 qPrintable(run.standardError));
        QCOMPARE(jobsAfter(before).size(), std::size_t(0));
    }

    // Ctrl+C in the middle of a run: no sheet more is handed over, the program says how many
    // went out, and every job it made is either printed, and counted, or cancelled.
    void signalStopsARunAndSaysHowManySheetsWereSent()
    {
        const int before = lastJobId();
        QProcess process;
        prepareLedgra(process, arguments({"--print", "--sheets", "500"}));
        process.start();
        QVERIFY(process.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return lastJobId() > before || process.state() == QProcess::NotRunning; }, 30000));
        QVERIFY2(process.state() == QProcess::Running && process.processId() > 0,
                 process.readAllStandardError().constData());
        ::kill(pid_t(process.processId()), SIGINT);
        const CommandRun run = finishRun(process, 15000);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 128 + SIGINT);
        const auto match = QRegularExpression(QStringLiteral("^ledgra: Printing was stopped; (\\d+) sheets? (was|were) sent\n$"))
                               .match(run.standardError);
        QVERIFY2(match.hasMatch(), qPrintable(run.standardError));
        const int sent = match.captured(1).toInt();
        QVERIFY2(sent >= 1 && sent < 500, qPrintable(run.standardError));
        const auto jobs = settledJobsAfter(before);
        QCOMPARE(completed(jobs), sent);
        QVERIFY2(int(jobs.size()) <= sent + 1, qPrintable(QString::number(jobs.size())));
        // A job the signal left without its sheet was cancelled, not left waiting.
        constexpr int kCanceled = 7;
        constexpr int kCompleted = 9;
        for (const CupsJob &job : jobs)
            QVERIFY2(job.state == kCompleted || job.state == kCanceled, qPrintable(QString::number(job.state)));
    }

    // A second signal leaves at once, even while a job's request keeps the program waiting
    // (a question under way a first signal gives up at once).
    void aSecondSignalLeavesAtOnce()
    {
        QTemporaryDir dir(QStringLiteral("/tmp/ledgra-held-XXXXXX")); // a short socket path
        const QByteArray socket = dir.filePath(QStringLiteral("cups.sock")).toLocal8Bit();
        // The printer is asked for; the job's creation is held back for good.
        StandInScheduler held(socket, qgetenv("CUPS_SERVER"), {.answered = 1});
        QVERIFY(held.listening());
        QProcessEnvironment environment = environmentWithoutDisplay();
        environment.insert(QStringLiteral("CUPS_SERVER"), QString::fromLocal8Bit(socket));
        QProcess process;
        prepareLedgra(process, arguments({"--print", "--printer", "ledgra-600"}), environment);
        process.start();
        QVERIFY(process.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return held.requests() >= 2; }, 10000));
        process.terminate();
        QVERIFY(!process.waitForFinished(300));
        QElapsedTimer clock;
        clock.start();
        process.terminate();
        const CommandRun run = finishRun(process, 10000);
        QVERIFY(run.finished);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run.exitCode, 128 + SIGTERM);
        // The job's creation went unanswered.
        QCOMPARE(run.standardError, QStringLiteral("ledgra: %1; no sheet was sent; one more sheet may still be waiting "
                                                   "in the queue of ledgra-600\n")
                                        .arg(QString::fromLatin1(print::kPrintingStopped)));
    }

    // A signal while libcups still connects, to a server that never takes the connection: the
    // command ends within the stop's 3 s, whatever libcups would still wait for.
    void aSignalEndsTheCommandWithinTheStopsWaitWhateverLibcupsWaitsFor()
    {
        const ServerWithAFullQueue server;
        QVERIFY(server.port > 0);
        QProcessEnvironment environment = environmentWithoutDisplay();
        environment.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("127.0.0.1:%1").arg(server.port));
        QProcess process;
        prepareLedgra(process, arguments({"--print", "--printer", "ledgra-600"}), environment);
        process.start();
        QVERIFY(process.waitForStarted());
        QVERIFY(!process.waitForFinished(1000));
        QElapsedTimer clock;
        clock.start();
        process.terminate();
        const CommandRun run = finishRun(process, 30000);
        QVERIFY(run.finished);
        QVERIFY2(clock.elapsed() < 3000 + 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run.exitCode, 128 + SIGTERM);
        QCOMPARE(run.standardError, QStringLiteral("ledgra: %1\n").arg(QString::fromLatin1(print::kPrintingStopped)));
    }

    // Two signals while a sheet's request goes unanswered: the command leaves at once, and says
    // that the sheet under way may have reached the queue all the same.
    void aSecondSignalDuringASheetSaysItMayStillBeWaiting()
    {
        QTemporaryDir dir(QStringLiteral("/tmp/ledgra-held-XXXXXX")); // a short socket path
        const QByteArray socket = dir.filePath(QStringLiteral("cups.sock")).toLocal8Bit();
        StandInScheduler standIn(socket, qgetenv("CUPS_SERVER"), {});
        QVERIFY(standIn.listening());
        QProcessEnvironment environment = environmentWithoutDisplay();
        environment.insert(QStringLiteral("CUPS_SERVER"), QString::fromLocal8Bit(socket));
        const int before = lastJobId();
        QProcess process;
        prepareLedgra(process, arguments({"--print", "--printer", "ledgra-600", "--sheets", "500"}), environment);
        process.start();
        QVERIFY(process.waitForStarted());
        // Once the run is sending sheets, nothing more is answered, and a request of the run waits.
        QVERIFY(QTest::qWaitFor([&] { return lastJobId() > before || process.state() == QProcess::NotRunning; }, 30000));
        const int seen = standIn.requests();
        standIn.fallSilent();
        QVERIFY(QTest::qWaitFor([&] { return standIn.requests() > seen || process.state() == QProcess::NotRunning; }, 30000));
        QVERIFY2(process.state() == QProcess::Running, process.readAllStandardError().constData());
        ::kill(pid_t(process.processId()), SIGINT);
        ::kill(pid_t(process.processId()), SIGTERM);
        const CommandRun run = finishRun(process, 10000);
        // The job whose document was kept back would wait in the queue for it.
        for (const CupsJob &job : jobsAfter(before)) {
            if (job.state != kJobCompleted && job.state != kJobCanceled)
                QProcess::execute(QStringLiteral("cancel"), {QString::number(job.id)});
        }
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 128 + SIGINT);
        const QRegularExpression told(QStringLiteral(
            "^ledgra: Printing was stopped; (no sheet was sent|1 sheet was sent|\\d+ sheets were sent); one more "
            "sheet may still be waiting in the queue of ledgra-600\n$"));
        QVERIFY2(told.match(run.standardError).hasMatch(), qPrintable(run.standardError));
    }

    // A scheduler under load, whose answers to a job and to its document come in two parts, the
    // body a while after the header: each sheet is one job with one document, none lost, none
    // made or sent twice.
    void answersHeldUpUnderLoadLoseNoSheetAndRepeatNone()
    {
        QTemporaryDir dir(QStringLiteral("/tmp/ledgra-slow-XXXXXX")); // a short socket path
        const QByteArray socket = dir.filePath(QStringLiteral("cups.sock")).toLocal8Bit();
        StandInScheduler slow(socket, qgetenv("CUPS_SERVER"), {INT_MAX, {}, std::chrono::milliseconds(300)});
        QVERIFY(slow.listening());
        QProcessEnvironment environment = environmentWithoutDisplay();
        environment.insert(QStringLiteral("CUPS_SERVER"), QString::fromLocal8Bit(socket));
        const int before = lastJobId();

        const CommandRun run = runLedgra(arguments({"--print", "--sheets", "3"}), environment);
        QVERIFY(run.finished);
        QCOMPARE(run.standardError, QStringLiteral("ledgra: 3 sheets were sent to ledgra-600\n"));
        QCOMPARE(run.exitCode, 0);
        const auto jobs = settledJobsAfter(before);
        QCOMPARE(jobs.size(), std::size_t(3));
        QCOMPARE(completed(jobs), 3);
        for (const CupsJob &job : jobs) {
            QVERIFY2(QFile::exists(job.document), qPrintable(job.document));
            const QString second = job.document.chopped(1) + u'2';
            QVERIFY2(!QFile::exists(second), qPrintable(second));
        }
    }

    // A scheduler that takes the connection and never answers: the command ends with a message
    // once the request's 10 s have gone, or soon after a signal, which gives up a question
    // under way at once (and a job's request within its 3 s).
    void silentSchedulerEndsTheCommand_data()
    {
        QTest::addColumn<int>("signalAfterMs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("earliestMs");
        QTest::addColumn<int>("latestMs");
        QTest::newRow("no signal") << 0 << 1 << QString::fromLatin1(print::kNotAnswering) << 10000 << 15000;
        QTest::newRow("SIGTERM after 1 s") << 1000 << 128 + SIGTERM << QString::fromLatin1(print::kPrintingStopped)
                                          << 1000 << 4000;
    }

    void silentSchedulerEndsTheCommand()
    {
        QFETCH(int, signalAfterMs);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(int, earliestMs);
        QFETCH(int, latestMs);
        const SilentScheduler silent;
        QVERIFY(silent.standIn.listening());
        const QProcessEnvironment environment = silent.environment();

        QProcess process;
        prepareLedgra(process, arguments({"--print", "--sheets", "2"}), environment);
        QElapsedTimer clock;
        clock.start();
        process.start();
        QVERIFY(process.waitForStarted());
        if (signalAfterMs > 0) {
            QVERIFY(!process.waitForFinished(signalAfterMs));
            process.terminate();
        }
        const CommandRun run = finishRun(process, 30000);
        const qint64 elapsed = clock.elapsed();
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.standardError, QStringLiteral("ledgra: %1\n").arg(message));
        QVERIFY2(elapsed >= earliestMs && elapsed < latestMs, qPrintable(QString::number(elapsed)));
        QVERIFY(silent.standIn.requests() >= 1);
    }
};

QTEST_GUILESS_MAIN(CommandLinePrintTest)
#include "CommandLinePrintTest.moc"
