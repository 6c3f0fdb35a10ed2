// The printer program's Print command through the real print service into the private CUPS
// scheduler that the test fixture starts.
#include "ledgra/layout/SheetLayout.h"
#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/SpinEdit.h"
#include "ledgra/window/Startup.h"
#include "ledgra/window/ledgra6.h"
#include "print/tests/CupsJobs.h"
#include "print/tests/PrintDialogAnswer.h"
#include "print/tests/RuledPageCheck.h"
#include "print/ui/PrintDialog.h"
#include "print/ui/SystemPrintService.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QElapsedTimer>
#include <QtTest>

#include <optional>

using namespace print::testing;
using ledgra::Form1;
using ledgra::Form6;

class PrintEndToEndTest final : public QObject
{
    Q_OBJECT

private:
    std::optional<ledgra::Startup> m_windows;
    std::optional<MessageBoxRecorder> m_boxes;

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QStringLiteral("Ledgra"));
        if (qEnvironmentVariableIsEmpty("LEDGRA_CUPSD_DIR"))
            QFAIL("run through ctest: the private scheduler's fixture sets the environment");
    }

    void init()
    {
        LEDGRA_VERIFY_SCHEDULER_RUNS();
        m_windows.emplace(640, print::makeSystemPrintService());
        m_boxes.emplace();
    }

    void cleanup()
    {
        m_boxes.reset();
        m_windows.reset();
        LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN();
    }

    void runOfThreeFullScoreSheetsMakesThreeRuledJobs()
    {
        const int before = lastJobId();
        Form1->Label2->setText(QStringLiteral("3"));
        Form6->SpinEdit1->setText(QStringLiteral("4"));
        confirmNextPrintDialogWith("ledgra-600");
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        const auto jobs = jobsOnceThere(before, 3);
        QVERIFY2(m_boxes->boxes().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
        QCOMPARE(jobs.size(), std::size_t(3));
        // US Letter less 18 pt margins at the queue's 600 dpi.
        const QRect printable(150, 150, 4800, 6300);
        const auto layout = ledgra::sheetLayout(4800, 6300, ledgra::ScoreKind::Full);
        for (const CupsJob &job : jobs) {
            QCOMPARE(job.queue, QStringLiteral("ledgra-600"));
            const QString fault = ruledPageFault(job.document, 600, printable, layout, 4);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("job %1: %2").arg(job.id).arg(fault)));
        }
    }

    // The dialog used with the keyboard alone: the printer found by typing its name, Tab from
    // control to control, the copies typed, the paper chosen with the arrow keys, the
    // printer's own resolution kept, Return to print.
    void dialogWorksByKeyboardAlone()
    {
        const int before = lastJobId();
        QString resolutionShown;
        answerNextPrintDialog([&](print::PrintDialog &dialog) {
            QWidget *focus = QApplication::focusWidget();
            QCOMPARE(focus, static_cast<QWidget *>(dialog.printerList()));
            QTest::keyClicks(focus, QStringLiteral("ledgra-o"));
            waitForProperties(dialog);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), dialog.copiesBox());
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), dialog.paperList());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            resolutionShown = dialog.resolutionList()->currentText();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(Form1->Button1, Qt::Key_Space);

        QTRY_VERIFY_WITH_TIMEOUT(!resolutionShown.isEmpty(), 30000);
        QCOMPARE(resolutionShown, QStringLiteral("360 \u00d7 720 dpi"));
        const auto jobs = jobsOnceThere(before, 1);
        QVERIFY2(m_boxes->boxes().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
        QCOMPARE(jobs.size(), std::size_t(1));
        const CupsJob &job = jobs.front();
        QCOMPARE(job.queue, QStringLiteral("ledgra-odd"));
        QCOMPARE(job.copies, 3);
        QCOMPARE(job.media, QStringLiteral("na_letter_8.5x11in"));
        QCOMPARE(job.resolution, QStringLiteral("360x720dpi"));
        // US Letter less 12 pt margins at the 720 dpi down the page.
        const auto layout = ledgra::sheetLayout(5880, 7680, ledgra::ScoreKind::Full);
        const QString fault = ruledPageFault(job.document, 720, QRect(120, 120, 5880, 7680), layout, 2);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void rejectingQueueEndsInTheErrorReport()
    {
        const int before = lastJobId();
        Form1->Label2->setText(QStringLiteral("2"));
        confirmNextPrintDialogWith("ledgra-reject");
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QTRY_COMPARE(m_boxes->boxes().size(), 1);
        QCOMPARE(jobsAfter(before).size(), std::size_t(0));
        const auto &box = m_boxes->boxes().front();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Ledgra"));
        QCOMPARE(box.text, QStringLiteral("The printer ledgra-reject does not accept jobs: Out of paper; "
                                          "no sheet was sent."));
    }

    void printConfirmedDuringARunIsRefusedAndTheRunGoesOn()
    {
        const int before = lastJobId();
        Form1->Label2->setText(QStringLiteral("40"));
        // The second click is queued as the first dialog closes, so it arrives while the first
        // sheets are spooled; its dialog picks another printer and is confirmed at once.
        answerNextPrintDialog([](print::PrintDialog &dialog) {
            choosePrinter(dialog, "ledgra-600");
            dialog.accept();
            QTimer::singleShot(0, [] {
                answerNextPrintDialog([](print::PrintDialog &second) {
                    second.printerList()->setCurrentIndex(second.printerList()->findData(QByteArray("ledgra-plain")));
                    second.accept();
                });
                QTest::mouseClick(Form1->Button1, Qt::LeftButton);
            });
        });
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);

        QTRY_COMPARE(m_boxes->texts(), QStringList{QStringLiteral("Printing in progress.")});
        const auto jobs = jobsOnceThere(before, 40);
        QCOMPARE(jobs.size(), std::size_t(40));
        for (const CupsJob &job : jobs)
            QCOMPARE(job.queue, QStringLiteral("ledgra-600"));
    }

    // Quit clicked while sheets go out: the run stops after the sheet under way, the program's
    // loop ends within a second, and every job of the run holds its sheet (none is left
    // waiting for a document).
    void quitDuringARunStopsAfterTheSheetUnderWay()
    {
        const int before = lastJobId();
        Form1->Label2->setText(QStringLiteral("200"));
        confirmNextPrintDialogWith("ledgra-600");
        QElapsedTimer sinceQuit;
        whenJobsAfter(before, [&sinceQuit] {
            sinceQuit.start();
            QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        });
        QTimer::singleShot(0, [] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); });
        QTimer watchdog;
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(120000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY2(sinceQuit.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(sinceQuit.elapsed())));
        QVERIFY2(m_boxes->boxes().isEmpty(), qPrintable(m_boxes->texts().join(u'\n')));
        const auto jobs = jobsAfter(before);
        QVERIFY(!jobs.empty() && jobs.size() < 200);
        // A job created as Quit came is cancelled, not left waiting for its sheet.
        constexpr int kCanceled = 7;
        for (const CupsJob &job : jobs)
            QVERIFY2(!job.document.isEmpty() || job.state == kCanceled,
                     qPrintable(QStringLiteral("job %1 holds no sheet (state %2)").arg(job.id).arg(job.state)));
    }
};

QTEST_MAIN(PrintEndToEndTest)
#include "PrintEndToEndTest.moc"
