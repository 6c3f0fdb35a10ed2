/*
 * Drives the main window and its settings dialog with simulated mouse clicks and keys, and checks
 * what a user would see: texts, sizes, focus, visibility and message boxes. Each test calls
 * start(), which builds both windows through a Startup object and makes them reachable as the
 * global pointers Form1 and Form6. Those pointers are valid only while that object lives;
 * cleanup() destroys it after every test and checks that both are null again. Tests that need the
 * dialog go through openDialog(), which clicks the menu item and waits until the dialog is active,
 * since focus and typed keys depend on that.
 */
#include "ledgra/tests/RecordingPrintService.h"
#include "ledgra/text/TimeFormat.h"
#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/SpinEdit.h"
#include "ledgra/window/Startup.h"
#include "ledgra/window/ledgra6.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

using ledgra::Form1;
using ledgra::Form6;

class FormsTest final : public QObject
{
    Q_OBJECT
private:
    // Holds the windows of the running test. Being optional, it can be emptied in cleanup() and
    // filled again by the next start(), each time with fresh windows in their starting state.
    std::optional<ledgra::Startup> m_windows;

    // At the default width of 640 the windows have their unscaled sizes, on which the fixed
    // positions in several tests rely. The print service is a recording one; its log is not kept,
    // because no test here looks at it.
    void start(int screenWidth = 640)
    {
        m_windows.emplace(screenWidth,
                         std::make_unique<RecordingPrintService>(
                             std::make_shared<RecordingPrintService::Log>()));
    }

    // Opens the dialog through the menu bar, as the user does.
    static void chooseMenuItem()
    {
        // The rectangle is in the menu bar's own coordinates, so its centre can be passed straight
        // to a click on the bar.
        const QRect item = Form1->Settings->actionGeometry(Form1->Exit1);
        QVERIFY(item.isValid());
        QTest::mouseClick(Form1->Settings, Qt::LeftButton, {}, item.center());
    }

    static void typeIntoSpinBox(const QString &keys)
    {
        ledgra::SpinEdit *spin = Form6->SpinEdit1;
        // The click lands 4 pixels from the left edge, clear of the step buttons at the right, and
        // gives the entry the focus as a user would.
        QTest::mouseClick(spin->lineEdit(), Qt::LeftButton, {}, QPoint(4, spin->height() / 2));
        QVERIFY(spin->hasFocus());
        // With everything selected the keys replace the old text. Called with an empty string, the
        // helper only leaves the text selected, so that a following Delete or Ctrl+V acts on all
        // of it.
        spin->lineEdit()->selectAll();
        QTest::keyClicks(spin->lineEdit(), keys);
    }

    static void openDialog()
    {
        chooseMenuItem();
        // The waits come in this order because a window must be on screen before it can become
        // active, and the focus checks after openDialog() need an active window.
        QVERIFY(QTest::qWaitForWindowExposed(Form6));
        QApplication::setActiveWindow(Form6);
        QVERIFY(QTest::qWaitForWindowActive(Form6));
    }

private slots:
    void cleanup()
    {
        // The windows go first, since the checks that follow are about what their destruction
        // leaves behind: cleared global pointers, no modal widget and no open window.
        m_windows.reset();
        QVERIFY(Form1 == nullptr && Form6 == nullptr);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN();
    }

    void startsWithMainWindowShownAndDialogHidden()
    {
        start();
        QVERIFY(Form1 && Form6);
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form6->isVisible());
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Ledgra"));
        // The dialog's title ends in a space, which is part of what is compared.
        QCOMPARE(Form6->windowTitle(), QStringLiteral("Ledgra "));
        QCOMPARE(Form1->Label2->text(), QStringLiteral("1"));
        QCOMPARE(Form1->printRun(), 1);
        QVERIFY(Form1->RadioButton1->isChecked());
        QVERIFY(!Form1->RadioButton2->isChecked());
        QCOMPARE(Form6->SpinEdit1->text(), QStringLiteral("2"));
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // window is activated before the focus is asked for.
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QCOMPARE(QApplication::focusWidget(), Form1->Button1);
    }

    void clockIsEmptyForTheFirstSecondThenShowsTheTime()
    {
        start();
        // 600 ms falls inside the first second, before the clock has ticked, so the label must
        // still be empty.
        QTest::qWait(600);
        QCOMPARE(Form1->Label1->text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Label1->text().isEmpty(), 3000);
        // The time is read after the label was seen to be filled, so the label may be a second
        // behind. Both the present second and the one before it are accepted.
        const QTime now = QTime::currentTime();
        const QString text = Form1->Label1->text();
        QVERIFY2(text == ledgra::formatLongTime(QLocale(), now)
                     || text == ledgra::formatLongTime(QLocale(), now.addSecs(-1)),
                 qPrintable(text));
        // The label sizes itself to its text at its place.
        QCOMPARE(Form1->Label1->size(), Form1->Label1->sizeHint());
        QCOMPARE(Form1->Label1->pos(), QPoint(339, 128));
    }

    void scalesToTheScreenWidth_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QRect>("counter");
        QTest::addColumn<int>("counterPoints");
        QTest::addColumn<int>("smallPoints");
        QTest::addColumn<QSize>("dialogClient");
        // The first row is the unscaled design; the others are it multiplied by screen width / 640
        // and rounded to the nearest whole. For 800 the factor is 1.25: 442 becomes 552.5 and so
        // 553, 156 becomes 195, and 18 points become 22.5 and so 23. For 1024 it is 1.6: 156
        // becomes 249.6 and so 250.
        QTest::newRow("640") << 640 << QSize(442, 156) << QRect(176, 48, 49, 33) << 18 << 8
                             << QSize(247, 72);
        QTest::newRow("800") << 800 << QSize(553, 195) << QRect(220, 60, 61, 41) << 23 << 10
                             << QSize(309, 90);
        QTest::newRow("1024") << 1024 << QSize(707, 250) << QRect(282, 77, 78, 53) << 29 << 13
                              << QSize(395, 115);
    }
    void scalesToTheScreenWidth()
    {
        QFETCH(int, screen);
        QFETCH(QSize, client);
        QFETCH(QRect, counter);
        QFETCH(int, counterPoints);
        QFETCH(int, smallPoints);
        QFETCH(QSize, dialogClient);
        start(screen);
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // The size is that of the central widget, since the window itself also holds the menu bar.
        QCOMPARE(Form1->centralWidget()->size(), client);
        QCOMPARE(Form1->Label2->geometry(), counter);
        QCOMPARE(Form1->Label2->font().pointSize(), counterPoints);
        QVERIFY(Form1->Label2->font().bold());
        // The casts give the list one element type, as the pointers are of different widget
        // classes.
        for (QWidget *w : {static_cast<QWidget *>(Form1->Label3), static_cast<QWidget *>(Form1->Label1),
                           static_cast<QWidget *>(Form1->Button1), static_cast<QWidget *>(Form1->Button2),
                           static_cast<QWidget *>(Form1->RadioButton1),
                           static_cast<QWidget *>(Form6->Label1), static_cast<QWidget *>(Form6->Button1)})
            QCOMPARE(w->font().pointSize(), smallPoints);
        QCOMPARE(Form1->RadioButton1->font().family(), QStringLiteral("MS Sans Serif"));
        // The bevel covers the client area.
        QCOMPARE(Form1->Bevel1->geometry(), QRect(QPoint(0, 0), client));
        // Shown directly rather than through the menu, because only its sizes matter here and the
        // main window can stay open.
        Form6->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form6));
        QCOMPARE(Form6->size(), dialogClient);
        // The spin box's entry fills it after scaling, with both buttons inside at its right.
        QCOMPARE(Form6->SpinEdit1->lineEdit()->geometry(), Form6->SpinEdit1->rect());
        // The buttons lie inside the entry's area, so they must have been moved along with it when
        // the spin box was scaled.
        QVERIFY(Form6->SpinEdit1->rect().contains(Form6->SpinEdit1->upButton()->geometry()));
        QVERIFY(Form6->SpinEdit1->rect().contains(Form6->SpinEdit1->downButton()->geometry()));
        // Texts that size themselves end before the control beside them.
        QVERIFY(Form6->Label2->geometry().right() < Form6->SpinEdit1->x());
        QVERIFY(Form1->Label3->geometry().right() < Form1->Button3->x());
    }

    void bevelFollowsTheWindowAndControlsStay()
    {
        start();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // The button's place is noted before the first resize; it has to be the same after growing
        // and after shrinking.
        const QRect print = Form1->Button1->geometry();
        Form1->resize(Form1->width() + 100, Form1->height() + 40);
        // Retried, because the new sizes may arrive only when the resize has been processed by the
        // event loop.
        QTRY_COMPARE(Form1->Bevel1->size(), Form1->centralWidget()->size());
        // 442 + 100 and 156 + 40: the whole growth goes to the client area.
        QCOMPARE(Form1->centralWidget()->size(), QSize(542, 196));
        QCOMPARE(Form1->Button1->geometry(), print);
        // Now the window is made much smaller than its design, and the controls must keep their
        // places rather than be squeezed together.
        Form1->resize(200, 100);
        QTRY_COMPARE(Form1->Bevel1->size(), Form1->centralWidget()->size());
        QCOMPARE(Form1->Button1->geometry(), print);
    }

    void counterRunsFromOneTo500()
    {
        start();
        // In place before the first click, so that the message box at the upper limit is caught
        // when it comes.
        MessageBoxRecorder boxes;
        // At 1 the minus button does nothing, and without a message, as the empty list after the
        // loop shows.
        QTest::mouseClick(Form1->Button4, Qt::LeftButton);
        QCOMPARE(Form1->Label2->text(), QStringLiteral("1"));
        // From 1, 499 clicks reach 500 exactly; reaching the limit is not yet an error, only going
        // past it is.
        for (int i = 0; i < 499; ++i)
            QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        QCOMPARE(Form1->Label2->text(), QStringLiteral("500"));
        QVERIFY(boxes.boxes().isEmpty());

        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        QCOMPARE(Form1->Label2->text(), QStringLiteral("500"));
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).title, QStringLiteral("Information"));
        QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("Sorry, maximum print run is 500 pages."));
        QCOMPARE(boxes.boxes().at(0).icon, QMessageBox::Information);

        // The refused click must not have counted: one step down from 500 gives 499, not 500.
        QTest::mouseClick(Form1->Button4, Qt::LeftButton);
        QCOMPARE(Form1->Label2->text(), QStringLiteral("499"));
        QCOMPARE(Form1->printRun(), 499);
        QCOMPARE(boxes.boxes().size(), 1);
    }

    void noButtonAnswersEnter()
    {
        start();
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->Button3->setFocus();
        // Both keys are sent, since Return on the main block and Enter on the keypad are different
        // key codes in Qt. Neither may press the focused button, while Space must.
        QTest::keyClick(Form1->Button3, Qt::Key_Return);
        QTest::keyClick(Form1->Button3, Qt::Key_Enter);
        QCOMPARE(Form1->Label2->text(), QStringLiteral("1"));
        QTest::keyClick(Form1->Button3, Qt::Key_Space);
        QCOMPARE(Form1->Label2->text(), QStringLiteral("2"));
    }

    void tabOrderRunsPrintQuitPlusMinusScore()
    {
        start();
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        // The walk starts at Button1, which has the focus at the start, and ends there again.
        // RadioButton2 is no stop of its own: Tab enters a group of radio buttons at the checked
        // one, which is RadioButton1 here.
        const QList<QWidget *> expected{Form1->Button2, Form1->Button3, Form1->Button4,
                                        Form1->RadioButton1, Form1->Button1};
        for (QWidget *next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void exactlyOneScoreKindIsSelected()
    {
        start();
        QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton);
        QVERIFY(Form1->RadioButton2->isChecked());
        QVERIFY(!Form1->RadioButton1->isChecked());
        // A second click on the chosen button must not clear it, or no score kind would be left
        // selected.
        QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton);
        QVERIFY(Form1->RadioButton2->isChecked());
        QVERIFY(!Form1->RadioButton1->isChecked());
        QTest::mouseClick(Form1->RadioButton1, Qt::LeftButton);
        QVERIFY(Form1->RadioButton1->isChecked());
        QVERIFY(!Form1->RadioButton2->isChecked());
    }

    void menuItemStandsOnTheBar()
    {
        start();
        QCOMPARE(Form1->Settings->actions().size(), 1);
        // The ampersand makes S the access key, which accessKeyOpensTheDialog presses with Alt.
        // The item stands directly on the bar, without a drop-down menu or a shortcut.
        QCOMPARE(Form1->Exit1->text(), QStringLiteral("&Stave width setting"));
        QVERIFY(Form1->Exit1->menu() == nullptr);
        QVERIFY(Form1->Exit1->shortcut().isEmpty());
    }

    void menuHidesTheWindowAndOkBringsItBackAsItWas()
    {
        start();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton);
        Form1->move(37, 41);
        // The place is read back after the move instead of taking 37, 41 for granted, so the
        // comparison at the end is with where the window really was.
        const QPoint place = Form1->pos();

        openDialog();
        QVERIFY(Form6->isVisible());
        QVERIFY(!Form1->isVisible());
        QCOMPARE(QApplication::focusWidget(), Form6->Button1);

        // The clock goes on while the main window is hidden.
        const QString before = Form1->Label1->text();
        // Waiting for the text to change, rather than for a particular time, keeps this free of
        // the exact moment of the tick.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Label1->text() != before, 3000);

        QTest::mouseClick(Form6->Button1, Qt::LeftButton);
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form6->isVisible());
        QCOMPARE(Form1->pos(), place);
        QCOMPARE(Form1->Label2->text(), QStringLiteral("3"));
        QVERIFY(Form1->RadioButton2->isChecked());
    }

    void accessKeyOpensTheDialog()
    {
        start();
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(Form6->isVisible());
        QVERIFY(!Form1->isVisible());
    }

    void dialogReopensWithItsValueAtItsPlace()
    {
        start();
        openDialog();
        // The spin box starts at 2, so one step up gives the 3 expected after reopening.
        QTest::mouseClick(Form6->SpinEdit1->upButton(), Qt::LeftButton);
        Form6->move(50, 60);
        const QPoint place = Form6->pos();
        QTest::mouseClick(Form6->Button1, Qt::LeftButton);
        QVERIFY(!Form6->isVisible());
        openDialog();
        QCOMPARE(Form6->pos(), place);
        QCOMPARE(Form6->SpinEdit1->text(), QStringLiteral("3"));
    }

    void typedValuesAreKeptInRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("whileTyping");
        QTest::addColumn<QString>("afterOk");
        QTest::addColumn<int>("value");
        // After the 7 the text is within range, and the 3 makes it 73, which is pulled down to 10
        // at once. The upper limit acts on every key typed.
        QTest::newRow("7 then 3") << "73" << "10" << "10" << 10;
        QTest::newRow("2 then 5, pulled down at once") << "25" << "10" << "10" << 10;
        QTest::newRow("1 then 0") << "10" << "10" << "10" << 10;
        // 10 read from the text, not the text "10", is pulled down.
        QTest::newRow("0, 1 then 0") << "010" << "10" << "10" << 10;
        // A value that is too low stays while typing and is raised to 1 only by OK.
        QTest::newRow("lone 0") << "0" << "0" << "1" << 1;
        QTest::newRow("negative") << "-3" << "-3" << "1" << 1;
        QTest::newRow("inside") << "7" << "7" << "7" << 7;
        // The text 2.5 is no whole number, so value() gives 1, yet the text itself is left alone,
        // even by OK.
        QTest::newRow("decimal, read as 1") << "2.5" << "2.5" << "2.5" << 1;
    }
    void typedValuesAreKeptInRange()
    {
        QFETCH(QString, typed);
        QFETCH(QString, whileTyping);
        QFETCH(QString, afterOk);
        QFETCH(int, value);
        start();
        openDialog();
        typeIntoSpinBox(typed);
        // Compared before OK is clicked, so that corrections made while typing are told apart from
        // those made on closing.
        QCOMPARE(Form6->SpinEdit1->text(), whileTyping);
        QTest::mouseClick(Form6->Button1, Qt::LeftButton);
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form6->SpinEdit1->text(), afterOk);
        QCOMPARE(Form6->SpinEdit1->value(), value);
    }

    void clearedOrPastedTextStaysAndReadsAsOne()
    {
        start();
        openDialog();
        typeIntoSpinBox(QString());
        // The helper has only selected the text; this key removes it.
        QTest::keyClick(Form6->SpinEdit1->lineEdit(), Qt::Key_Delete);
        QCOMPARE(Form6->SpinEdit1->text(), QString());
        QTest::mouseClick(Form6->Button1, Qt::LeftButton);
        QCOMPARE(Form6->SpinEdit1->text(), QString());
        // The empty text survives OK and is not replaced by a number; only reading the value falls
        // back to 1. The pasted letters below behave in the same way.
        QCOMPARE(Form6->SpinEdit1->value(), 1);

        openDialog();
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        typeIntoSpinBox(QString());
        QTest::keyClick(Form6->SpinEdit1->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(Form6->Button1, Qt::LeftButton);
        QCOMPARE(Form6->SpinEdit1->text(), QStringLiteral("abc"));
        QCOMPARE(Form6->SpinEdit1->value(), 1);

        // A pasted number of 10 or more becomes "10" at once.
        openDialog();
        QApplication::clipboard()->setText(QStringLiteral("4000"));
        typeIntoSpinBox(QString());
        QTest::keyClick(Form6->SpinEdit1->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        // No OK is clicked here: the upper limit applies to a paste just as it does to typed keys.
        QCOMPARE(Form6->SpinEdit1->text(), QStringLiteral("10"));
    }

    void stepButtonsStopAtTheEnds()
    {
        start();
        openDialog();
        Form6->SpinEdit1->setValue(9);
        // Two clicks from 9: the first reaches 10 and the second must have no effect. The same is
        // done downwards from 2.
        QTest::mouseClick(Form6->SpinEdit1->upButton(), Qt::LeftButton);
        QTest::mouseClick(Form6->SpinEdit1->upButton(), Qt::LeftButton);
        QCOMPARE(Form6->SpinEdit1->text(), QStringLiteral("10"));
        Form6->SpinEdit1->setValue(2);
        QTest::mouseClick(Form6->SpinEdit1->downButton(), Qt::LeftButton);
        QTest::mouseClick(Form6->SpinEdit1->downButton(), Qt::LeftButton);
        QCOMPARE(Form6->SpinEdit1->text(), QStringLiteral("1"));
        // The focus stayed on "OK".
        QCOMPARE(QApplication::focusWidget(), Form6->Button1);
    }

    void closingTheDialogActsAsOk()
    {
        start();
        openDialog();
        typeIntoSpinBox(QStringLiteral("0"));
        QVERIFY(Form6->SpinEdit1->hasFocus());
        // close() returns false because the dialog does not accept the closing; it hides itself
        // and brings the main window back, as OK would. The lone 0 is raised to 1 on this way too,
        // although the entry still has the focus.
        QVERIFY(!Form6->close());
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form6->isVisible());
        QCOMPARE(Form6->SpinEdit1->text(), QStringLiteral("1"));
    }

    void everyControlIsNamedByItsText()
    {
        start();
        QList<QWidget *> controls;
        // Takes in all descendants of both windows, so a control added later is checked without
        // any change here.
        controls << Form1->findChildren<QWidget *>() << Form6->findChildren<QWidget *>();
        int named = 0;
        for (QWidget *w : controls) {
            QString text;
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                text = button->text();
            else if (auto *label = qobject_cast<QLabel *>(w))
                text = label->text();
            // Widgets with no text are passed over, among them the clock label, which is still
            // empty right after the start.
            if (text.isEmpty())
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            QVERIFY(iface);
            QCOMPARE(iface->text(QAccessible::Name), text);
            ++named;
        }
        QVERIFY(named >= 10); // every button and label with text was looked at
    }
};

// Creates a full QApplication, which widgets require.
QTEST_MAIN(FormsTest)
#include "FormsTest.moc"
