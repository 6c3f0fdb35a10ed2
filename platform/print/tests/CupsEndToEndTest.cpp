// The system print service against a real CUPS scheduler (the private one the test fixture
// starts), through its print dialog: every sheet a one-page job whose ruled lines, read back
// from the kept document, lie where the layout puts them, in the printer's own dots, on the
// paper chosen.
#include "ledgra/layout/SheetLayout.h"
#include "print/core/PrintError.h"
#include "print/tests/CupsJobs.h"
#include "print/tests/PrintDialogAnswer.h"
#include "print/tests/RuledPageCheck.h"
#include "print/tests/ServiceDriver.h"
#include "print/tests/StandInScheduler.h"
#include "print/tests/StandInScheduler.h"
#include "print/ui/PrintDialog.h"
#include "print/ui/SystemPrintService.h"
#include "tests/support/OpenWindows.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace print::testing;
using ledgra::ScoreKind;
using print::PrintDialog;

// Lets QTest keep a ScoreKind in a data column and QFETCH read it back by its type.
Q_DECLARE_METATYPE(ScoreKind)

namespace {

// Gives the text of the PrintFailure that `action` throws, or nullopt when it returns normally;
// other exceptions pass through and fail the test.
std::optional<QString> printErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const print::PrintFailure &failure) {
        return failure.failure().text;
    }
    return std::nullopt;
}

} // namespace

// The tests share one scheduler, so a test that looks at jobs notes lastJobId() first and asks for
// the jobs after it. Each makes a service of its own, so a printer remembered by one does not
// reach the next. A dialog's answer is set up before showDialog(), which returns true for an
// accepted dialog and false for a rejected one; values the answer copies out are compared after
// that, outside the dialog.
class CupsEndToEndTest final : public QObject
{
    Q_OBJECT

private:
    // Stands in for the user's home directory throughout the run, so the options of whoever runs
    // the tests play no part. It lives as long as the test object, since HOME names it from
    // initTestCase() on.
    QTemporaryDir m_home;

    // The user's own lpoptions (~/.cups/lpoptions): `text`, or none.
    void setUserOptions(const QByteArray &text)
    {
        // The directory comes first because QFile::open() creates a file but not its parents.
        // Opening with WriteOnly truncates, so the text replaces an earlier one instead of adding
        // to it.
        QDir(m_home.path()).mkpath(QStringLiteral(".cups"));
        QFile file(m_home.filePath(QStringLiteral(".cups/lpoptions")));
        if (text.isEmpty()) {
            file.remove();
            return;
        }
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private slots:
    // A scheduler that died in an earlier test is told at once, not as missing answers.
    void init() { LEDGRA_VERIFY_SCHEDULER_RUNS(); }

    void initTestCase();
    void cleanup()
    {
        // Without this a Default or Dest line written by one test would change the starting
        // printer or the job options of the next. It runs after a failed test as well.
        setUserOptions({});
        LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN();
    }
    void sheetsAreOnePageJobsRuledInDevicePixels_data();
    void sheetsAreOnePageJobsRuledInDevicePixels();
    void layoutFollowsThePaperAndResolutionChosen_data();
    void layoutFollowsThePaperAndResolutionChosen();
    void dialogStartsFromThePrinterChosenLastElseTheDefault_data();
    void dialogStartsFromThePrinterChosenLastElseTheDefault();
    void dialogKeepsWhatWasChosenLast();
    void refusedJobEndsTheRunWithTheCount();
    void printConfirmedBeforeThePropertiesCameUsesThePrintersOwn();
    void documentBegunWhileOneIsOpenIsRefused();
    void dialogTellsEachPrintersState_data();
    void dialogTellsEachPrintersState();
    void aPrinterOfManyPapersListsEachOnce();
    void aPausedPrinterKeepsTheJobs();
    void savedOptionsGoWithEachJob_data();
    void savedOptionsGoWithEachJob();
    void aJobMadeAfterTheRunGaveUpIsCancelledWhileTheWindowRuns();
};

void CupsEndToEndTest::initTestCase()
{
    // Without CUPS_SERVER libcups would turn to the machine's own scheduler, and the test sheets
    // could come out of a real printer. A failure in initTestCase() keeps the other tests from
    // running.
    if (qEnvironmentVariableIsEmpty("LEDGRA_CUPSD_DIR") || qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        QFAIL("run through ctest: the private scheduler's fixture sets CUPS_SERVER and LEDGRA_CUPSD_DIR");
    QVERIFY(m_home.isValid());
    // Done before a test makes a service, so that libcups finds ~/.cups/lpoptions under the
    // temporary directory.
    qputenv("HOME", m_home.path().toLocal8Bit());
}

void CupsEndToEndTest::sheetsAreOnePageJobsRuledInDevicePixels_data()
{
    // A queue may be written with an instance after a slash, as in "ledgra-600/fine"; the instance
    // selects saved options and is not part of the job's queue name.
    QTest::addColumn<QByteArray>("queue");
    QTest::addColumn<ScoreKind>("kind");
    QTest::addColumn<int>("pen");
    QTest::addColumn<int>("dpi");
    // The printable area of US Letter less 18 pt on every side, in the printer's dots.
    QTest::addColumn<QRect>("printable");
    // An empty string stands for a job that names no resolution.
    QTest::addColumn<QString>("resolution");

    // At 600 dpi the 18 pt margin is 18 * 600 / 72 = 150 dots. Letter is 612 x 792 pt, so (612 -
    // 36) * 600 / 72 = 4800 dots are left across and (792 - 36) * 600 / 72 = 6300 down. At 1200
    // dpi these numbers double, which is what the row of the saved instance expects.
    const QRect letterAt600(150, 150, 4800, 6300);
    // The instance's saved options (lpoptions) are the dialog's starting values.
    QTest::newRow("instance saved with 1200 dpi, full score, pen 2")
        << QByteArray("ledgra-600/fine") << ScoreKind::Full << 2 << 1200
        << QRect(300, 300, 9600, 12600) << QStringLiteral("1200dpi");
    QTest::newRow("600 dpi printer, full score, pen 2")
        << QByteArray("ledgra-600") << ScoreKind::Full << 2 << 600 << letterAt600 << QStringLiteral("600dpi");
    QTest::newRow("600 dpi printer, short score, pen 1")
        << QByteArray("ledgra-600") << ScoreKind::Short << 1 << 600 << letterAt600 << QStringLiteral("600dpi");
    QTest::newRow("600 dpi printer, full score, pen 10")
        << QByteArray("ledgra-600") << ScoreKind::Full << 10 << 600 << letterAt600 << QStringLiteral("600dpi");
    // A printer of odd resolutions, on A4: drawn at the 720 dpi down the page.
    QTest::newRow("360 x 720 dpi printer on A4, short score, pen 2")
        << QByteArray("ledgra-odd") << ScoreKind::Short << 2 << 720 << QRect(120, 120, 5710, 8180)
        << QStringLiteral("360x720dpi");
    // A queue without a driver names neither paper nor resolution: 300 dpi on the locale's
    // paper (A4 in the C locale), edge to edge.
    QTest::newRow("no resolution named, full score, pen 3")
        << QByteArray("ledgra-plain") << ScoreKind::Full << 3 << 300 << QRect(0, 0, 2479, 3508) << QString();
}

void CupsEndToEndTest::sheetsAreOnePageJobsRuledInDevicePixels()
{
    QFETCH(QByteArray, queue);
    QFETCH(ScoreKind, kind);
    QFETCH(int, pen);
    QFETCH(int, dpi);
    QFETCH(QRect, printable);
    QFETCH(QString, resolution);

    // Job ids grow, so whatever this run creates is found after this number, whichever tests ran
    // before.
    const int before = lastJobId();
    auto service = print::makeSystemPrintService();
    ServiceDriver driver(*service);
    confirmNextPrintDialogWith(queue.constData());
    QVERIFY(driver.showDialog());
    driver.printSheets(3, kind, pen);
    const QSize size = driver.pageSize();
    // The odd printer's row has margins of 120 dots, 12 pt at 720 dpi: (595 - 24) * 10 = 5710
    // across and (842 - 24) * 10 = 8180 down. The plain queue has none, and 595 * 300 / 72 =
    // 2479.2 gives 2479.
    QCOMPARE(size, printable.size());

    // Waits for the jobs instead of looking once, because the last sheet may still be on its way
    // when printSheets() returns.
    const auto jobs = jobsOnceThere(before, 3);
    QCOMPARE(jobs.size(), std::size_t(3));
    // Worked out from the size the service reported, which was checked just above; the comparison
    // below therefore tests where the lines lie on the page and not its size again.
    const auto layout = ledgra::sheetLayout(size.width(), size.height(), kind);
    for (const CupsJob &job : jobs) {
        // The section before the slash: "ledgra-600/fine" is expected to arrive at the queue
        // "ledgra-600".
        QCOMPARE(job.queue, QString::fromLatin1(queue).section(u'/', 0, 0));
        QCOMPARE(job.name, QString());
        QCOMPARE(job.resolution, resolution);
        // An empty text means the page matches; otherwise it says what differs, and the job's
        // number is put in front of it because three jobs are checked in turn.
        const QString fault = ruledPageFault(job.document, dpi, printable, layout, pen);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("job %1: %2").arg(job.id).arg(fault)));
    }
}

void CupsEndToEndTest::layoutFollowsThePaperAndResolutionChosen_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QRect>("printable");
    QTest::addColumn<QString>("media");

    // 18 pt margins; A4 is 595 x 842 pt, Letter 612 x 792 pt.
    QTest::newRow("A4 at 300 dpi") << "A4" << "300 dpi" << 300 << QRect(75, 75, 2329, 3358)
                                   << "iso_a4_210x297mm";
    QTest::newRow("Letter at 300 dpi") << "Letter / ANSI A" << "300 dpi" << 300
                                       << QRect(75, 75, 2400, 3150) << "na_letter_8.5x11in";
    // Sizes are rounded to the nearest dot: (595 - 36) * 1200 / 72 is 9316.7 and becomes 9317,
    // while at 300 dpi the same width is 2329.2 and becomes 2329. Scaling the 300 dpi size by four
    // would give 9316, so the area has to be worked out from the points at each resolution.
    QTest::newRow("A4 at 1200 dpi") << "A4" << "1200 dpi" << 1200 << QRect(300, 300, 9317, 13433)
                                    << "iso_a4_210x297mm";
}

void CupsEndToEndTest::layoutFollowsThePaperAndResolutionChosen()
{
    QFETCH(QString, paper);
    QFETCH(QString, resolution);
    QFETCH(int, dpi);
    QFETCH(QRect, printable);
    QFETCH(QString, media);

    const int before = lastJobId();
    auto service = print::makeSystemPrintService();
    ServiceDriver driver(*service);
    answerNextPrintDialog([&](PrintDialog &dialog) {
        // The printer is chosen before the other two, because the papers and resolutions on offer
        // are those of the chosen printer.
        choosePrinter(dialog, "ledgra-600");
        choosePaper(dialog, paper);
        chooseResolution(dialog, resolution);
        dialog.accept();
    });
    QVERIFY(driver.showDialog());
    driver.printSheets(1, ScoreKind::Short, 2);
    const QSize size = driver.pageSize();
    QCOMPARE(size, printable.size());

    const auto jobs = jobsOnceThere(before, 1);
    QCOMPARE(jobs.size(), std::size_t(1));
    QCOMPARE(jobs.front().media, media);
    // The dialog shows "300 dpi" and the job carries "300dpi", so the space is taken out before
    // comparing.
    QCOMPARE(jobs.front().resolution, QString(resolution).remove(u' '));
    const QString fault = ruledPageFault(jobs.front().document, dpi, printable,
                                         ledgra::sheetLayout(size.width(), size.height(), ScoreKind::Short), 2);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void CupsEndToEndTest::dialogStartsFromThePrinterChosenLastElseTheDefault_data()
{
    QTest::addColumn<QByteArray>("userOptions");
    QTest::addColumn<QByteArray>("chosenBefore");
    QTest::addColumn<QString>("preselected");
    QTest::newRow("the scheduler's default") << QByteArray() << QByteArray() << "ledgra-600";
    QTest::newRow("the user's default") << QByteArray("Default ledgra-plain\n") << QByteArray()
                                        << "ledgra-plain";
    // The user's default is set in this row too, so it passes only if the printer chosen last goes
    // before that default.
    QTest::newRow("the printer chosen last") << QByteArray("Default ledgra-plain\n")
                                             << QByteArray("ledgra-600/fine") << "ledgra-600/fine";
}

void CupsEndToEndTest::dialogStartsFromThePrinterChosenLastElseTheDefault()
{
    QFETCH(QByteArray, userOptions);
    QFETCH(QByteArray, chosenBefore);
    QFETCH(QString, preselected);
    setUserOptions(userOptions);
    auto service = print::makeSystemPrintService();
    ServiceDriver driver(*service);
    // The same service has to show both dialogs, since the choice is expected to be remembered by
    // it. The run is carried through to its job, so the second dialog does not open in the middle
    // of a print run.
    if (!chosenBefore.isEmpty()) {
        const int before = lastJobId();
        confirmNextPrintDialogWith(chosenBefore.constData());
        QVERIFY(driver.showDialog());
        driver.printSheets(1, ScoreKind::Full, 1);
        QCOMPARE(jobsOnceThere(before, 1).size(), std::size_t(1));
    }
    QString shown;
    answerNextPrintDialog([&](PrintDialog &dialog) {
        shown = QString::fromUtf8(dialog.printer());
        dialog.reject();
    });
    // The dialog was rejected, so false is the expected result. Had the answer never run, `shown`
    // would still be empty and the comparison below would fail.
    QVERIFY(!driver.showDialog());
    QCOMPARE(shown, preselected);
}

void CupsEndToEndTest::dialogKeepsWhatWasChosenLast()
{
    const int before = lastJobId();
    auto service = print::makeSystemPrintService();
    ServiceDriver driver(*service);

    answerNextPrintDialog([](PrintDialog &dialog) {
        // A4 and 300 dpi differ from the Letter and 600 dpi this printer starts with, so finding
        // them again in the next dialog cannot be chance.
        choosePrinter(dialog, "ledgra-600");
        choosePaper(dialog, QStringLiteral("A4"));
        chooseResolution(dialog, QStringLiteral("300 dpi"));
        dialog.copiesBox()->setValue(2);
        dialog.accept();
    });
    QVERIFY(driver.showDialog());
    driver.printSheets(1, ScoreKind::Full, 2);
    QVERIFY(!jobsOnceThere(before, 1).empty());

    QString printer, paper, resolution;
    int copies = 0;
    answerNextPrintDialog([&](PrintDialog &dialog) {
        // The paper and resolution lists are read below, and they hold the printer's values only
        // once its properties have come.
        waitForProperties(dialog);
        printer = QString::fromUtf8(dialog.printer());
        paper = dialog.paperList()->currentText();
        resolution = dialog.resolutionList()->currentText();
        copies = dialog.copiesBox()->value();
        dialog.accept();
    });
    QVERIFY(driver.showDialog());
    QCOMPARE(printer, QStringLiteral("ledgra-600"));
    QCOMPARE(paper, QStringLiteral("A4"));
    QCOMPARE(resolution, QStringLiteral("300 dpi"));
    QCOMPARE(copies, 2);
    driver.printSheets(1, ScoreKind::Short, 2);
    // Counted from the same starting id, so this waits for the second run's job beside the first
    // one's.
    QVERIFY(jobsOnceThere(before, 2).size() == 2);

    // Cancelling changes nothing: the next dialog still starts where the last one was confirmed.
    answerNextPrintDialog([](PrintDialog &dialog) {
        choosePrinter(dialog, "ledgra-plain");
        dialog.reject();
    });
    QVERIFY(!driver.showDialog());
    // Accepted just as it opened. Had the cancelled dialog left its mark, this run would go to
    // ledgra-plain and the queue check below would fail for the third job.
    answerNextPrintDialog([](PrintDialog &dialog) {
        waitForProperties(dialog);
        dialog.accept();
    });
    QVERIFY(driver.showDialog());
    driver.printSheets(1, ScoreKind::Full, 2);

    // The three jobs come from three confirmed dialogs, of which only the first had anything
    // chosen in it; the other two have to match it in queue, copies and paper.
    const auto jobs = jobsOnceThere(before, 3);
    QCOMPARE(jobs.size(), std::size_t(3));
    for (const CupsJob &job : jobs) {
        QCOMPARE(job.queue, QStringLiteral("ledgra-600"));
        QVERIFY2(job.copies == 2, qPrintable(QStringLiteral("job %1 of %2: %3 copies").arg(job.id).arg(jobs.front().id).arg(job.copies)));
        QCOMPARE(job.media, QStringLiteral("iso_a4_210x297mm"));
    }
}

void CupsEndToEndTest::refusedJobEndsTheRunWithTheCount()
{
    const int before = lastJobId();
    auto service = print::makeSystemPrintService();
    ServiceDriver driver(*service);
    confirmNextPrintDialogWith("ledgra-reject");
    QVERIFY(driver.showDialog());
    // Two sheets are asked for although the first is already refused, so the text below also shows
    // that the count covers the whole run.
    driver.printSheets(2, ScoreKind::Full, 2);
    // The scheduler's reason is told once, with the printer's name.
    QCOMPARE(driver.nextFailure(),
             QStringLiteral("The printer ledgra-reject does not accept jobs: Out of paper; no sheet was sent"));
    // Looked up once, without waiting, as the failure has been reported by now and no job is
    // expected to follow.
    QCOMPARE(jobsAfter(before).size(), std::size_t(0));

    // The failed run is over: the next one can be begun and is printed.
    confirmNextPrintDialogWith("ledgra-600");
    QVERIFY(driver.showDialog());
    driver.printSheets(1, ScoreKind::Full, 2);
    const auto jobs = jobsOnceThere(before, 1);
    QCOMPARE(jobs.size(), std::size_t(1));
    QCOMPARE(jobs.front().queue, QStringLiteral("ledgra-600"));
}

// Print confirmed while the printer's properties are still on their way (the stand-in holds
// them back until then): the sheets are drawn on the printer's own paper and resolution, as the
// dialog would have shown them.
void CupsEndToEndTest::printConfirmedBeforeThePropertiesCameUsesThePrintersOwn()
{
    const int before = lastJobId();
    const QByteArray scheduler = qgetenv("CUPS_SERVER");
    const QByteArray standInPath = qgetenv("LEDGRA_CUPSD_DIR") + "/e2e-stand-in.sock";
    const auto restore = qScopeGuard([&] { qputenv("CUPS_SERVER", scheduler); });
    qputenv("CUPS_SERVER", standInPath);
    auto service = print::makeSystemPrintService();
    ServiceDriver driver(*service);
    // The dialog's requests before its properties: the printer list.
    int listRequests = 0;
    {
        StandInScheduler counting(standInPath, scheduler, {});
        answerNextPrintDialog([&](PrintDialog &dialog) {
            // Read as soon as the answer runs, before it does anything with the dialog, so that it
            // covers what was needed to open it.
            listRequests = counting.requests();
            dialog.reject();
        });
        QVERIFY(!driver.showDialog());
    }
    QVERIFY(listRequests > 0);
    StandInScheduler holding(standInPath, scheduler, {.answered = listRequests});
    answerNextPrintDialog([&](PrintDialog &dialog) {
        // The order is the point of the test: reviving first could let the properties arrive
        // before the dialog is accepted.
        dialog.accept();
        holding.revive();
    });
    QVERIFY(driver.showDialog());
    driver.printSheets(1, ScoreKind::Full, 2);
    QCOMPARE(driver.pageSize(), QSize(4800, 6300)); // US Letter less 18 pt a side, at 600 dpi
    const auto jobs = jobsOnceThere(before, 1);
    QCOMPARE(jobs.size(), std::size_t(1));
    QCOMPARE(jobs.front().resolution, QStringLiteral("600dpi"));
}

void CupsEndToEndTest::documentBegunWhileOneIsOpenIsRefused()
{
    auto service = print::makeSystemPrintService();
    int ready = 0;
    connect(service.get(), &print::PrintService::readyForDocument, [&ready] { ++ready; });
    // Before the dialog is confirmed there is nothing to print on.
    QVERIFY(printErrorOf([&] { service->beginDocument(); }).has_value());
    confirmNextPrintDialogWith("ledgra-600");
    ServiceDriver driver(*service);
    QVERIFY(driver.showDialog());
    // Runs the event loop until the service announces that it is ready; the document is begun only
    // after that, as a program using the service would do.
    QTRY_VERIFY(ready > 0);
    service->beginDocument();
    // A second call that threw nothing would give an empty string here and fail the comparison.
    QCOMPARE(printErrorOf([&] { service->beginDocument(); }).value_or(QString()),
             QStringLiteral("Printing in progress"));
    // The refusal must leave the open document usable, so it is ended in the normal way, the
    // document before the print command that contains it.
    service->endDocument();
    service->endPrintCommand();
}

void CupsEndToEndTest::dialogTellsEachPrintersState_data()
{
    QTest::addColumn<QByteArray>("queue");
    QTest::addColumn<QString>("entry");
    // An empty text stands for a line that is not shown.
    QTest::addColumn<QString>("stateLine");
    QTest::addColumn<bool>("printable");
    // The user's default is ledgra-600 (see the test).
    QTest::newRow("described, located, the default")
        << QByteArray("ledgra-600") << QString::fromUtf8("Practice Room Laser (ledgra-600) \u2014 Room 12 \u2014 Default")
        << QString() << true;
    // The default names the printer without an instance, so this entry repeats the description and
    // the place but not the word Default.
    QTest::newRow("an instance of it") << QByteArray("ledgra-600/fine")
                                       << QString::fromUtf8("Practice Room Laser (ledgra-600/fine) \u2014 Room 12")
                                       << QString() << true;
    QTest::newRow("nothing to tell") << QByteArray("ledgra-odd") << QStringLiteral("ledgra-odd") << QString() << true;
    // A paused printer still takes jobs, so printing stays possible; the next row, whose queue
    // takes none, expects the button to be disabled.
    QTest::newRow("paused") << QByteArray("ledgra-paused") << QString::fromUtf8("ledgra-paused \u2014 Paused")
                            << QStringLiteral("Paused: the sheets wait in its queue until it is resumed.") << true;
    QTest::newRow("not accepting jobs")
        << QByteArray("ledgra-reject") << QString::fromUtf8("ledgra-reject \u2014 Not accepting jobs: Out of paper")
        << QStringLiteral("Not accepting jobs: Out of paper.") << false;
}

void CupsEndToEndTest::dialogTellsEachPrintersState()
{
    QFETCH(QByteArray, queue);
    QFETCH(QString, entry);
    QFETCH(QString, stateLine);
    QFETCH(bool, printable);
    setUserOptions("Default ledgra-600\n");
    auto service = print::makeSystemPrintService();
    ServiceDriver driver(*service);
    QString shown, line;
    // Stays unset if the answer never runs, which a plain bool could not tell from a disabled
    // button.
    std::optional<bool> enabled;
    answerNextPrintDialog([&](PrintDialog &dialog) {
        choosePrinter(dialog, queue.constData());
        shown = dialog.printerList()->currentText();
        // Asks whether the line would show with the dialog, regardless of whether the dialog
        // itself is on screen. The text of a hidden line is not looked at and counts as none.
        line = dialog.stateLine()->isVisibleTo(&dialog) ? dialog.stateLine()->text() : QString();
        enabled = dialog.printButton()->isEnabled();
        dialog.reject();
    });
    QVERIFY(!driver.showDialog());
    QCOMPARE(shown, entry);
    QCOMPARE(line, stateLine);
    QCOMPARE(enabled, std::optional(printable));
}

void CupsEndToEndTest::aPrinterOfManyPapersListsEachOnce()
{
    auto service = print::makeSystemPrintService();
    ServiceDriver driver(*service);
    QStringList papers;
    answerNextPrintDialog([&](PrintDialog &dialog) {
        choosePrinter(dialog, "ledgra-many");
        for (int i = 0; i < dialog.paperList()->count(); ++i)
            papers.append(dialog.paperList()->itemText(i));
        dialog.reject();
    });
    QVERIFY(!driver.showDialog());
    // Both counts are needed: 500 entries alone could include a repeated paper in place of a
    // missing one, and the set, which drops repeats, would then be smaller than the list.
    QCOMPARE(papers.size(), 500);
    QCOMPARE(QSet<QString>(papers.begin(), papers.end()).size(), 500);
    // Sizes of their own are told by their size (the C locale measures in millimetres).
    QCOMPARE(papers.front(), QString::fromUtf8("50.8 \u00d7 101.6 mm"));
}

void CupsEndToEndTest::aPausedPrinterKeepsTheJobs()
{
    const int before = lastJobId();
    auto service = print::makeSystemPrintService();
    ServiceDriver driver(*service);
    QStringList notices;
    // Connected before the run starts, so that a notice cannot be missed. Comparing the whole list
    // later also shows that exactly one was sent for the two sheets.
    connect(service.get(), &print::PrintService::notice, [&notices](const QString &text) { notices << text; });
    confirmNextPrintDialogWith("ledgra-paused");
    QVERIFY(driver.showDialog());
    driver.printSheets(2, ScoreKind::Full, 2);
    // Once the run is over the user is told where the sheets are.
    QTRY_COMPARE(notices, QStringList{QStringLiteral("2 sheets were sent to ledgra-paused; the printer is paused: "
                                                     "the sheets wait in its queue until it is resumed")});
    QCOMPARE(jobsOnceThere(before, 2).size(), std::size_t(2));
    // Each waits in the queue, whole (pending, not held for its document), once the last
    // sheet, still on its way when printing returns, is in.
    const auto waiting = [&] {
        // Asked anew at each try, since the state changes while the last document arrives.
        // all_of() is true for an empty list, but the two jobs were already seen above. State 3 is
        // IPP's pending; a held job would be in state 4.
        const auto jobs = jobsAfter(before);
        return std::all_of(jobs.begin(), jobs.end(), [](const CupsJob &job) {
            return job.queue == QLatin1String("ledgra-paused") && job.state == 3;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(waiting(), 30000);
}

void CupsEndToEndTest::savedOptionsGoWithEachJob_data()
{
    QTest::addColumn<QByteArray>("userOptions");
    QTest::addColumn<QByteArray>("queue");
    // An empty text leaves the dialog's resolution as it stands; an empty `sides` below means the
    // job is expected to name none.
    QTest::addColumn<QString>("resolutionChosen");
    QTest::addColumn<QString>("sides");
    QTest::addColumn<int>("numberUp");
    QTest::addColumn<QString>("resolution");
    QTest::newRow("instance saved with sides and number-up")
        << QByteArray() << QByteArray("ledgra-600/duplex") << QString() << "two-sided-long-edge" << 2 << "600dpi";
    QTest::newRow("the user's own options for a queue")
        << QByteArray("Dest ledgra-600 sides=two-sided-short-edge number-up=4\n") << QByteArray("ledgra-600")
        << QString() << "two-sided-short-edge" << 4 << "600dpi";
    // This instance is saved with 1200 dpi, as the first test shows. The choice of 300 dpi has to
    // replace that value alone, while the user's number-up of 2 still goes with the job.
    QTest::newRow("the resolution chosen in the dialog over the saved one")
        << QByteArray("Dest ledgra-600/fine number-up=2\n") << QByteArray("ledgra-600/fine") << "300 dpi"
        << QString() << 2 << "300dpi";
}

void CupsEndToEndTest::savedOptionsGoWithEachJob()
{
    QFETCH(QByteArray, userOptions);
    QFETCH(QByteArray, queue);
    QFETCH(QString, resolutionChosen);
    QFETCH(QString, sides);
    QFETCH(int, numberUp);
    QFETCH(QString, resolution);
    // Written before the service exists, so the dialog and the jobs see these options from the
    // start.
    setUserOptions(userOptions);
    const int before = lastJobId();
    auto service = print::makeSystemPrintService();
    ServiceDriver driver(*service);
    answerNextPrintDialog([&](PrintDialog &dialog) {
        choosePrinter(dialog, queue.constData());
        if (!resolutionChosen.isEmpty())
            chooseResolution(dialog, resolutionChosen);
        dialog.accept();
    });
    QVERIFY(driver.showDialog());
    driver.printSheets(2, ScoreKind::Short, 2);

    const auto jobs = jobsOnceThere(before, 2);
    QCOMPARE(jobs.size(), std::size_t(2));
    // Checked on both jobs, because a sheet is a job of its own and the options have to be sent
    // again with the second.
    for (const CupsJob &job : jobs) {
        QCOMPARE(job.sides, sides);
        QCOMPARE(job.numberUp, numberUp);
        QCOMPARE(job.resolution, resolution);
        // The printer's description, listed among the destination's options, is no job option.
        for (const char *name : {"printer-info", "printer-location", "printer-state", "device-uri",
                                 "printer-type", "printer-uri-supported", "marker-change-time"})
            QVERIFY2(!job.attributes.contains(QLatin1String(name)), name);
    }
}

// Supplies main(), which creates the application and runs the slots above. The moc output is
// included because the Q_OBJECT class is defined in this source file. The last test may be defined
// below it, as the class has already declared it.
QTEST_MAIN(CupsEndToEndTest)
#include "CupsEndToEndTest.moc"

// The scheduler freezes at a job's creation and runs again only after the run has given up:
// the job it then makes, without a sheet, is found and cancelled while the program still runs.
void CupsEndToEndTest::aJobMadeAfterTheRunGaveUpIsCancelledWhileTheWindowRuns()
{
    using namespace std::chrono_literals;
    // IPP's number for a cancelled job, on the same scale as the 3 for a pending one in the paused
    // printer's test.
    constexpr int kJobCanceled = 7;
    const QByteArray scheduler = qgetenv("CUPS_SERVER");
    const QByteArray path = qgetenv("LEDGRA_CUPSD_DIR") + "/lookout.sock";
    // The printer list and the printer's details are answered; the job's creation is held
    // back, and reaches the scheduler once it is revived.
    StandInScheduler frozen(path, scheduler, {.answered = 2, .deliverLate = true});
    QVERIFY(frozen.listening());
    const int before = lastJobId();
    qputenv("CUPS_SERVER", path);
    auto service = print::makeSystemPrintService({1000ms, 3000ms, 1000ms});
    ServiceDriver driver(*service);
    confirmNextPrintDialogWith("ledgra-600");
    QVERIFY(driver.showDialog());
    driver.printSheets(1, ScoreKind::Full, 1);
    const QString failure = driver.nextFailure();
    qputenv("CUPS_SERVER", scheduler);
    // Only the end of the message is compared: it warns that a sheet may still turn up, which is
    // the case the rest of the test plays through.
    QVERIFY2(failure.endsWith(QStringLiteral("one more sheet may still be waiting in the queue of ledgra-600")),
             qPrintable(failure));
    // The creation request has not been passed on yet. Checking this before revive() proves that
    // the job found below was made late.
    QVERIFY(jobsAfter(before).empty());

    frozen.revive();
    std::vector<CupsJob> jobs;
    // qWaitFor() keeps the event loop running, and `service` stays alive until the function ends,
    // so the cancelling can happen in the meantime. `jobs` is declared outside the lambda to let
    // the message below tell what was seen last.
    const bool cancelled = QTest::qWaitFor([&] {
        jobs = jobsAfter(before);
        return jobs.size() == 1 && jobs.front().state == kJobCanceled;
    }, 30000);
    // State 0 is reported when no job was found, as front() must not be called on an empty vector.
    QVERIFY2(cancelled, qPrintable(QStringLiteral("%1 jobs, the first in state %2")
                                        .arg(jobs.size())
                                        .arg(jobs.empty() ? 0 : jobs.front().state)));
}
