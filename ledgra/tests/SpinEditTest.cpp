/*
 * Drives a number box with the range 1 to 10 through written values, keys, input-method commits,
 * the clipboard, mouse clicks and focus changes, and checks the text it shows, the integer it
 * reads back and how often it emits its refusal signal. Tests that need no real focus build a bare
 * box that is never shown. The others build a Fixture, wait until its window is active, and only
 * then send input. Functions ending in _data supply rows to the test of the same name, which
 * fetches the columns by name and runs once per row.
 */
#include "ledgra/window/SpinEdit.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using ledgra::SpinEdit;

namespace {

// A window holding the box (range 1..10) and a button that can take the focus from it.
struct Fixture
{
    // Declared before the two controls because their initialisers pass it as parent. It also owns
    // them, so destroying the fixture deletes both.
    QWidget window;
    SpinEdit *spin = new SpinEdit(1, 10, &window);
    QPushButton *other = new QPushButton(QStringLiteral("Other"), &window);

    Fixture()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(spin);
        layout->addWidget(other);
        // Tests that set no text of their own rely on this starting "2".
        spin->setValue(2);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Keyboard focus goes to a widget only in an active window, so a test verifies this before it
    // sends input.
    bool ready() { return QTest::qWaitForWindowActive(&window); }

    // Clicks into the box and selects its text, as a user about to type over it would.
    void focusAndSelect()
    {
        QTest::mouseClick(spin->lineEdit(), Qt::LeftButton, {}, QPoint(4, spin->height() / 2));
        // With everything selected, the first character typed replaces the old text instead of
        // joining it.
        spin->lineEdit()->selectAll();
    }
};

} // namespace

class SpinEditTest final : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each row. A fixture is local to its test function, so its window is gone by now
    // even if a check returned early.
    void cleanup() { LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN(); }

    void writingClampsToTheRange_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("text");
        QTest::newRow("inside") << 5 << "5";
        QTest::newRow("minimum") << 1 << "1";
        QTest::newRow("zero") << 0 << "1";
        // The smallest int is written as a subtraction because the literal 2147483648 does not fit
        // an int, and the value's type must match the column's.
        QTest::newRow("negative") << -2147483647 - 1 << "1";
        QTest::newRow("maximum") << 10 << "10";
        QTest::newRow("above") << 11 << "10";
        QTest::newRow("far above") << 2147483647 << "10";
    }
    void writingClampsToTheRange()
    {
        QFETCH(int, written);
        QFETCH(QString, text);
        SpinEdit spin(1, 10);
        spin.setValue(written);
        QCOMPARE(spin.text(), text);
    }

    void readingFallsBackToTheMinimum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("letters") << "abc" << 1;
        QTest::newRow("lone sign") << "-" << 1;
        QTest::newRow("decimal") << "2.5" << 1;
        // The fallback is the minimum, not a clamp: this number lies far above the range and still
        // reads as 1, not 10.
        QTest::newRow("out of 32 bits") << "9999999999" << 1;
        // Integers are read as they stand, even outside the range, until corrected.
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-7" << -7;
        QTest::newRow("hexadecimal") << "$7" << 7;
        QTest::newRow("blanks") << "  3" << 3;
    }
    void readingFallsBackToTheMinimum()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        SpinEdit spin(1, 10);
        spin.setText(text);
        QCOMPARE(spin.value(), value);
    }

    void writingTheSameTextIsNoChange()
    {
        SpinEdit spin(1, 10);
        spin.setValue(4);
        // Attached after the first write, so only the three that follow are counted.
        QSignalSpy changes(&spin, &SpinEdit::textChanged);
        spin.setValue(4);
        spin.setValue(12);
        spin.setValue(10);
        // Writing 4 over "4" is silent, 12 is clamped and changes the text to "10", and 10 then
        // finds that text already there.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("10"));
    }

    void typingAcceptsOnlyNumberCharacters_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        // The number of keyRefused signals expected, one for each key turned away.
        QTest::addColumn<int>("refused");
        QTest::newRow("digits") << "C" << "1234" << "1234" << 0;
        QTest::newRow("signs") << "C" << "+-" << "+-" << 0;
        QTest::newRow("letters") << "C" << "a1b" << "1" << 2;
        // The blank, "$", "x" and "%" make four refusals. A blank and "$" are understood when the
        // text is read, yet they cannot be typed.
        QTest::newRow("blank and symbols") << "C" << " 3$x%" << "3" << 4;
        QTest::newRow("point where it separates decimals") << "C" << "1.5" << "1.5" << 0;
        QTest::newRow("comma where it does not") << "C" << "1,5" << "15" << 1;
        QTest::newRow("comma where it separates decimals") << "de_DE" << "1,5" << "1,5" << 0;
        QTest::newRow("point where it does not") << "de_DE" << "1.5" << "15" << 1;
        // The length limit drops the last two digits without a refusal signal.
        QTest::newRow("ten characters at most") << "C" << "123456789012" << "1234567890" << 0;
    }
    void typingAcceptsOnlyNumberCharacters()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, refused);
        Fixture f;
        QVERIFY(f.ready());
        // The locale decides which decimal separator may be typed, so it is set before the first
        // key.
        f.spin->setLocale(QLocale(locale));
        f.spin->setText(QString());
        f.focusAndSelect();
        QSignalSpy beeps(f.spin, &SpinEdit::keyRefused);
        QTest::keyClicks(f.spin->lineEdit(), typed);
        QCOMPARE(f.spin->text(), text);
        QCOMPARE(beeps.count(), refused);
    }

    // Compose and dead-key sequences and input methods deliver text as commits, not key presses.
    void inputMethodCommitsPassTheSameRule_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<int>("replaced"); // characters before the cursor the commit replaces
        QTest::addColumn<QString>("text");
        // Counts commits that lost something, not characters: "1a2b" loses two letters but signals
        // once.
        QTest::addColumn<int>("refused");
        QTest::newRow("digit") << "" << "7" << 0 << "7" << 0;
        QTest::newRow("several digits at once") << "" << "12" << 0 << "12" << 0;
        QTest::newRow("sign and point") << "" << "-3.5" << 0 << "-3.5" << 0;
        QTest::newRow("dead key and letter") << "4" << QStringLiteral("\u00e9") << 0 << "4" << 1;
        QTest::newRow("letters among digits are dropped") << "" << "1a2b" << 0 << "12" << 1;
        // These are digits in Unicode, but only the ASCII ones are accepted.
        QTest::newRow("full-width digits") << "" << QStringLiteral("\uff11\uff12") << 0 << "" << 1;
        QTest::newRow("replacing a digit with a digit") << "5" << "6" << 1 << "6" << 0;
        // The replaced range must survive when nothing of the commit is accepted, otherwise the
        // "5" would be deleted.
        QTest::newRow("a refused replacement keeps the text") << "5" << "x" << 1 << "5" << 1;
        // Two of the three digits still fit, and the third is cut without a signal.
        QTest::newRow("ten characters at most") << "12345678" << "901" << 0 << "1234567890" << 0;
    }
    void inputMethodCommitsPassTheSameRule()
    {
        QFETCH(QString, before);
        QFETCH(QString, commit);
        QFETCH(int, replaced);
        QFETCH(QString, text);
        QFETCH(int, refused);
        Fixture f;
        QVERIFY(f.ready());
        f.spin->setLocale(QLocale::c());
        f.spin->setText(before);
        f.focusAndSelect();
        // Drops the selection and puts the cursor at the end, otherwise the commit would replace
        // all the earlier text.
        f.spin->lineEdit()->end(false);
        QSignalSpy beeps(f.spin, &SpinEdit::keyRefused);
        QInputMethodEvent event;
        // The start is relative to the cursor: with replaced = 1 the range is the one character
        // before it, with 0 the commit is a plain insertion.
        event.setCommitString(commit, -replaced, replaced);
        QApplication::sendEvent(f.spin->lineEdit(), &event);
        QCOMPARE(f.spin->text(), text);
        QCOMPARE(beeps.count(), refused);
    }

    // Text in composition is shown by the line edit but is not part of its text, so "2" stays
    // through both events and only the committed letter is refused.
    void textBeingComposedIsNotRefused()
    {
        Fixture f;
        QVERIFY(f.ready());
        f.focusAndSelect();
        f.spin->lineEdit()->end(false);
        QSignalSpy beeps(f.spin, &SpinEdit::keyRefused);
        // A dead key shows its accent while it waits; only what is committed counts.
        QInputMethodEvent composing(QStringLiteral("\u00b4"), {});
        QApplication::sendEvent(f.spin->lineEdit(), &composing);
        QCOMPARE(beeps.count(), 0);
        QCOMPARE(f.spin->text(), QStringLiteral("2"));
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("\u00e1"));
        QApplication::sendEvent(f.spin->lineEdit(), &committed);
        QCOMPARE(beeps.count(), 1);
        QCOMPARE(f.spin->text(), QStringLiteral("2"));
    }

    // Both Enter keys must be refused before the line edit acts on them, which the absence of
    // returnPressed shows.
    void enterIsRefusedAndEditingKeysWork()
    {
        Fixture f;
        QVERIFY(f.ready());
        f.focusAndSelect();
        QSignalSpy beeps(f.spin, &SpinEdit::keyRefused);
        QSignalSpy returns(f.spin->lineEdit(), &QLineEdit::returnPressed);
        QTest::keyClick(f.spin->lineEdit(), Qt::Key_Return);
        QTest::keyClick(f.spin->lineEdit(), Qt::Key_Enter);
        QCOMPARE(beeps.count(), 2);
        QCOMPARE(returns.count(), 0);
        QCOMPARE(f.spin->text(), QStringLiteral("2"));

        // The "2" is still selected, so typing gives "78". Backspace leaves "7", and Home followed
        // by Delete empties the box. None of these keys adds a refusal.
        QTest::keyClicks(f.spin->lineEdit(), QStringLiteral("78"));
        QTest::keyClick(f.spin->lineEdit(), Qt::Key_Backspace);
        QTest::keyClick(f.spin->lineEdit(), Qt::Key_Home);
        QTest::keyClick(f.spin->lineEdit(), Qt::Key_Delete);
        QCOMPARE(f.spin->text(), QString());
        QCOMPARE(beeps.count(), 2);
    }

    // Pasting bypasses the check on typed characters, so the box can hold letters and reading it
    // has to fall back to the minimum.
    void pastedTextIsNotFiltered()
    {
        Fixture f;
        QVERIFY(f.ready());
        f.focusAndSelect();
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        QTest::keyClick(f.spin->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.spin->text(), QStringLiteral("abc"));
        QCOMPARE(f.spin->value(), 1);
    }

    // A step reads the text, adds 1 or -1 and clamps the result: "-5" goes to -4 and then 1, "50"
    // to 49 and then 10, and an empty box reads 1, goes to 0 and returns to 1.
    void stepsWithKeysAndButtons_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        QTest::newRow("up") << "4" << 1 << "5";
        QTest::newRow("down") << "4" << -1 << "3";
        QTest::newRow("up at maximum") << "10" << 1 << "10";
        QTest::newRow("down at minimum") << "1" << -1 << "1";
        QTest::newRow("up from letters, read as 1") << "abc" << 1 << "2";
        QTest::newRow("down from empty, read as 1") << "" << -1 << "1";
        QTest::newRow("up from below the range") << "-5" << 1 << "1";
        QTest::newRow("down from above the range") << "50" << -1 << "10";
    }
    void stepsWithKeysAndButtons()
    {
        QFETCH(QString, start);
        QFETCH(int, step);
        QFETCH(QString, text);
        Fixture f;
        QVERIFY(f.ready());

        f.spin->setText(start);
        QToolButton *button = step > 0 ? f.spin->upButton() : f.spin->downButton();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.spin->text(), text);

        // The click has already changed the text, so it is put back before the same step is made
        // with the arrow key.
        f.spin->setText(start);
        f.focusAndSelect();
        QTest::keyClick(f.spin->lineEdit(), step > 0 ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(f.spin->text(), text);
    }

    // The other button keeps the focus while the box still steps from 2 to 3.
    void clickingAStepButtonLeavesTheFocusWhereItWas()
    {
        Fixture f;
        QVERIFY(f.ready());
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
        QTest::mouseClick(f.spin->upButton(), Qt::LeftButton);
        QCOMPARE(f.spin->text(), QStringLiteral("3"));
        QVERIFY(f.other->hasFocus());
    }

    void holdingAStepButtonRepeats()
    {
        Fixture f;
        QVERIFY(f.ready());
        QToolButton *up = f.spin->upButton();
        QTest::mousePress(up, Qt::LeftButton);
        // Going from 2 to 5 takes three steps, more than a single press without repetition would
        // give.
        QTRY_VERIFY_WITH_TIMEOUT(f.spin->value() >= 5, 5000);
        QTest::mouseRelease(up, Qt::LeftButton);
        const QString released = f.spin->text();
        // Leaves time for a repeat that outlived the release to show up as a changed text.
        QTest::qWait(400);
        QCOMPARE(f.spin->text(), released);
    }

    void isNoTabStop()
    {
        Fixture f;
        QVERIFY(f.ready());
        f.other->setFocus();
        QTRY_VERIFY(f.other->hasFocus());
        QTest::keyClick(f.other, Qt::Key_Tab);
        QVERIFY(!f.spin->hasFocus());
        // Sent to whichever widget has the focus after Tab, so the box is approached from the
        // other direction as well.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(!f.spin->hasFocus());
    }

    // Only a move to another control is leaving the box: switching to another window or opening
    // the context menu takes the focus away from it without correcting it.
    void focusLostWithoutLeavingDoesNotCorrect_data()
    {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<QString>("text");
        QTest::newRow("another window") << Qt::ActiveWindowFocusReason << "0";
        QTest::newRow("context menu") << Qt::PopupFocusReason << "0";
        QTest::newRow("Tab") << Qt::TabFocusReason << "1";
        QTest::newRow("a click elsewhere") << Qt::MouseFocusReason << "1";
        QTest::newRow("any other") << Qt::OtherFocusReason << "1";
    }
    void focusLostWithoutLeavingDoesNotCorrect()
    {
        QFETCH(Qt::FocusReason, reason);
        QFETCH(QString, text);
        SpinEdit spin(1, 10);
        spin.setText(QStringLiteral("0"));
        // The event is sent straight to the line edit, so the reason is all that differs between
        // rows. "0" turns into "1" only where the reason counts as leaving.
        QFocusEvent lost(QEvent::FocusOut, reason);
        QApplication::sendEvent(spin.lineEdit(), &lost);
        QCOMPARE(spin.text(), text);
    }

    void leavingCorrectsValuesOutsideTheRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0" << "1";
        QTest::newRow("negative") << "-7" << "1";
        QTest::newRow("above") << "12" << "10";
        // Only the value is judged, not the spelling: "07" reads 7, while "2.5" and "-" read as
        // the minimum, so all three are in range and left alone.
        QTest::newRow("inside stays") << "07" << "07";
        QTest::newRow("decimal reads 1 and stays") << "2.5" << "2.5";
        QTest::newRow("lone sign stays") << "-" << "-";
    }
    void leavingCorrectsValuesOutsideTheRange()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        Fixture f;
        QVERIFY(f.ready());
        f.focusAndSelect();
        QVERIFY(f.spin->hasFocus());
        QTest::keyClicks(f.spin->lineEdit(), typed);
        // Nothing is corrected during typing. The click on the other button below is what triggers
        // it.
        QCOMPARE(f.spin->text(), typed);
        QTest::mouseClick(f.other, Qt::LeftButton);
        QVERIFY(f.other->hasFocus());
        QCOMPARE(f.spin->text(), text);
    }
};

// Supplies a main() that creates the QApplication the widgets need. The moc file is included after
// it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(SpinEditTest)
#include "SpinEditTest.moc"
