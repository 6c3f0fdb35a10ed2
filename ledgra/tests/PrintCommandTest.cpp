// The Print command of the main window against a print service that records each document and,
// like the real one, lets pending events be handled while a document is spooled.
#include "ledgra/layout/SheetLayout.h"
#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/SpinEdit.h"
#include "ledgra/window/Startup.h"
#include "ledgra/window/ledgra6.h"
#include "print/core/PrintError.h"
#include "print/ui/PrintService.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QLabel>
#include <QLine>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using ledgra::Form1;
using ledgra::Form6;
using ledgra::ScoreKind;

namespace {

// One sheet as the window sent it. The lines keep the order in which they were drawn, so comparing
// them with the result of ruled() checks order as well as position.
struct Document
{
    int penWidth = 0;
    QList<QLine> lines;
    bool ended = false;
};

// What the service was asked to do; the window owns the service, the test keeps this.
struct Spool
{
    // The answer given to the dialog; false stands for the user cancelling.
    bool confirmDialog = true;
    // Read afresh on each pageSize() call, so a test can change it in the middle of a run.
    QSize page{4800, 6800};
    int dialogs = 0;
    int penWidthsSet = 0;
    QList<Document> documents;
    // Runs while document n (from 1) is being spooled, before pending events are processed.
    std::function<void(int)> whileSpooling;
    // Document n (from 1) cannot be begun.
    int failAtDocument = 0;
    // clickPrint() waits for this count to rise to know that a command is over.
    int commandsEnded = 0;
};

// Drives the window through a command as signals: a confirmed dialog emits dialogFinished(true),
// then readyForDocument comes from the event loop once at the start and once after each document,
// until endPrintCommand() is called. m_commandOpen covers that whole span, while m_open covers a
// single document from beginDocument() to endDocument(). Everything worth checking goes to the
// shared Spool.
class SpoolingPrintService final : public print::PrintService
{
public:
    explicit SpoolingPrintService(std::shared_ptr<Spool> spool)
        : m_spool(std::move(spool))
    {
    }

    void showPrintDialog(QWidget *) override
    {
        ++m_spool->dialogs;
        // Only a confirmed dialog clashes with a running command; a cancelled one goes on to
        // report dialogFinished(false) and leaves the run alone.
        if (m_commandOpen && m_spool->confirmDialog) {
            emit failed({print::PrintError::InProgress, QStringLiteral("Printing in progress")});
            return;
        }
        // Listeners connected directly have finished their setup, such as setting the pen width,
        // before the first document is asked for.
        emit dialogFinished(m_spool->confirmDialog);
        if (m_spool->confirmDialog) {
            m_commandOpen = true;
            readySoon();
        }
    }
    void setPenWidth(int devicePixels) override
    {
        ++m_spool->penWidthsSet;
        m_penWidth = devicePixels;
    }
    void beginDocument() override
    {
        if (m_open)
            throw print::PrintFailure(print::PrintError::InProgress, "Printing in progress");
        // The size plus one is the number of the document about to begin: with failAtDocument at
        // 3, the first two are recorded and the third throws before anything is appended. At 0 the
        // comparison never holds.
        if (m_spool->documents.size() + 1 == m_spool->failAtDocument)
            throw print::PrintFailure(print::PrintError::NotReady, "Printer cannot be opened");
        m_open = true;
        // The pen width is copied into the document, so a later setPenWidth() cannot change what
        // an earlier sheet shows.
        m_spool->documents.append(Document{m_penWidth, {}, false});
    }
    QSize pageSize() const override { return m_spool->page; }
    void moveAndDraw(QPoint from, QPoint to) override
    {
        m_spool->documents.last().lines.append(QLine(from, to));
    }
    // The spooler takes the document; the next one is asked for once the events that came
    // meanwhile have been handled.
    void endDocument() override
    {
        m_spool->documents.last().ended = true;
        m_open = false;
        // The hook runs before the next document is requested, so a value it sets directly is in
        // place for the next sheet. The size is the number of the document just ended, counted
        // from 1.
        if (m_spool->whileSpooling)
            m_spool->whileSpooling(int(m_spool->documents.size()));
        readySoon();
    }
    void endPrintCommand() override
    {
        m_commandOpen = false;
        ++m_spool->commandsEnded;
    }

private:
    // Queues the request instead of emitting it, so the caller returns to the event loop first and
    // a long run does not nest one sheet inside another. The flag is read on delivery, so a
    // command that has ended in the meantime gets no further request.
    void readySoon()
    {
        QMetaObject::invokeMethod(this, [this] {
            if (m_commandOpen)
                emit readyForDocument();
        }, Qt::QueuedConnection);
    }

    std::shared_ptr<Spool> m_spool;
    int m_penWidth = 1;
    bool m_open = false;
    bool m_commandOpen = false;
};

// The lines expected for one sheet, drawn from left to right. They come from sheetLayout() itself,
// so the tests here check that the window draws that layout, not whether its figures are right.
QList<QLine> ruled(QSize page, ScoreKind kind)
{
    const auto layout = ledgra::sheetLayout(page.width(), page.height(), kind);
    QList<QLine> lines;
    for (int y : layout.lines)
        lines.append(QLine(layout.left, y, layout.right, y));
    return lines;
}

} // namespace

class PrintCommandTest final : public QObject
{
    Q_OBJECT

private:
    // Shared with the service, so the record stays readable whatever becomes of the window that
    // owns the service.
    std::shared_ptr<Spool> m_spool;
    std::optional<ledgra::Startup> m_windows;
    std::optional<MessageBoxRecorder> m_boxes;

    // Clicks Print and lets the command run until it has handed over its last document.
    void clickPrint()
    {
        // Taken before the click, so that a second command in the same test is waited for as well
        // and not confused with the first.
        const int commands = m_spool->commandsEnded;
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        // A cancelled dialog opens no command, so there would be no end to wait for.
        if (m_spool->confirmDialog)
            QTRY_VERIFY(m_spool->commandsEnded > commands);
    }

private slots:
    void init()
    {
        m_spool = std::make_shared<Spool>();
        m_windows.emplace(640, std::make_unique<SpoolingPrintService>(m_spool));
        m_boxes.emplace();
    }

    void cleanup()
    {
        // Undoes init() in reverse order. The check for open windows has to come last, when the
        // test's own windows are gone.
        m_boxes.reset();
        m_windows.reset();
        LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN();
    }

    void cancelledDialogPrintsNothing()
    {
        m_spool->confirmDialog = false;
        clickPrint();
        QCOMPARE(m_spool->dialogs, 1);
        // The pen width must not be set before the dialog is confirmed.
        QCOMPARE(m_spool->penWidthsSet, 0);
        QVERIFY(m_spool->documents.isEmpty());
        QVERIFY(m_boxes->boxes().isEmpty());
    }

    // The run and the stave width are texts because the test puts them into the controls as such;
    // pen is the width in device pixels that must reach the service.
    void printsTheRunAsOnePageDocuments_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<bool>("shortScore");
        QTest::addColumn<QString>("staveWidth");
        QTest::addColumn<int>("pen");
        QTest::newRow("one full-score sheet") << "1" << false << "2" << 2;
        QTest::newRow("three short-score sheets") << "3" << true << "1" << 1;
        QTest::newRow("the largest run") << "500" << false << "10" << 10;
        QTest::newRow("cleared stave width reads as 1") << "2" << true << "" << 1;
    }

    void printsTheRunAsOnePageDocuments()
    {
        QFETCH(QString, run);
        QFETCH(bool, shortScore);
        QFETCH(QString, staveWidth);
        QFETCH(int, pen);
        Form1->Label2->setText(run);
        (shortScore ? Form1->RadioButton2 : Form1->RadioButton1)->setChecked(true);
        Form6->SpinEdit1->setText(staveWidth);

        clickPrint();
        // Once for the whole command, even when it prints 500 documents.
        QCOMPARE(m_spool->penWidthsSet, 1);
        QCOMPARE(m_spool->documents.size(), run.toInt());
        const auto expected = ruled(m_spool->page, shortScore ? ScoreKind::Short : ScoreKind::Full);
        for (const Document &document : m_spool->documents) {
            QVERIFY(document.ended);
            QCOMPARE(document.penWidth, pen);
            QCOMPARE(document.lines, expected);
        }
        QVERIFY(m_boxes->boxes().isEmpty());
    }

    // The run length is looked at again between sheets. Lowered from 10 to 2 during sheet 4, it
    // stops at 4, since printed sheets cannot be taken back; lowered to 6, it goes on for sheets 5
    // and 6.
    void printRunChangedDuringTheRunDecidesAfterEachSheet_data()
    {
        QTest::addColumn<int>("run");
        QTest::addColumn<int>("changedAtSheet");
        QTest::addColumn<int>("changedTo");
        QTest::addColumn<int>("printed");
        QTest::newRow("lowered below the sheets printed") << 10 << 4 << 2 << 4;
        QTest::newRow("lowered to the sheets printed") << 10 << 4 << 4 << 4;
        QTest::newRow("lowered, still ahead") << 10 << 4 << 6 << 6;
        QTest::newRow("raised") << 2 << 1 << 5 << 5;
        QTest::newRow("lowered to 1 during the first sheet") << 3 << 1 << 1 << 1;
    }

    void printRunChangedDuringTheRunDecidesAfterEachSheet()
    {
        QFETCH(int, run);
        QFETCH(int, changedAtSheet);
        QFETCH(int, changedTo);
        QFETCH(int, printed);
        Form1->Label2->setText(QString::number(run));
        m_spool->whileSpooling = [=](int sheet) {
            if (sheet != changedAtSheet)
                return;
            // As the user would: "+" or "-" clicked while the sheet is spooled.
            QPushButton *button = changedTo > run ? Form1->Button3 : Form1->Button4;
            // Posted, so that the clicks arrive through the event loop once endDocument() has
            // returned, yet still take effect before the next sheet is decided on.
            QTimer::singleShot(0, [=] {
                // One click moves the number by one, so going from 10 to 6 takes four clicks on
                // Button4.
                for (int i = 0; i < std::abs(changedTo - run); ++i)
                    QTest::mouseClick(button, Qt::LeftButton);
            });
        };
        clickPrint();
        QCOMPARE(Form1->Label2->text(), QString::number(changedTo));
        QCOMPARE(m_spool->documents.size(), printed);
    }

    void scoreChoiceAppliesFromTheNextSheet()
    {
        Form1->Label2->setText(QStringLiteral("3"));
        // The click comes while sheet 1 is spooled, so that sheet keeps the full score and sheets
        // 2 and 3 are short.
        m_spool->whileSpooling = [](int sheet) {
            if (sheet == 1)
                QTimer::singleShot(0, [] { QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton); });
        };
        clickPrint();
        QCOMPARE(m_spool->documents.size(), 3);
        QCOMPARE(m_spool->documents[0].lines, ruled(m_spool->page, ScoreKind::Full));
        QCOMPARE(m_spool->documents[1].lines, ruled(m_spool->page, ScoreKind::Short));
        QCOMPARE(m_spool->documents[2].lines, ruled(m_spool->page, ScoreKind::Short));
    }

    void staveWidthIsReadOncePerCommand()
    {
        Form1->Label2->setText(QStringLiteral("2"));
        // Changes the text after the first sheet. Both sheets of this command must keep the
        // starting width of 2, and only the next command may pick up the 7.
        m_spool->whileSpooling = [](int) { Form6->SpinEdit1->setText(QStringLiteral("7")); };
        clickPrint();
        QCOMPARE(m_spool->documents[0].penWidth, 2);
        QCOMPARE(m_spool->documents[1].penWidth, 2);
        clickPrint();
        // Documents pile up across commands, so index 2 is the first sheet of the second command.
        QCOMPARE(m_spool->documents[2].penWidth, 7);
    }

    void eachFlagIsTestedOnItsOwn_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("brief");
        QTest::newRow("neither: empty pages") << false << false;
        QTest::newRow("both: full then short on one page") << true << true;
    }

    void eachFlagIsTestedOnItsOwn()
    {
        QFETCH(bool, full);
        QFETCH(bool, brief);
        // The window never leaves the choice like this; the command must not rely on it.
        Form1->RadioButton1->setAutoExclusive(false);
        // With auto-exclusion on, checking one button would clear the other and the checked one
        // could not be cleared, so neither row could be set up.
        Form1->RadioButton2->setAutoExclusive(false);
        Form1->RadioButton1->setChecked(full);
        Form1->RadioButton2->setChecked(brief);
        Form1->Label2->setText(QStringLiteral("2"));
        clickPrint();

        QList<QLine> expected;
        // Full comes before short because the lists are compared in drawing order.
        if (full)
            expected += ruled(m_spool->page, ScoreKind::Full);
        if (brief)
            expected += ruled(m_spool->page, ScoreKind::Short);
        QCOMPARE(m_spool->documents.size(), 2);
        for (const Document &document : m_spool->documents) {
            QVERIFY(document.ended);
            QCOMPARE(document.lines, expected);
        }
    }

    void layoutFollowsThePageSizeOfEachSheet()
    {
        Form1->Label2->setText(QStringLiteral("2"));
        // An empty page for sheet 1, replaced by the hook before sheet 2. The second comparison
        // fails if the window keeps the size it read first.
        m_spool->page = QSize(0, 0);
        m_spool->whileSpooling = [this](int) { m_spool->page = QSize(2400, 3300); };
        clickPrint();
        QCOMPARE(m_spool->documents[0].lines, ruled(QSize(0, 0), ScoreKind::Full));
        QCOMPARE(m_spool->documents[1].lines, ruled(QSize(2400, 3300), ScoreKind::Full));
    }

    void serviceErrorEndsTheCommandInTheErrorReport()
    {
        Form1->Label2->setText(QStringLiteral("5"));
        m_spool->failAtDocument = 3;
        // Clicked directly, because the sign that this run is over is the message box and not a
        // count of ended commands.
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QTRY_COMPARE(m_boxes->boxes().size(), 1);
        QCOMPARE(m_spool->documents.size(), 2);
        QVERIFY(m_spool->documents[0].ended && m_spool->documents[1].ended);
        // The service's message has no full stop; the report adds it.
        QCOMPARE(m_boxes->boxes()[0].text, QStringLiteral("Printer cannot be opened."));
        QCOMPARE(m_boxes->boxes()[0].icon, QMessageBox::Critical);
    }

    void printConfirmedAgainDuringARunIsRefused()
    {
        Form1->Label2->setText(QStringLiteral("3"));
        m_spool->whileSpooling = [](int sheet) {
            if (sheet == 1)
                QTimer::singleShot(0, [] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); });
        };
        clickPrint();
        // The second dialog is shown and confirmed, but the service answers with InProgress. The
        // pen width is therefore set only once, and the first run still prints its three sheets.
        QCOMPARE(m_spool->dialogs, 2);
        QCOMPARE(m_spool->penWidthsSet, 1);
        QCOMPARE(m_spool->documents.size(), 3);
        QCOMPARE(m_boxes->texts(), QStringList{QStringLiteral("Printing in progress.")});
    }

    // The quit request is not held back until the run's last sheet: the program's loop ends
    // with the sheet under way (and at most the one the service had already asked for).
    void quitDuringARunEndsTheProgramAfterTheSheetUnderWay()
    {
        // Long enough that the run cannot come to its natural end before the quit takes effect.
        Form1->Label2->setText(QStringLiteral("50"));
        m_spool->whileSpooling = [](int sheet) {
            if (sheet == 2)
                QTimer::singleShot(0, [] { QTest::mouseClick(Form1->Button2, Qt::LeftButton); });
        };
        int sheetsWhenTheLoopEnded = -1;
        // Posted so that the command starts inside exec(), the loop that the quit has to end.
        QTimer::singleShot(0, [] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); });
        QTimer watchdog;
        // If the quit is held back, the loop ends after ten seconds with code 99, so the test
        // fails on the code and does not hang.
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(10000);
        const int code = QApplication::exec();
        sheetsWhenTheLoopEnded = int(m_spool->documents.size());
        QCOMPARE(code, 0);
        QVERIFY2(sheetsWhenTheLoopEnded >= 2 && sheetsWhenTheLoopEnded <= 3,
                 qPrintable(QString::number(sheetsWhenTheLoopEnded)));
    }
};

QTEST_MAIN(PrintCommandTest)
#include "PrintCommandTest.moc"
