// Single requests of the scheduler's, made through stand-ins in front of the private scheduler:
// how a refusal at the HTTP level is told, and when an answer that comes late and then
// trickles is given up.
#include "print/core/CupsScheduler.h"
#include "print/core/PrintError.h"
#include "print/core/StopSignal.h"
#include "print/tests/StandInScheduler.h"

#include <QElapsedTimer>
#include <QtTest>

#include <unistd.h>

#include <atomic>
#include <future>

using namespace print::testing;
using namespace std::chrono_literals;
using print::CupsScheduler;

namespace {

enum class Request { Details, Job };

// What `request` came to: empty when it was answered, else its failure.
QString outcomeOf(Request request, CupsScheduler &scheduler)
{
    try {
        if (request == Request::Details)
            scheduler.details("ledgra-600");
        else
            scheduler.cancelJob("ledgra-600", scheduler.createJob("ledgra-600", {}));
    } catch (const print::PrintFailure &failure) {
        return failure.failure().text;
    }
    return QString();
}

// What `request` of a scheduler with `deadline` came to, made on a thread of its own, as the
// print run makes it: libcups reads CUPS_SERVER once a thread.
QString failureOf(Request request, std::chrono::milliseconds deadline)
{
    return std::async(std::launch::async, [request, deadline] {
               print::StopSignal stop;
               CupsScheduler scheduler(deadline, stop);
               return outcomeOf(request, scheduler);
           })
        .get();
}

// Whether the thread `tid` of this process sits in poll() over two descriptors: a connection's
// own wait for its answer (the socket beside the stop signal), not one of libcups' (one).
bool waitsForItsAnswer(pid_t tid)
{
    QFile calls(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!calls.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = calls.readAll().simplified().split(' ');
    return fields.size() > 2 && (fields[0] == "7" || fields[0] == "271") && fields[2] == "0x2";
}

} // namespace

Q_DECLARE_METATYPE(Request)

class SchedulerRequestTest final : public QObject
{
    Q_OBJECT

private:
    QByteArray m_scheduler;
    QByteArray m_standInPath;

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("LEDGRA_CUPSD_DIR"), "run through ctest: the private scheduler's fixture sets the environment");
        m_scheduler = qgetenv("CUPS_SERVER");
        m_standInPath = qgetenv("LEDGRA_CUPSD_DIR") + "/request-stand-in.sock";
        qputenv("CUPS_SERVER", m_standInPath);
    }

    // The first request is refused at the HTTP level: a refusal for want of a login says so,
    // any other is told with its status.
    void anHttpRefusalIsToldByItsStatus_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString login = QStringLiteral("The print spooler refused to print without a login it accepts (HTTP 403 Forbidden)");
        QTest::newRow("403 for the printer's details") << Request::Details << 403 << login;
        QTest::newRow("403 for a job") << Request::Job << 403 << login;
        QTest::newRow("404 for the printer's details")
            << Request::Details << 404 << QStringLiteral("The print spooler refused the request (HTTP 404 Not Found)");
        QTest::newRow("400 for a job")
            << Request::Job << 400 << QStringLiteral("The print spooler refused the request (HTTP 400 Bad Request)");
    }

    void anHttpRefusalIsToldByItsStatus()
    {
        QFETCH(Request, request);
        QFETCH(int, status);
        QFETCH(QString, message);
        StandInScheduler refusing(m_standInPath, m_scheduler, {.refuseAt = 1, .refusal = status});
        QVERIFY(refusing.listening());
        QCOMPARE(failureOf(request, 10s), message);
    }

    // The first request is answered with an IPP status that says no: a scheduler that cannot
    // serve now is told as such, to be tried later; any other refusal names what was refused.
    // Either way in the scheduler's words.
    void anIppRefusalIsToldByItsStatus_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<QString>("message");
        QTest::newRow("service unavailable, for the printer's details")
            << Request::Details << 0x0502 << QByteArray("Busy.")
            << QStringLiteral("The print spooler is not available now (Busy); try again later");
        QTest::newRow("internal error, for a job") << Request::Job << 0x0500 << QByteArray("Out of memory")
                                                   << QStringLiteral("The print spooler is not available now (Out of memory); try again later");
        QTest::newRow("bad request, for the printer's details")
            << Request::Details << 0x0400 << QByteArray("Bad request")
            << QStringLiteral("The printer ledgra-600 cannot be asked for its details: Bad request");
        QTest::newRow("forbidden, for a job") << Request::Job << 0x0401 << QByteArray("Not yours")
                                              << QStringLiteral("The printer ledgra-600 refused the job: Not yours");
    }

    void anIppRefusalIsToldByItsStatus()
    {
        QFETCH(Request, request);
        QFETCH(int, status);
        QFETCH(QByteArray, words);
        QFETCH(QString, message);
        StandInScheduler refusing(m_standInPath, m_scheduler, {.ippAnswerAt = 1, .ippStatus = status, .ippStatusMessage = words});
        QVERIFY(refusing.listening());
        QCOMPARE(failureOf(request, 10s), message);
    }

    // The answer's header comes 2.5 s after the request and its body then trickles: the
    // request is given up its deadline of 3 s after it began, not after the header came.
    void aLateTricklingAnswerIsDueADeadlineFromTheRequestsStart()
    {
        StandInScheduler late(m_standInPath, m_scheduler,
                              {.delay = 2500ms, .trickle = 200ms, .trickleBodyOnly = true});
        QVERIFY(late.listening());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(failureOf(Request::Details, 3s), QString::fromLatin1(print::kNotAnswering));
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= 2500 && elapsed < 4500, qPrintable(QStringLiteral("given up after %1 ms").arg(elapsed)));
    }

    // A request waiting for the answer of a scheduler that has hung hears a stop as it comes,
    // long before its deadline: a question at once, a job at the stop's limit, any request at
    // once when the run is abandoned.
    void aWaitForTheAnswerHearsTheStop_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<bool>("abandon");
        QTest::addColumn<int>("limitMs");
        QTest::newRow("a stop, for the printer's details") << Request::Details << false << 600000;
        QTest::newRow("a stop's limit, for a job") << Request::Job << false << 300;
        QTest::newRow("abandoning, for a job") << Request::Job << true << 600000;
    }

    void aWaitForTheAnswerHearsTheStop()
    {
        QFETCH(Request, request);
        QFETCH(bool, abandon);
        QFETCH(int, limitMs);
        StandInScheduler hung(m_standInPath, QByteArray(), {});
        QVERIFY(hung.listening());
        print::StopSignal stop;
        std::atomic<pid_t> tid{0};
        std::future<QString> failure = std::async(std::launch::async, [request, &stop, &tid] {
            tid = ::gettid();
            CupsScheduler scheduler(60s, stop);
            return outcomeOf(request, scheduler);
        });
        // Past libcups' own wait (for a "100 Continue" that never comes).
        QTRY_VERIFY_WITH_TIMEOUT(tid != 0 && waitsForItsAnswer(tid), 20000);
        if (abandon)
            stop.abandon();
        else
            stop.stopBy(print::StopSignal::Clock::now() + std::chrono::milliseconds(limitMs));
        // Only a bound for a request that did not hear it, far below the deadline.
        QVERIFY2(failure.wait_for(20s) == std::future_status::ready, "the stop went unheard");
        QCOMPARE(failure.get(), QString::fromLatin1(print::kPrintingStopped));
    }
};

QTEST_MAIN(SchedulerRequestTest)
#include "SchedulerRequestTest.moc"
