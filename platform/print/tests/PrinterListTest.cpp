// The printer list and the printer a run prints on, as the program asks for them itself: against
// the private scheduler, stand-ins in front of it that redirect, trickle or refuse, and
// schedulers of the test's own that send what no real one does. The list is bounded and right
// about the default (as `lp` and `lpstat -d` are), a named printer is asked for alone, and what
// comes from the server is shown without control characters and checked before it is used.
#include "print/core/Destinations.h"
#include "print/core/LpOptions.h"
#include "print/core/PrintError.h"
#include "print/core/PrintRun.h"
#include "print/tests/CraftedScheduler.h"
#include "print/tests/CupsJobs.h"
#include "print/tests/StandInScheduler.h"

#include <cups/cups.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <utility>

using namespace print::testing;
using namespace std::chrono_literals;
using print::Destination;
using print::PrintRun;
using print::PrintThread;
using print::RunResult;

namespace {

constexpr int kJobCanceled = 7;

struct Listing
{
    std::vector<Destination> printers;
    QString failure;
    qint64 ms = -1; // from the request to the answer
};

// The printer list as the print dialog's run gets it, through the scheduler at `server`.
Listing listThrough(const QByteArray &server, PrintRun::Timing timing = {})
{
    const QByteArray before = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", server);
    std::optional<Listing> listing;
    {
        PrintThread thread(timing);
        QObject context;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&thread.run(), &PrintRun::printersListed, &context,
                         [&](const print::Result<std::vector<Destination>> &printers) {
                             listing = printers ? Listing{*printers, QString(), clock.elapsed()}
                                                : Listing{{}, printers.failure().text, clock.elapsed()};
                         });
        thread.listPrinters();
        (void)QTest::qWaitFor([&] { return listing.has_value(); }, 60000);
    }
    qputenv("CUPS_SERVER", before);
    return listing.value_or(Listing{{}, QStringLiteral("no list within 60 s"), -1});
}

// A run of one sheet on `printer` (empty: the default), as the command line runs it.
RunResult runThrough(const QByteArray &server, const QByteArray &printer)
{
    const QByteArray before = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", server);
    std::optional<RunResult> result;
    {
        PrintThread thread({});
        PrintRun *run = &thread.run();
        QObject context;
        bool handedOver = false;
        QObject::connect(run, &PrintRun::wantsSheet, &context, [&] {
            if (std::exchange(handedOver, true))
                return;
            const print::Sheet sheet{{QPoint(10, 100), QPoint(500, 100), 2}};
            thread.addSheet(sheet);
            thread.endSheets();
        });
        QObject::connect(run, &PrintRun::finished, &context, [&](const RunResult &r) { result = r; });
        thread.start({printer, 1, std::nullopt});
        (void)QTest::qWaitFor([&] { return result.has_value(); }, 60000);
    }
    qputenv("CUPS_SERVER", before);
    if (!result) {
        RunResult none;
        none.failure = print::Failure{print::PrintError::NotAnswering, QStringLiteral("no result within 60 s")};
        return none;
    }
    return *result;
}

QByteArray operationNames(const std::vector<int> &operations)
{
    QByteArrayList names;
    for (int operation : operations)
        names.append(ippOpString(ipp_op_t(operation)));
    return names.join(", ");
}

bool hasControlCharacters(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

const Destination *named(const std::vector<Destination> &printers, const QByteArray &name)
{
    const auto found = std::find_if(printers.begin(), printers.end(), [&](const Destination &d) { return d.name == name; });
    return found != printers.end() ? &*found : nullptr;
}

QByteArray defaultOf(const std::vector<Destination> &printers)
{
    const auto found = std::find_if(printers.begin(), printers.end(), [](const Destination &d) { return d.isDefault; });
    return found != printers.end() ? found->name : QByteArray("(none)");
}

int runCommand(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return -1;
    if (output)
        *output = process.readAllStandardOutput() + process.readAllStandardError();
    return process.exitCode();
}

// IPP answers of the crafted schedulers.
ipp_t *answerTo(ipp_t *request, ipp_status_t status = IPP_STATUS_OK)
{
    ipp_t *response = ippNewResponse(request);
    ippSetStatusCode(response, status);
    return response;
}

void addPrinter(ipp_t *response, const QByteArray &name, const QByteArray &info, const QByteArray &location,
                const QByteArray &message)
{
    ippAddSeparator(response);
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, name.constData());
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, info.constData());
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr, location.constData());
    ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_STOPPED);
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr, message.constData());
    ippAddBoolean(response, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 0);
}

QByteArray printerOf(ipp_t *request)
{
    ipp_attribute_t *uri = ippFindAttribute(request, "printer-uri", IPP_TAG_URI);
    const QByteArray text = uri ? ippGetString(uri, 0, nullptr) : "";
    return QUrl::fromPercentEncoding(text.mid(text.lastIndexOf('/') + 1)).toUtf8();
}

const QByteArray kEvilName = "ledgra\x1b[31m-evil";

// A scheduler whose printers have control characters in what it says of them, one that prints
// only at 1 dpi, and one whose papers have no usable size.
QByteArray hostileAnswer(ipp_t *request)
{
    const int operation = ippGetOperation(request);
    if (operation == IPP_OP_CUPS_GET_PRINTERS) {
        ipp_t *response = answerTo(request);
        addPrinter(response, kEvilName, "Laser\r\nInjected line\a", "\x1b]0;title\x07Hall\x1b[2J", "Jam\r\n\x1b[1mnow");
        addPrinter(response, "ledgra-onedot", "One dot", "", "");
        return CraftedScheduler::httpAnswer(response);
    }
    if (operation != IPP_OP_GET_PRINTER_ATTRIBUTES)
        return CraftedScheduler::httpAnswer(answerTo(request, IPP_STATUS_ERROR_NOT_FOUND));
    const QByteArray printer = printerOf(request);
    if (printer != kEvilName && printer != "ledgra-onedot" && printer != "ledgra-nopaper")
        return CraftedScheduler::httpAnswer(answerTo(request, IPP_STATUS_ERROR_NOT_FOUND));
    ipp_t *response = answerTo(request);
    addPrinter(response, printer, "", "", "");
    if (printer == "ledgra-nopaper") {
        const char *papers[] = {"custom_dot_0.1x0.1mm", "custom_road_100x300000mm", "A4"};
        ippAddStrings(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", 3, nullptr, papers);
    } else {
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", nullptr, "na_letter_8.5x11in");
        ippAddResolution(response, IPP_TAG_PRINTER, "printer-resolution-supported", IPP_RES_PER_INCH, 1, 1);
    }
    return CraftedScheduler::httpAnswer(response);
}

// An answer to CUPS-Get-Printers whose printer's name is 65535 bytes long: more than libcups
// reads of one value. Made by hand, since libcups will not write it either.
QByteArray answerWithAHugeName(ipp_t *request)
{
    QByteArray ipp;
    const auto add16 = [&](int value) { ipp += char(value >> 8); ipp += char(value & 0xff); };
    const auto attribute = [&](char tag, const QByteArray &name, const QByteArray &value) {
        ipp += tag;
        add16(int(name.size()));
        ipp += name;
        add16(int(value.size()));
        ipp += value;
    };
    ipp += QByteArray::fromHex("0200"); // IPP 2.0
    add16(IPP_STATUS_OK);
    const int id = ippGetRequestId(request);
    for (int shift : {24, 16, 8, 0})
        ipp += char((id >> shift) & 0xff);
    ipp += char(IPP_TAG_OPERATION);
    attribute(char(IPP_TAG_CHARSET), "attributes-charset", "utf-8");
    attribute(char(IPP_TAG_LANGUAGE), "attributes-natural-language", "en");
    ipp += char(IPP_TAG_PRINTER);
    attribute(char(IPP_TAG_NAME), "printer-name", QByteArray(65535, 'n'));
    ipp += char(IPP_TAG_END);
    return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + QByteArray::number(ipp.size())
           + "\r\n\r\n" + ipp;
}

} // namespace

class PrinterListTest final : public QObject
{
    Q_OBJECT

private:
    QByteArray m_scheduler;
    QByteArray m_standInPath;
    QTemporaryDir m_home;
    QTemporaryDir m_serverRoot;

    // The user's and the system's lpoptions: `user` and `system` (the test scheduler's
    // instances kept before the system's lines).
    void setOptions(const QByteArray &user, const QByteArray &system)
    {
        QDir(m_home.path()).mkpath(QStringLiteral(".cups"));
        QFile userFile(m_home.filePath(QStringLiteral(".cups/lpoptions")));
        QVERIFY(userFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        userFile.write(user);
        QFile instances(qEnvironmentVariable("LEDGRA_CUPSD_DIR") + QStringLiteral("/client/lpoptions"));
        QVERIFY(instances.open(QIODevice::ReadOnly));
        QFile systemFile(m_serverRoot.filePath(QStringLiteral("lpoptions")));
        QVERIFY(systemFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        systemFile.write(instances.readAll() + system);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("LEDGRA_CUPSD_DIR"), "run through ctest: the private scheduler's fixture sets the environment");
        m_scheduler = qgetenv("CUPS_SERVER");
        m_standInPath = qgetenv("LEDGRA_CUPSD_DIR") + "/list-stand-in.sock";
        QVERIFY(m_home.isValid() && m_serverRoot.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("CUPS_SERVERROOT", m_serverRoot.path().toLocal8Bit());
        // libcups keeps the server it first used for the test's own requests.
        lastJobId();
        // A queue whose name sorts before the scheduler's default.
        QCOMPARE(runCommand(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("ledgra-0first"),
                                                        QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                                                        QStringLiteral("-E")}),
                 0);
    }

    void cleanupTestCase()
    {
        runCommand(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("ledgra-0first")});
    }

    void init() { setOptions({}, {}); }

    void cleanup()
    {
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        qputenv("CUPS_SERVER", m_scheduler);
    }

    // The default is the one `lp` prints on, which `lpstat -d` names: whatever the files save
    // for a printer, only LPDEST, PRINTER, and a Default line of the user's file, then of the
    // system's, replace the scheduler's own.
    void theDefaultIsTheOneLpPrintsOn_data()
    {
        QTest::addColumn<QByteArray>("lpdest");
        QTest::addColumn<QByteArray>("printer");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("system");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("options saved for the default, no Default line")
            << QByteArray() << QByteArray() << QByteArray("Dest ledgra-600 sides=one-sided\n") << QByteArray()
            << QByteArray("ledgra-600");
        QTest::newRow("the user's Default line") << QByteArray() << QByteArray() << QByteArray("Default ledgra-plain\n")
                                                 << QByteArray("Default ledgra-odd\n") << QByteArray("ledgra-plain");
        QTest::newRow("the system's Default line") << QByteArray() << QByteArray()
                                                   << QByteArray("Dest ledgra-plain copies=2\n")
                                                   << QByteArray("Default ledgra-odd\n") << QByteArray("ledgra-odd");
        QTest::newRow("PRINTER over the files") << QByteArray() << QByteArray("ledgra-odd")
                                                << QByteArray("Default ledgra-plain\n") << QByteArray()
                                                << QByteArray("ledgra-odd");
        QTest::newRow("LPDEST over PRINTER, an instance") << QByteArray("ledgra-600/fine") << QByteArray("ledgra-odd")
                                                          << QByteArray() << QByteArray() << QByteArray("ledgra-600/fine");
    }

    void theDefaultIsTheOneLpPrintsOn()
    {
        QFETCH(QByteArray, lpdest);
        QFETCH(QByteArray, printer);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, system);
        QFETCH(QByteArray, expected);
        setOptions(user, system);
        if (!lpdest.isEmpty())
            qputenv("LPDEST", lpdest);
        if (!printer.isEmpty())
            qputenv("PRINTER", printer);
        QByteArray lpstat;
        QCOMPARE(runCommand(QStringLiteral("lpstat"), {QStringLiteral("-d")}, &lpstat), 0);
        const auto said = QRegularExpression(QStringLiteral("destination: (\\S+)")).match(QString::fromUtf8(lpstat));
        QVERIFY2(said.hasMatch(), lpstat.constData());
        QCOMPARE(said.captured(1).toUtf8(), expected);

        const Listing listing = listThrough(m_scheduler);
        QCOMPARE(listing.failure, QString());
        QVERIFY2(listing.printers.front().name == "ledgra-0first", listing.printers.front().name.constData());
        QCOMPARE(defaultOf(listing.printers), expected);
        QCOMPARE(QByteArray(print::preselectedPrinter(listing.printers, {})), expected);
    }

    // A run with no printer named prints on that default, with what is saved for it.
    void aRunWithNoPrinterNamedPrintsOnTheDefaultWithItsSavedOptions()
    {
        setOptions("Dest ledgra-600 sides=two-sided-short-edge\n", {});
        const int before = lastJobId();
        const RunResult result = runThrough(m_scheduler, {});
        QVERIFY2(result.succeeded(), qPrintable(result.message()));
        QCOMPARE(result.message(), QStringLiteral("1 sheet was sent to ledgra-600"));
        const auto jobs = jobsOnceThere(before, 1);
        QCOMPARE(jobs.size(), std::size_t(1));
        QCOMPARE(jobs.front().queue, QStringLiteral("ledgra-600"));
        QCOMPARE(jobs.front().sides, QStringLiteral("two-sided-short-edge"));

        // One that names a printer there is not is told, naming where it is named.
        qputenv("LPDEST", "ledgra-gone");
        QCOMPARE(runThrough(m_scheduler, {}).message(),
                 QStringLiteral("There is no printer ledgra-gone (the default LPDEST names); lpstat -e lists the printers there are"));
    }

    // However many queues there are, a run to one named, or to the default, asks for that
    // printer alone: what it prints on and what it offers in one request, then the sheet.
    void aRunAsksForItsPrinterAlone_data()
    {
        QTest::addColumn<QByteArray>("printer");
        QTest::addColumn<std::vector<int>>("operations");
        QTest::newRow("named") << QByteArray("ledgra-600")
                               << std::vector<int>{IPP_OP_GET_PRINTER_ATTRIBUTES, IPP_OP_CREATE_JOB, IPP_OP_SEND_DOCUMENT};
        QTest::newRow("named in other letter case")
            << QByteArray("LEDGRA-600")
            << std::vector<int>{IPP_OP_GET_PRINTER_ATTRIBUTES, IPP_OP_CREATE_JOB, IPP_OP_SEND_DOCUMENT};
        QTest::newRow("the scheduler's default")
            << QByteArray() << std::vector<int>{IPP_OP_CUPS_GET_DEFAULT, IPP_OP_CREATE_JOB, IPP_OP_SEND_DOCUMENT};
    }

    void aRunAsksForItsPrinterAlone()
    {
        QFETCH(QByteArray, printer);
        QFETCH(std::vector<int>, operations);
        StandInScheduler counting(m_standInPath, m_scheduler, {});
        const RunResult result = runThrough(m_standInPath, printer);
        QCOMPARE(result.message(), QStringLiteral("1 sheet was sent to ledgra-600"));
        QCOMPARE(operationNames(counting.operations()), operationNames(operations));
    }

    // A redirection is followed once, on the same server; any other is told, and none loops.
    void redirectionsAreFollowedOnceToTheSameServer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("every");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("requests");
        const QString server = QString::fromUtf8(qgetenv("LEDGRA_CUPSD_DIR") + "/list-stand-in.sock");
        QTest::newRow("301 to another server")
            << 301 << QByteArray("http://elsewhere.example:631/") << true
            << QStringLiteral("The print spooler at %1 sends the request to another server (HTTP 301 Moved Permanently, "
                              "to http://elsewhere.example:631/); to print there, name that server in client.conf "
                              "(ServerName) or CUPS_SERVER").arg(server)
            << 1;
        QTest::newRow("302 to itself, again and again")
            << 302 << QByteArray("/") << true
            << QStringLiteral("The print spooler at %1 sends the request on again (HTTP 302 Found, to /) after it was "
                              "sent where it said; check its settings").arg(server)
            << 2;
        QTest::newRow("301 to itself over TLS")
            << 301 << QByteArray("https://localhost:631/") << true
            << QStringLiteral("The print spooler at %1 wants an encrypted connection (HTTP 301 Moved Permanently, to "
                              "https://localhost:631/); set \"Encryption Required\" in client.conf").arg(server)
            << 1;
        QTest::newRow("302 to itself, once") << 302 << QByteArray("http://localhost/") << false << QString() << 2;
    }

    void redirectionsAreFollowedOnceToTheSameServer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        QFETCH(bool, every);
        QFETCH(QString, failure);
        QFETCH(int, requests);
        StandInScheduler redirecting(m_standInPath, m_scheduler,
                                     {.refuseAt = 1, .refusal = status, .refuseEvery = every,
                                      .refusalHeaders = "Location: " + location + "\r\n"});
        const Listing listing = listThrough(m_standInPath);
        QCOMPARE(listing.failure, failure);
        QCOMPARE(redirecting.requests(), requests);
        if (failure.isEmpty())
            QVERIFY(named(listing.printers, "ledgra-600"));
    }

    // An answer a byte every 0.5 s: the list as a whole is due its deadline after it was asked
    // for (2 s here), and ends saying so.
    void aTricklingListEndsAtItsDeadline()
    {
        StandInScheduler trickling(m_standInPath, m_scheduler, {.trickle = 500ms});
        const Listing listing = listThrough(m_standInPath, {2000ms, 3000ms, 2000ms});
        QCOMPARE(listing.failure, QString::fromLatin1(print::kNotAnswering));
        QVERIFY2(listing.ms < 2000 + 1000, qPrintable(QString::number(listing.ms)));
    }

    // Hung up halfway through its answer, the list is asked for once more, within its deadline.
    void aListHungUpHalfwayIsAskedAgain()
    {
        StandInScheduler hangingUp(m_standInPath, m_scheduler, {.hangUpAt = 1});
        const Listing listing = listThrough(m_standInPath);
        QCOMPARE(listing.failure, QString());
        QVERIFY(named(listing.printers, "ledgra-600"));
        QCOMPARE(hangingUp.requests(), 2);
    }

    // What fails is told as what it is, never as an empty list.
    void aListThatCannotBeHadIsToldAsWhatFailed_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("failure");
        const QString server = QString::fromUtf8(qgetenv("LEDGRA_CUPSD_DIR") + "/list-stand-in.sock");
        QTest::newRow("503") << 503 << QByteArray()
                             << "The print spooler is not available now (HTTP 503 Service Unavailable); try again later";
        // libcups makes the connection encrypted and asks again, which goes through; unless the
        // server wants it every time, as one whose encryption cannot be had does.
        QTest::newRow("426 once") << 426 << QByteArray() << QString();
        QTest::newRow("426 every time") << 426 << QByteArray("every")
                             << QStringLiteral("The print spooler at %1 wants an encrypted connection (HTTP 426 Upgrade "
                                               "Required), which could not be made (Encryption is not supported); set "
                                               "\"Encryption Required\" in client.conf (~/.cups/client.conf)").arg(server);
        QTest::newRow("no IPP in the answer")
            << 0 << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 4\r\n\r\njunk")
            << QString::fromLatin1(print::kUnreadableAnswer);
        QTest::newRow("no HTTP in the answer") << 0 << QByteArray("SPLAT\r\n\r\n") << QString::fromLatin1(print::kUnreadableAnswer);
        QTest::newRow("a name of 65535 bytes") << 0 << QByteArray("huge") << QString::fromLatin1(print::kUnreadableAnswer);
    }

    void aListThatCannotBeHadIsToldAsWhatFailed()
    {
        QFETCH(int, refusal);
        QFETCH(QByteArray, answer);
        QFETCH(QString, failure);
        std::optional<StandInScheduler> refusing;
        std::optional<CraftedScheduler> crafted;
        if (refusal != 0) {
            refusing.emplace(m_standInPath, m_scheduler,
                             StandInScheduler::Behaviour{.refuseAt = 1, .refusal = refusal, .refuseEvery = answer == "every"});
        } else {
            crafted.emplace(m_standInPath, [answer](ipp_t *request) {
                return answer == "huge" ? answerWithAHugeName(request) : answer;
            });
            QVERIFY(crafted->listening());
        }
        const Listing listing = listThrough(m_standInPath);
        QCOMPARE(listing.failure, failure);
        QCOMPARE(listing.printers.empty(), !failure.isEmpty());
    }

    // A scheduler with no queue, and no avahi to ask for printers on the network (the tests'
    // system bus is none): the empty list comes at once, not when the browse would settle.
    void anEmptyListComesAtOnceWithoutAvahi()
    {
        CraftedScheduler empty(m_standInPath, [](ipp_t *request) {
            return CraftedScheduler::httpAnswer(answerTo(request, IPP_STATUS_ERROR_NOT_FOUND));
        });
        QVERIFY(empty.listening());
        const Listing listing = listThrough(m_standInPath);
        QCOMPARE(listing.failure, QString());
        QVERIFY(listing.printers.empty());
        QVERIFY2(listing.ms < print::NetworkPrinterBrowser::kSettleTime.count() / 2, qPrintable(QString::number(listing.ms)));
    }

    // Names, descriptions, locations and messages are shown without control characters; a
    // printer that offers only what a sheet cannot be drawn at is told by name before any job.
    void whatTheServerSendsIsCheckedBeforeItIsShownOrUsed()
    {
        CraftedScheduler hostile(m_standInPath, hostileAnswer);
        QVERIFY(hostile.listening());
        const Listing listing = listThrough(m_standInPath);
        QCOMPARE(listing.failure, QString());
        QCOMPARE(listing.printers.size(), std::size_t(2));
        for (const Destination &printer : listing.printers) {
            const QString label = print::printerLabel(printer);
            QVERIFY2(!hasControlCharacters(label), qPrintable(label.toUtf8().toPercentEncoding(" ()-\u2014")));
        }
        const Destination *evil = named(listing.printers, kEvilName);
        QVERIFY(evil);
        QCOMPARE(print::printerLabel(*evil),
                 QString::fromUtf8("Laser Injected line (ledgra -evil) \u2014 Hall \u2014 Paused, "
                                   "Not accepting jobs: Jam now"));

        QCOMPARE(runThrough(m_standInPath, "ledgra-onedot").message(),
                 QStringLiteral("The printer ledgra-onedot offers no resolution that can be printed at (1dpi)"));
        QCOMPARE(runThrough(m_standInPath, kEvilName).message(),
                 QStringLiteral("The printer ledgra -evil offers no resolution that can be printed at (1dpi)"));
        QCOMPARE(runThrough(m_standInPath, "ledgra-nopaper").message(),
                 QStringLiteral("The printer ledgra-nopaper offers no paper size that can be printed on"));
        const std::vector<int> operations = hostile.operations();
        QVERIFY(std::find(operations.begin(), operations.end(), IPP_OP_CREATE_JOB) == operations.end());
    }
};

QTEST_MAIN(PrinterListTest)
#include "PrinterListTest.moc"
