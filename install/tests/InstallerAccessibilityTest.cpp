/*
 * Checks what the installer's five windows tell a screen reader through QAccessible: roles, names,
 * visibility, actions and message alerts. init() builds a new distribution and its windows for a
 * test and cleanup() destroys them, so the Form1 to Form5 pointers are used in between. The table
 * of roles is collected before init() runs and therefore holds functions that look the objects up
 * later. The remaining tests walk the window trees or drive controls and compare what the
 * interfaces report.
 */
#include "install/tests/DistributionFixture.h"
#include "install/window/Install1.h"
#include "install/window/Install2.h"
#include "install/window/Install3.h"
#include "install/window/Install4.h"
#include "install/window/Install5.h"
#include "tests/support/AccessibleRoles.h"
#include "tests/support/MessageBoxAnnouncements.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <optional>

using namespace install;

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Compared character for character with the label, the run of spaces included.
const QString kQuestion =
    QStringLiteral("Do you accept the above license conditions?      (Only those that press the "
                   "YES button may proceed with the installation)");
const QString kOverwrite = QStringLiteral("A file with the same name already exits. Do you want to "
                                          "replace this file with the new one?");

} // namespace

class InstallerAccessibilityTest final : public QObject
{
    Q_OBJECT
private:
    // Optional so that the windows can be destroyed and rebuilt between tests while the test
    // object lives on.
    std::optional<DistributionFixture> m_distribution;

private slots:
    void init()
    {
        m_distribution.emplace();
        m_distribution->createWindows(640);
    }

    void cleanup()
    {
        // The windows must be gone before the check, since the backdrop is visible from its
        // creation and would count as left open.
        m_distribution.reset();
        LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN();
    }

    // What a screen reader is told about each window and each control it can reach.
    void everyWindowAndControlHasItsRoleAndName_data()
    {
        accessible_roles::addColumns();
        const auto row = accessible_roles::addRow;
        using R = QAccessible::Role;
        // Qt Test calls this data function before init(), when the windows do not exist, so a row
        // passes a function that reads Form1 later instead of the pointer itself. The cast gives
        // the lambdas one return type, whatever the control's class.
        row("licence screen", [] { return static_cast<QObject *>(Form1); }, R::Window,
            "Ledgra  - QUICK INSTALL");
        row("licence text", [] { return static_cast<QObject *>(Form1->Memo1); }, R::EditableText,
            "license.txt");
        row("licence question", [] { return static_cast<QObject *>(Form1->Label1); }, R::StaticText,
            kQuestion);
        row("licence YES", [] { return static_cast<QObject *>(Form1->Button1); }, R::PushButton,
            "YES");
        row("licence NO", [] { return static_cast<QObject *>(Form1->Button2); }, R::PushButton,
            "NO");
        row("target screen", [] { return static_cast<QObject *>(Form2); }, R::Window,
            "Ledgra - QUICK INSTALL");
        row("target label", [] { return static_cast<QObject *>(Form2->Label1); }, R::StaticText,
            "Enter target directory:");
        // The entry is expected to carry the words of the label beside it as its name; the
        // directory typed into it is its text.
        row("target entry", [] { return static_cast<QObject *>(Form2->Edit1); }, R::EditableText,
            "Enter target directory:");
        row("INSTALL", [] { return static_cast<QObject *>(Form2->Button1); }, R::PushButton,
            "INSTALL");
        row("QUIT", [] { return static_cast<QObject *>(Form2->Button2); }, R::PushButton, "QUIT");
        row("program-group question", [] { return static_cast<QObject *>(Form3); }, R::Dialog,
            "Ledgra - QUICK INSTALL");
        row("group text", [] { return static_cast<QObject *>(Form3->Label1); }, R::StaticText,
            "Would you like to create a new program group ?");
        row("group YES", [] { return static_cast<QObject *>(Form3->Button1); }, R::PushButton,
            "YES");
        row("group NO", [] { return static_cast<QObject *>(Form3->Button2); }, R::PushButton, "NO");
        row("backdrop", [] { return static_cast<QObject *>(Form4); }, R::Window, "Quick Install");
        row("backdrop title", [] { return static_cast<QObject *>(Form4->Label1); }, R::StaticText,
            "Ledgra V4.0");
        row("overwrite question", [] { return static_cast<QObject *>(Form5); }, R::Dialog,
            "Ledgra - QUICK INSTALL");
        row("overwrite text", [] { return static_cast<QObject *>(Form5->Label1); }, R::StaticText,
            kOverwrite);
        row("Yes", [] { return static_cast<QObject *>(Form5->Button1); }, R::PushButton, "Yes");
        row("Yes to all", [] { return static_cast<QObject *>(Form5->Button2); }, R::PushButton,
            "Yes to all");
        row("No", [] { return static_cast<QObject *>(Form5->Button3); }, R::PushButton, "No");
        row("Quit", [] { return static_cast<QObject *>(Form5->Button4); }, R::PushButton, "Quit");
        // The label's text before a copy starts; during a copy the file's name follows the dots.
        row("file in question", [] { return static_cast<QObject *>(Form5->Label2); }, R::StaticText,
            "Installing file...");
    }
    void everyWindowAndControlHasItsRoleAndName()
    {
        accessible_roles::checkRow();
    }

    // The hidden stores (file list, target directory, copy position) are not read out.
    void hiddenStoresAreInvisible()
    {
        for (QWidget *hidden : std::initializer_list<QWidget *>{
                 Form2->ListBox1, Form3->Label3, Form5->Label3, Form5->Label4, Form5->Label5}) {
            QAccessibleInterface *iface = accessible(hidden);
            // Checked before the state is read, as a widget without an interface gives a null
            // pointer.
            QVERIFY(iface);
            QVERIFY2(iface->state().invisible, hidden->metaObject()->className());
        }
    }

    // Each screen's tree as a screen reader walks it: every visible control that can be pressed
    // or typed into, and every text, carries a name.
    void noVisibleControlIsUnnamed()
    {
        const QList<QAccessible::Role> named{QAccessible::PushButton, QAccessible::EditableText,
                                             QAccessible::StaticText};
        // Counts the controls examined, so that a walk that finds nothing cannot pass as one
        // without unnamed controls.
        int looked = 0;
        for (QWidget *form : std::initializer_list<QWidget *>{Form1, Form2, Form3, Form4, Form5}) {
            // The children of a window that was not shown count as invisible, and the walk looks
            // at visible controls.
            form->show();
            const auto walk = accessible_roles::walkNamed(accessible(form), named);
            QVERIFY2(walk.unnamed.isEmpty(), qPrintable(walk.unnamed.join(u' ')));
            looked += walk.looked;
        }
        // 4 on the licence screen, 4 on the target screen, 3 on the group question, 1 on the
        // backdrop, 6 on the overwrite question.
        QCOMPARE(looked, 18);
    }

    void yesPressedThroughTheInterfaceOpensTheTargetScreen()
    {
        QAccessibleInterface *yes = accessible(Form1->Button1);
        QVERIFY(yes->actionInterface());
        // Qt's press action on a button animates the click, so clicked arrives a moment later and
        // the result is polled for with QTRY_VERIFY.
        yes->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(Form2->isVisible());
        QVERIFY(!Form1->isVisible());
        // Offsets 0 to 9, the end not included, cover the nine characters of C:\Ledgra.
        QCOMPARE(accessible(Form2->Edit1)->textInterface()->text(0, 9),
                 QStringLiteral("C:\\Ledgra"));
    }

    // A refusal's message is an alert whose text a screen reader can read out when it opens.
    void messagesAreAlerts()
    {
        // Both watchers must exist before the refusal, because the message opens and is answered
        // within Button1Click().
        MessageBoxAnnouncements announced;
        MessageBoxRecorder boxes;
        Form2->Edit1->setText(QStringLiteral("Ledgra"));
        Form2->Button1Click();
        QCOMPARE(boxes.texts(), QStringList{"Invalid directory path!"});
        // The count is checked before the first element is read; QCOMPARE leaves the test when it
        // fails.
        QCOMPARE(announced.boxes().size(), 1);
        QCOMPARE(announced.boxes()[0].role, QAccessible::AlertMessage);
        QCOMPARE(announced.boxes()[0].name, QStringLiteral("Information"));
        QVERIFY2(announced.boxes()[0].texts.contains(QStringLiteral("Invalid directory path!")),
                 qPrintable(announced.boxes()[0].texts));
    }
};

QTEST_MAIN(InstallerAccessibilityTest)
#include "InstallerAccessibilityTest.moc"
