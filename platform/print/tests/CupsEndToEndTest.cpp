// The system print service against a real CUPS scheduler (the private one the test fixture
// starts): every sheet a one-page job whose ruled lines, read back from the kept document, lie
// where the layout puts them, in the printer's own device pixels.
#include "CupsJobs.h"
#include "PrintDialogAnswer.h"
#include "PrintError.h"
#include "RuledPageCheck.h"
#include "SheetLayout.h"
#include "SystemPrintService.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QtTest>

#include <optional>

using namespace print::testing;
using ledgra::ScoreKind;

Q_DECLARE_METATYPE(ScoreKind)

namespace {

void confirmWith(const char *queue)
{
    answerNextPrintDialog([queue](QPrintDialog &dialog) {
        choosePrinter(dialog, queue);
        dialog.accept();
    });
}

// Prints `sheets` sheets of `kind` as the print command does; returns the page size used.
QSize printSheets(print::PrintService &service, int sheets, ScoreKind kind)
{
    QSize size;
    for (int sheet = 0; sheet < sheets; ++sheet) {
        service.beginDocument();
        size = service.pageSize();
        const auto layout = ledgra::sheetLayout(size.width(), size.height(), kind);
        for (int y : layout.lines)
            service.moveAndDraw({layout.left, y}, {layout.right, y});
        service.endDocument();
    }
    return size;
}

std::optional<QString> printErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const print::PrintError &error) {
        return QString::fromStdString(error.what());
    }
    return std::nullopt;
}

} // namespace

class CupsEndToEndTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sheetsAreOnePageJobsRuledInDevicePixels_data();
    void sheetsAreOnePageJobsRuledInDevicePixels();
    void resolutionChosenInThePrinterPropertiesComesFirst();
    void dialogKeepsThePrinterAndCopiesChosenLast();
    void refusedJobIsAnError();
    void documentBegunWhileOneIsSpooledIsRefused();
};

void CupsEndToEndTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("LEDGRA_CUPSD_DIR") || qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        QFAIL("run through ctest: the private scheduler's fixture sets CUPS_SERVER and LEDGRA_CUPSD_DIR");
}

void CupsEndToEndTest::sheetsAreOnePageJobsRuledInDevicePixels_data()
{
    QTest::addColumn<QByteArray>("queue");
    QTest::addColumn<ScoreKind>("kind");
    QTest::addColumn<int>("pen");
    QTest::addColumn<int>("dpi");
    // The printable area of US Letter less 18 pt on every side, in the printer's pixels.
    QTest::addColumn<QRect>("printable");
    // What the job tells the printer to print at, when the printer's default is not meant.
    QTest::addColumn<QString>("resolutionOption");

    const QRect letterAt600(150, 150, 4800, 6300);
    QTest::newRow("instance saved with 1200 dpi, full score, pen 2")
        << QByteArray("ledgra-600/fine") << ScoreKind::Full << 2 << 1200
        << QRect(300, 300, 9600, 12600) << QStringLiteral("1200dpi");
    QTest::newRow("600 dpi printer, full score, pen 2")
        << QByteArray("ledgra-600") << ScoreKind::Full << 2 << 600 << letterAt600 << QString();
    QTest::newRow("600 dpi printer, short score, pen 1")
        << QByteArray("ledgra-600") << ScoreKind::Short << 1 << 600 << letterAt600 << QString();
    QTest::newRow("600 dpi printer, full score, pen 10")
        << QByteArray("ledgra-600") << ScoreKind::Full << 10 << 600 << letterAt600 << QString();
    // A queue without a driver names no resolution: 300 dpi, with the margins Qt assumes.
    QPrinter plain(QPrinter::HighResolution);
    plain.setPrinterName(QStringLiteral("ledgra-plain"));
    QTest::newRow("no resolution named, full score, pen 3")
        << QByteArray("ledgra-plain") << ScoreKind::Full << 3 << 300
        << plain.pageLayout().paintRectPixels(300) << QString();
}

void CupsEndToEndTest::sheetsAreOnePageJobsRuledInDevicePixels()
{
    QFETCH(QByteArray, queue);
    QFETCH(ScoreKind, kind);
    QFETCH(int, pen);
    QFETCH(int, dpi);
    QFETCH(QRect, printable);
    QFETCH(QString, resolutionOption);

    const int before = lastJobId();
    auto service = print::makeSystemPrintService();
    confirmWith(queue.constData());
    QVERIFY(service->showPrintDialog(nullptr));
    service->setPenWidth(pen);
    const QSize size = printSheets(*service, 3, kind);
    QCOMPARE(size, printable.size());

    const auto jobs = jobsAfter(before);
    QCOMPARE(jobs.size(), std::size_t(3));
    const auto layout = ledgra::sheetLayout(size.width(), size.height(), kind);
    for (const CupsJob &job : jobs) {
        QCOMPARE(job.queue, QString::fromLatin1(queue).section(u'/', 0, 0));
        QCOMPARE(job.name, QString());
        QCOMPARE(job.resolution, resolutionOption);
        const QString fault = ruledPageFault(job.document, dpi, printable, layout, pen);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("job %1: %2").arg(job.id).arg(fault)));
    }
}

void CupsEndToEndTest::resolutionChosenInThePrinterPropertiesComesFirst()
{
    const int before = lastJobId();
    auto service = print::makeSystemPrintService();
    answerNextPrintDialog([](QPrintDialog &dialog) {
        choosePrinter(dialog, "ledgra-600");
        chooseInPrinterProperties(dialog, "300 DPI");
        dialog.accept();
    });
    QVERIFY(service->showPrintDialog(nullptr));
    service->setPenWidth(2);
    const QSize size = printSheets(*service, 1, ScoreKind::Short);
    QCOMPARE(size, QSize(2400, 3150)); // US Letter less 18 pt margins at 300 dpi

    const auto jobs = jobsAfter(before);
    QCOMPARE(jobs.size(), std::size_t(1));
    QCOMPARE(jobs.front().resolution, QStringLiteral("300dpi"));
    const QString fault = ruledPageFault(jobs.front().document, 300, QRect(QPoint(75, 75), size),
                                         ledgra::sheetLayout(2400, 3150, ScoreKind::Short), 2);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void CupsEndToEndTest::dialogKeepsThePrinterAndCopiesChosenLast()
{
    const int before = lastJobId();
    auto service = print::makeSystemPrintService();
    service->setPenWidth(2);

    answerNextPrintDialog([](QPrintDialog &dialog) {
        QVERIFY(!dialog.testOption(QAbstractPrintDialog::PrintToFile));
        QVERIFY(!dialog.testOption(QAbstractPrintDialog::PrintPageRange));
        QVERIFY(!dialog.testOption(QAbstractPrintDialog::PrintSelection));
        QVERIFY(!dialog.testOption(QAbstractPrintDialog::PrintCurrentPage));
        choosePrinter(dialog, "ledgra-plain");
        setCopies(dialog, 2);
        dialog.accept();
    });
    QVERIFY(service->showPrintDialog(nullptr));
    printSheets(*service, 1, ScoreKind::Full);

    QString startedWith;
    int startedCopies = 0;
    answerNextPrintDialog([&](QPrintDialog &dialog) {
        startedWith = shownPrinter(dialog);
        startedCopies = shownCopies(dialog);
        dialog.accept();
    });
    QVERIFY(service->showPrintDialog(nullptr));
    QCOMPARE(startedWith, QStringLiteral("ledgra-plain"));
    QCOMPARE(startedCopies, 2);
    printSheets(*service, 1, ScoreKind::Short);

    // Cancelling changes nothing: the next document still goes where the last one did.
    answerNextPrintDialog([](QPrintDialog &dialog) {
        choosePrinter(dialog, "ledgra-600");
        dialog.reject();
    });
    QVERIFY(!service->showPrintDialog(nullptr));
    printSheets(*service, 1, ScoreKind::Full);

    const auto jobs = jobsAfter(before);
    QCOMPARE(jobs.size(), std::size_t(3));
    for (const CupsJob &job : jobs) {
        QCOMPARE(job.queue, QStringLiteral("ledgra-plain"));
        QCOMPARE(job.copies, 2);
    }
}

void CupsEndToEndTest::refusedJobIsAnError()
{
    const int before = lastJobId();
    auto service = print::makeSystemPrintService();
    confirmWith("ledgra-reject");
    QVERIFY(service->showPrintDialog(nullptr));
    service->beginDocument();
    service->moveAndDraw({10, 10}, {100, 10});
    const auto error = printErrorOf([&] { service->endDocument(); });
    QVERIFY(error);
    QVERIFY2(error->contains(QStringLiteral("not accepting jobs")), qPrintable(*error));
    QVERIFY2(!error->endsWith(u'.'), "the error report adds the full stop itself");
    QCOMPARE(jobsAfter(before).size(), std::size_t(0));

    // The failed document is over: the next one can be begun and is printed.
    confirmWith("ledgra-600");
    QVERIFY(service->showPrintDialog(nullptr));
    printSheets(*service, 1, ScoreKind::Full);
    const auto jobs = jobsAfter(before);
    QCOMPARE(jobs.size(), std::size_t(1));
    QCOMPARE(jobs.front().queue, QStringLiteral("ledgra-600"));
}

void CupsEndToEndTest::documentBegunWhileOneIsSpooledIsRefused()
{
    const int before = lastJobId();
    auto service = print::makeSystemPrintService();
    confirmWith("ledgra-600");
    QVERIFY(service->showPrintDialog(nullptr));

    // What a second "Print" does while a sheet goes to the spooler: its dialog is confirmed
    // (with another printer chosen), and a document is begun.
    std::optional<QString> dialogError;
    std::optional<QString> beginError;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        confirmWith("ledgra-plain");
        dialogError = printErrorOf([&] { service->showPrintDialog(nullptr); });
        beginError = printErrorOf([&] { service->beginDocument(); });
    });
    printSheets(*service, 1, ScoreKind::Full);
    QVERIFY2(ran, "events are processed while the document is spooled");
    QCOMPARE(dialogError.value_or(QString()), QStringLiteral("Printing in progress"));
    QCOMPARE(beginError.value_or(QString()), QStringLiteral("Printing in progress"));

    // The refused dialog changed nothing: the run goes on to the same printer.
    printSheets(*service, 1, ScoreKind::Full);
    const auto jobs = jobsAfter(before);
    QCOMPARE(jobs.size(), std::size_t(2));
    for (const CupsJob &job : jobs)
        QCOMPARE(job.queue, QStringLiteral("ledgra-600"));
}

QTEST_MAIN(CupsEndToEndTest)
#include "CupsEndToEndTest.moc"
