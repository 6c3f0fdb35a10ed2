/*
 * Checks the roles and names that screen readers get for forms and decorative controls, by asking
 * Qt for a widget's accessible interface before and after the shared calls mark it. Qt caches
 * interfaces per widget, so the order of asking and marking matters, and some tests ask early so
 * that an old interface has to be replaced.
 */
#include "shared/FormAccessibility.h"
#include "tests/support/OpenWindows.h"

#include <QAccessible>
#include <QFrame>
#include <QPushButton>
#include <QWidget>
#include <QtTest>

using shared::FormRole;

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class FormAccessibilityTest final : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN(); }

    void formIsPresentedAsAWindowWithItsTitle_data()
    {
        QTest::addColumn<bool>("presented");
        QTest::addColumn<bool>("askedBefore");
        QTest::addColumn<FormRole>("role");
        QTest::addColumn<QAccessible::Role>("expected");
        QTest::newRow("a plain form is a client area") << false << false << FormRole::Window
                                                       << QAccessible::Client;
        QTest::newRow("window") << true << false << FormRole::Window << QAccessible::Window;
        QTest::newRow("question") << true << false << FormRole::Question << QAccessible::Dialog;
        // An interface made before (for an event while the form was being built) is replaced.
        QTest::newRow("window, asked about before") << true << true << FormRole::Window
                                                    << QAccessible::Window;
        QTest::newRow("question, asked about before") << true << true << FormRole::Question
                                                      << QAccessible::Dialog;
    }
    void formIsPresentedAsAWindowWithItsTitle()
    {
        QFETCH(bool, presented);
        QFETCH(bool, askedBefore);
        QFETCH(FormRole, role);
        QFETCH(QAccessible::Role, expected);
        QWidget form;
        auto *button = new QPushButton(QStringLiteral("OK"), &form);
        // This first query makes and caches Qt's own interface, which presentAsWindow then has to
        // discard.
        if (askedBefore)
            QCOMPARE(accessible(&form)->role(), QAccessible::Client);
        if (presented)
            shared::presentAsWindow(form, role);
        // The title comes after the role, so the name must be read when asked; its trailing space
        // is expected back.
        form.setWindowTitle(QStringLiteral("Ledgra "));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QAccessibleInterface *iface = accessible(&form);
        QVERIFY(iface);
        QCOMPARE(iface->role(), expected);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Ledgra "));
        // The form's controls are still its children, and it is theirs.
        QCOMPARE(iface->childCount(), 1);
        // A failed QCOMPARE returns from the test, so child(0) is reached only when there is a
        // child.
        QCOMPARE(iface->child(0)->object(), button);
        QCOMPARE(accessible(button)->parent()->object(), &form);
    }

    void roleFollowsTheLatestCallAndTheWindowState()
    {
        QWidget form;
        shared::presentAsWindow(form);
        QCOMPARE(accessible(&form)->role(), QAccessible::Window);
        // The cached interface is already of the right kind and is kept; only the property
        // changes, and role() reads it afresh.
        shared::presentAsWindow(form, FormRole::Question);
        QCOMPARE(accessible(&form)->role(), QAccessible::Dialog);
        // Put inside another window, it is a client area again.
        QWidget outer;
        // The property stays set; the role changes because isWindow() is now false.
        form.setParent(&outer);
        QCOMPARE(accessible(&form)->role(), QAccessible::Client);
        // outer is destroyed before form and deletes its children, so form, a stack object, must
        // be detached first.
        form.setParent(nullptr);
    }

    void decorationIsAClientArea()
    {
        QWidget form;
        auto *bevel = new QFrame(&form);
        bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Asking here caches Qt's own interface, so the next call has one to replace.
        QCOMPARE(accessible(bevel)->role(), QAccessible::Border);
        shared::presentAsDecoration(*bevel);
        QCOMPARE(accessible(bevel)->role(), QAccessible::Client);
        QCOMPARE(accessible(bevel)->parent()->object(), &form);
    }
};

QTEST_MAIN(FormAccessibilityTest)
#include "FormAccessibilityTest.moc"
