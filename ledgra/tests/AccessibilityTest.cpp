/*
 * Checks what Qt's accessibility interface reports about the main window, the stave-width dialog
 * and the notice box, and that a press through it works like a click. init() builds a Startup for
 * each test row, the tests reach its windows through Form1 and Form6, and cleanup() destroys it
 * again. Prints go to a recording service whose log the test keeps, so the pen width that
 * Button1Click() used can be compared afterwards.
 */
#include "ledgra/tests/RecordingPrintService.h"
#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/SpinEdit.h"
#include "ledgra/window/Startup.h"
#include "ledgra/window/ledgra6.h"
#include "tests/support/AccessibleRoles.h"
#include "tests/support/MessageBoxAnnouncements.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

using ledgra::Form1;
using ledgra::Form6;

namespace {

// Null if Qt has no interface for the object. The interface belongs to Qt and must not be deleted
// here.
QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The menu item is no widget: it is the menu bar's child of that name.
QAccessibleInterface *menuItem()
{
    QAccessibleInterface *bar = accessible(Form1->Settings);
    // A null bar skips the loop. The first child with the MenuItem role wins, whatever its text.
    for (int i = 0; bar && i < bar->childCount(); ++i) {
        if (bar->child(i)->role() == QAccessible::MenuItem)
            return bar->child(i);
    }
    // The callers check for null: press() does so itself, and the name test verifies the item
    // first.
    return nullptr;
}

// Checks that the object offers the press action before asking for it, so a control that can't be
// pressed fails here and not later as a missing effect. A failing QVERIFY returns from this
// helper, not from the calling test.
void press(QAccessibleInterface *iface)
{
    QVERIFY(iface);
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

// Qt Test calls init() before and cleanup() after each data row as well as each plain test, so no
// counter value, box text or recorded print passes from one row to the next.
class AccessibilityTest final : public QObject
{
    Q_OBJECT
private:
    // Kept here because the print service itself is handed over to Startup.
    std::shared_ptr<RecordingPrintService::Log> m_log;
    // Optional, so that cleanup() can end the windows' life before it looks for windows left open.
    std::optional<ledgra::Startup> m_windows;

private slots:
    void init()
    {
        m_log = std::make_shared<RecordingPrintService::Log>();
        // The fixed 640 stands where main() passes the primary screen's width, so this argument
        // does not vary with the display.
        m_windows.emplace(640, std::make_unique<RecordingPrintService>(m_log));
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void cleanup()
    {
        // Must come before the check below, which would otherwise find the test's own windows.
        m_windows.reset();
        LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN();
    }

    // What a screen reader is told about each window and control.
    void everyWindowAndControlHasItsRoleAndName_data()
    {
        // Qt Test runs this function before init(), when the row's windows do not exist yet. Each
        // row therefore holds a lambda, and Form1 or Form6 is read only when that is called.
        accessible_roles::addColumns();
        const auto row = accessible_roles::addRow;
        row("main window", [] { return static_cast<QObject *>(Form1); }, QAccessible::Window,
            "Ledgra");
        row("bevel", [] { return static_cast<QObject *>(Form1->Bevel1); }, QAccessible::Client, "");
        row("version", [] { return static_cast<QObject *>(Form1->Label3); },
            QAccessible::StaticText, "Ledgra  V4.0");
        row("score group", [] { return static_cast<QObject *>(Form1->GroupBox1); },
            QAccessible::Grouping, "");
        row("full score", [] { return static_cast<QObject *>(Form1->RadioButton1); },
            QAccessible::RadioButton, "Full Score");
        // The trailing blank is part of the expected name, as it is in the dialog's title below.
        row("short score", [] { return static_cast<QObject *>(Form1->RadioButton2); },
            QAccessible::RadioButton, "Short Score ");
        // A label's name is its text, so this is also the count a new window starts with.
        row("counter", [] { return static_cast<QObject *>(Form1->Label2); },
            QAccessible::StaticText, "1");
        row("plus", [] { return static_cast<QObject *>(Form1->Button3); },
            QAccessible::PushButton, "+");
        row("minus", [] { return static_cast<QObject *>(Form1->Button4); },
            QAccessible::PushButton, "-");
        row("print", [] { return static_cast<QObject *>(Form1->Button1); },
            QAccessible::PushButton, "Print");
        row("quit", [] { return static_cast<QObject *>(Form1->Button2); },
            QAccessible::PushButton, "Quit");
        row("menu bar", [] { return static_cast<QObject *>(Form1->Settings); },
            QAccessible::MenuBar, "");
        row("stave-width dialog", [] { return static_cast<QObject *>(Form6); }, QAccessible::Window,
            "Ledgra ");
        row("dialog heading", [] { return static_cast<QObject *>(Form6->Label1); },
            QAccessible::StaticText, "Stave width setting:");
        row("stave-width label", [] { return static_cast<QObject *>(Form6->Label2); },
            QAccessible::StaticText, "Stave width:");
        // The box and its inner entry are separate accessible objects, and both are expected to
        // carry the text of Label2.
        row("spin box", [] { return static_cast<QObject *>(Form6->SpinEdit1); },
            QAccessible::Client, "Stave width:");
        row("spin box entry", [] { return static_cast<QObject *>(Form6->SpinEdit1->lineEdit()); },
            QAccessible::EditableText, "Stave width:");
        row("spin up", [] { return static_cast<QObject *>(Form6->SpinEdit1->upButton()); },
            QAccessible::PushButton, "Up");
        row("spin down", [] { return static_cast<QObject *>(Form6->SpinEdit1->downButton()); },
            QAccessible::PushButton, "Down");
        row("OK", [] { return static_cast<QObject *>(Form6->Button1); }, QAccessible::PushButton,
            "OK");
    }
    void everyWindowAndControlHasItsRoleAndName()
    {
        accessible_roles::checkRow();
    }

    void menuItemIsNamedWithoutItsAccessKey()
    {
        QAccessibleInterface *item = menuItem();
        QVERIFY(item);
        // An access key is marked by an ampersand in the item's text; the name must come without
        // it.
        QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Stave width setting"));
    }

    // Each window's tree as a screen reader walks it: every control that can be pressed, chosen
    // or typed into carries a name.
    void noControlInTheTreeIsUnnamed()
    {
        // Shown directly and not through the menu item, whose press hides Form1.
        Form6->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form6));
        const QList<QAccessible::Role> named{QAccessible::PushButton, QAccessible::RadioButton,
                                             QAccessible::EditableText, QAccessible::MenuItem};
        // A walk that finds no controls has no unnamed ones either and would pass. The total rules
        // that out: 7 in Form1 and 4 in Form6.
        int looked = 0;
        for (QWidget *form : std::initializer_list<QWidget *>{Form1, Form6}) {
            const auto walk = accessible_roles::walkNamed(accessible(form), named);
            QVERIFY2(walk.unnamed.isEmpty(), qPrintable(walk.unnamed.join(u' ')));
            looked += walk.looked;
        }
        // Four buttons, two radio buttons and the menu item; two spin buttons, the entry and OK.
        QCOMPARE(looked, 11);
    }

    void pressingThroughTheInterfaceActsAsAClick()
    {
        // A press through the interface may take effect only once the event loop runs, so the
        // checks after press() poll with the QTRY macros.
        press(accessible(Form1->Button3));
        QTRY_COMPARE(Form1->Label2->text(), QStringLiteral("2"));
        press(accessible(Form1->Button4));
        QTRY_COMPARE(Form1->Label2->text(), QStringLiteral("1"));

        press(menuItem());
        // Only the window that appears is waited for. The other is checked at once, so it must
        // already be hidden when the poll sees the new one.
        QTRY_VERIFY(Form6->isVisible());
        QVERIFY(!Form1->isVisible());

        press(accessible(Form6->Button1));
        QTRY_VERIFY(Form1->isVisible());
        QVERIFY(!Form6->isVisible());
    }

    // "OK" pressed without the focus leaving the spin box still brings the value into range, and
    // so does the print command's own read.
    void okCorrectsTheValueHoweverItIsPressed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("throughInterface");
        QTest::addColumn<QString>("afterOk");
        QTest::newRow("0, pressed through the interface") << "0" << true << "1";
        QTest::newRow("-3, pressed through the interface") << "-3" << true << "1";
        QTest::newRow("0, clicked before the window is active") << "0" << false << "1";
        QTest::newRow("-3, clicked before the window is active") << "-3" << false << "1";
        QTest::newRow("7 stays") << "7" << true << "7";
        // Empty text is not replaced by a number, so the pen is compared with value() at the end
        // of the test and not with the text.
        QTest::newRow("an empty box stays empty") << "" << true << "";
    }
    void okCorrectsTheValueHoweverItIsPressed()
    {
        QFETCH(QString, typed);
        QFETCH(bool, throughInterface);
        QFETCH(QString, afterOk);
        press(menuItem());
        QTRY_VERIFY(Form6->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(Form6));
        QApplication::setActiveWindow(Form6);
        // The entry can take keyboard focus only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(Form6));
        QLineEdit *entry = Form6->SpinEdit1->lineEdit();
        QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(4, entry->height() / 2));
        QVERIFY(entry->hasFocus());
        // The box already holds a value, which would mix with the typed text. For the empty row
        // this deletion is the whole input.
        entry->selectAll();
        QTest::keyClick(entry, Qt::Key_Delete);
        QTest::keyClicks(entry, typed);
        // Typing alone must not correct the value: if "-3" had already become "1" here, the check
        // after OK would show nothing about OK.
        QCOMPARE(Form6->SpinEdit1->text(), typed);

        if (throughInterface) {
            press(accessible(Form6->Button1));
        } else {
            // Another window is active, so the click moves no keyboard focus.
            QApplication::setActiveWindow(nullptr);
            QTest::mouseClick(Form6->Button1, Qt::LeftButton);
        }
        QTRY_VERIFY(Form1->isVisible());
        QVERIFY(!Form6->isVisible());
        QCOMPARE(Form6->SpinEdit1->text(), afterOk);

        Form1->Button1Click();
        // The log is new for this row, so it must hold exactly one width. Typing 0 leaves "1" in
        // the box and should give a pen of 1.
        QCOMPARE(m_log->penWidths, QList<int>{Form6->SpinEdit1->value()});
    }

    // The print command reads the width in range even where the box holds a value outside it.
    void printCommandReadsTheWidthInRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pen");
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("-3") << "-3" << 1;
        QTest::newRow("ten characters, far below") << "-999999999" << 1;
        // Text without a number counts as the lowest width, 1, and so do the letters in the next
        // row.
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("letters") << "abc" << 1;
        QTest::newRow("inside") << "6" << 6;
        QTest::newRow("maximum") << "10" << 10;
    }
    void printCommandReadsTheWidthInRange()
    {
        QFETCH(QString, text);
        QFETCH(int, pen);
        Form6->SpinEdit1->setText(text);
        // Makes sure that setText() left the value uncorrected: the box still says "-3", so a pen
        // of 1 can only come from the print command's own read.
        QCOMPARE(Form6->SpinEdit1->text(), text);
        Form1->Button1Click();
        QCOMPARE(m_log->penWidths, QList<int>{pen});
    }

    // After "+" and "-" a screen reader reads the counter's new value as its name.
    void counterIsReadAsItsNewValue()
    {
        press(accessible(Form1->Button3));
        QTRY_COMPARE(Form1->Label2->text(), QStringLiteral("2"));
        QCOMPARE(accessible(Form1->Label2)->text(QAccessible::Name), QStringLiteral("2"));
        // From here on with mouse clicks, 2 to 3 and back to 2. The name is compared without
        // polling, so it must change together with the text.
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        QCOMPARE(accessible(Form1->Label2)->text(QAccessible::Name), QStringLiteral("3"));
        QTest::mouseClick(Form1->Button4, Qt::LeftButton);
        QCOMPARE(accessible(Form1->Label2)->text(QAccessible::Name), QStringLiteral("2"));
    }

    // The notice at 500 is an alert whose text a screen reader can read out when it opens.
    void noticeAt500IsAnAlert()
    {
        // Saves 499 presses of "+" from the starting 1; the next press must then open the notice.
        Form1->Label2->setText(QStringLiteral("500"));
        // Both observers must exist before the press, because the box opens as a result of it.
        MessageBoxAnnouncements watcher;
        MessageBoxRecorder boxes;
        press(accessible(Form1->Button3));
        QTRY_COMPARE(boxes.texts(), QStringList{"Sorry, maximum print run is 500 pages."});
        // Exactly one box may open. A failure here also leaves the test before the list is
        // indexed.
        QCOMPARE(watcher.boxes().size(), 1);
        QCOMPARE(watcher.boxes()[0].role, QAccessible::AlertMessage);
        QCOMPARE(watcher.boxes()[0].name, QStringLiteral("Information"));
        const QString &texts = watcher.boxes()[0].texts;
        // Only contained, not equal, as the collected texts may hold more than the message.
        QVERIFY2(texts.contains(QStringLiteral("Sorry, maximum print run is 500 pages.")),
                 qPrintable(texts));
    }
};

// Supplies main() with a QApplication, which the windows need. The moc file has to be included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
