// `ledgra --print` to an IPP Everywhere printer (ippeveprinter) among network peers of the
// test's own (network-peers.sh): found over DNS-SD with no queue, and added as an
// IPP Everywhere queue. What the printer itself receives is read back: each sheet a page ruled
// where the layout puts the lines, in the printer's own dots (600 dpi, US Letter less 1/4"
// margins, its defaults).
#include "ledgra/layout/SheetLayout.h"
#include "ledgra/tests/LedgraCommand.h"
#include "print/tests/CupsJobs.h"
#include "print/tests/PrintDialogAnswer.h"
#include "print/tests/RuledPageCheck.h"
#include "print/tests/ServiceDriver.h"
#include "print/ui/PrintDialog.h"
#include "print/ui/SystemPrintService.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace print::testing;
using namespace ledgra::testing;

namespace {

constexpr int kPrinterDpi = 600;
const QRect kPrintable(150, 150, 4800, 6300);

QStringList printedDocuments()
{
    const QDir printed(qEnvironmentVariable("LEDGRA_PRINTED"));
    QStringList documents;
    for (const QString &name : printed.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        documents.append(printed.filePath(name));
    return documents;
}

} // namespace

class NetworkPrinterTest final : public QObject
{
    Q_OBJECT

private:
    // The user's lpoptions are the test's own.
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("LEDGRA_PRINTED"))
            QFAIL("run through ctest: network-peers.sh starts the peers and sets the environment");
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
    }

    void init() { LEDGRA_VERIFY_SCHEDULER_RUNS(); }

    void threeSheetsArriveRuledAtThePrintersResolution_data()
    {
        QTest::addColumn<QString>("printer");
        // The temporary queue last: the scheduler deletes one a minute after its last use,
        // and Debian 12's aborts now and then as it does ("free(): invalid pointer"), so the
        // peers are to end before.
        QTest::newRow("an IPP Everywhere queue") << QStringLiteral("ledgra-everywhere");
        QTest::newRow("found over DNS-SD, with no queue") << qEnvironmentVariable("LEDGRA_NETWORK_PRINTER");
    }

    void threeSheetsArriveRuledAtThePrintersResolution()
    {
        QFETCH(QString, printer);
        const QStringList before = printedDocuments();
        const CommandRun run = runLedgra({QStringLiteral("--print"), QStringLiteral("--printer"), printer,
                                          QStringLiteral("--sheets"), QStringLiteral("3")});
        LEDGRA_VERIFY_SCHEDULER_RUNS();
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));
        QCOMPARE(run.standardError, QStringLiteral("ledgra: 3 sheets were sent to %1\n").arg(printer));

        QStringList arrived;
        // What arrived is checked below, whether or not all of it came in time.
        (void)QTest::qWaitFor([&] {
            arrived = printedDocuments();
            for (const QString &document : before)
                arrived.removeOne(document);
            return arrived.size() >= 3 || !schedulerRuns();
        }, 90000);
        LEDGRA_VERIFY_SCHEDULER_RUNS();
        QCOMPARE(arrived.size(), 3);
        const auto layout = ledgra::sheetLayout(kPrintable.width(), kPrintable.height(), ledgra::ScoreKind::Full);
        for (const QString &document : arrived) {
            const QString fault = ruledPageFault(document, kPrinterDpi, kPrintable, layout, 2);
            QVERIFY2(fault.isEmpty(), qPrintable(document + QStringLiteral(": ") + fault));
        }
    }

    // Still advertised but answering nothing: the printer is asked itself, within a request's
    // deadline, and the run ends naming it; the scheduler is never asked to set it up (Debian's
    // may fail as a whole after a temporary queue for a printer it cannot reach), and no job
    // is left behind.
    void aPrinterThatCannotBeSetUpIsToldByName()
    {
        const QString printer = qEnvironmentVariable("LEDGRA_GONE_PRINTER");
        QVERIFY(::kill(qEnvironmentVariableIntValue("LEDGRA_GONE_PRINTER_PID"), SIGSTOP) == 0);
        const int before = lastJobId();
        const CommandRun run = runLedgra({QStringLiteral("--print"), QStringLiteral("--printer"), printer}, environmentWithoutDisplay());
        // Debian 12's scheduler may abort after a temporary queue it could not set up.
        LEDGRA_VERIFY_SCHEDULER_RUNS();
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        const QRegularExpression told(QStringLiteral("^ledgra: The network printer %1 cannot be set up \\(it does not "
                                                     "answer at [^)]+\\)\n$")
                                          .arg(QRegularExpression::escape(printer)));
        QVERIFY2(told.match(run.standardError).hasMatch(), qPrintable(run.standardError));
        QCOMPARE(lastJobId(), before);
        QVERIFY(!hasQueue(printer));
        QVERIFY(hasQueue(QStringLiteral("ledgra-600")));
    }

    // The dialog lists the queues as soon as the scheduler answers and adds a printer that
    // starts advertising itself after that, as it appears; chosen, it is set up and offers its
    // properties, starting from what lpoptions saves for it.
    void aPrinterThatAppearsAfterTheDialogOpensIsAdded()
    {
        QTemporaryDir printed;
        QVERIFY(printed.isValid());
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral(".cups")));
        QFile options(m_home.filePath(QStringLiteral(".cups/lpoptions")));
        QVERIFY(options.open(QIODevice::WriteOnly));
        options.write("Dest Ledgra_Late_Printer media=iso_a4_210x297mm\n");
        options.close();
        QProcess late;
        auto service = print::makeSystemPrintService();
        ServiceDriver driver(*service);
        bool queuesWithoutIt = false;
        bool appeared = false;
        QString label;
        int papers = 0;
        QByteArray paper;
        answerNextPrintDialog([&](print::PrintDialog &dialog) {
            const auto listed = [&] { return dialog.printerList()->findData(QByteArray("Ledgra_Late_Printer")); };
            queuesWithoutIt = dialog.printerList()->findData(QByteArray("ledgra-everywhere")) >= 0 && listed() < 0;
            late.start(QStringLiteral("ippeveprinter"), {QStringLiteral("-p"), QStringLiteral("8634"), QStringLiteral("-f"),
                                                         QStringLiteral("application/pdf"), QStringLiteral("-d"), printed.path(),
                                                         QStringLiteral("Ledgra Late Printer")});
            appeared = QTest::qWaitFor([&] { return listed() >= 0; }, 30000);
            if (appeared) {
                label = dialog.printerList()->itemText(listed());
                choosePrinter(dialog, "Ledgra_Late_Printer");
                papers = dialog.paperList()->count();
                paper = dialog.paper();
            }
            dialog.reject();
        });
        QVERIFY(!driver.showDialog());
        late.kill();
        late.waitForFinished();
        QVERIFY(queuesWithoutIt);
        QVERIFY(appeared);
        QCOMPARE(label, QStringLiteral("Ledgra Late Printer (Ledgra_Late_Printer)"));
        QVERIFY2(papers > 0, qPrintable(driver.failures().join(u'\n')));
        QCOMPARE(paper, QByteArray("iso_a4_210x297mm"));
    }
};

QTEST_MAIN(NetworkPrinterTest)
#include "NetworkPrinterTest.moc"
