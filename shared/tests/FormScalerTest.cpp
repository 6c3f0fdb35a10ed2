/*
 * Runs scaleForm on small forms at several screen widths and compares geometry, fonts and
 * self-fitted sizes with values worked out by hand or by a separate integer formula. Most tests
 * share a fixture that is built in design pixels and scaled once; the main window and centring
 * tests build their own windows and show them, because their results depend on layout or on Show
 * events.
 */
#include "shared/FormScaler.h"
#include "shared/ScreenCentring.h"
#include "tests/support/OpenWindows.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// A small form: two touching buttons, a group box with a child, a self-sizing label and an entry.
struct Fixture
{
    // Must stay the first member: the initialisers below use it as parent, and it deletes those
    // widgets when it goes. In the same way, group must come before inner.
    QWidget window;
    QPushButton *left = new QPushButton(QStringLiteral("A"), &window);
    QPushButton *right = new QPushButton(QStringLiteral("B"), &window);
    QGroupBox *group = new QGroupBox(&window);
    QPushButton *inner = new QPushButton(QStringLiteral("C"), group);
    QLabel *label = new QLabel(QStringLiteral("Some text"), &window);
    QLineEdit *edit = new QLineEdit(&window);

    Fixture()
    {
        window.resize(442, 156);
        // inner never gets a font of its own, unlike the window, the group box, the label and the
        // entry, so it shows how inheritance behaves.
        window.setFont(QFont(QStringLiteral("System"), 10));
        left->setGeometry(15, 10, 33, 20);
        right->setGeometry(48, 10, 33, 20); // touches left at x = 48
        group->setGeometry(24, 40, 137, 81);
        group->setFont(QFont(QStringLiteral("MS Sans Serif"), 8, QFont::Bold));
        inner->setGeometry(8, 8, 113, 25);
        label->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
        label->setProperty(shared::kAutoSizeProperty, true);
        label->move(200, 8);
        label->adjustSize();
        edit->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
        edit->setGeometry(200, 40, 100, 21);
    }
};

} // namespace

class FormScalerTest final : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN(); }

    void designWidthChangesNothing()
    {
        Fixture f;
        shared::scaleForm(f.window, 640);
        QCOMPARE(f.window.size(), QSize(442, 156));
        QCOMPARE(f.left->geometry(), QRect(15, 10, 33, 20));
        QCOMPARE(f.group->font().pointSize(), 8);
        // Even the entry keeps its designed height: at the design width, scaleForm returns before
        // fitting it to its font.
        QCOMPARE(f.edit->height(), 21);
    }

    void scalesGeometryAndKeepsNeighboursTouching_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("800") << 800;
        QTest::newRow("1024") << 1024;
        QTest::newRow("1280") << 1280;
        QTest::newRow("1366") << 1366;
    }

    void scalesGeometryAndKeepsNeighboursTouching()
    {
        QFETCH(int, screen);
        Fixture f;
        shared::scaleForm(f.window, screen);
        // Right edge of one control and left edge of the next are the same scaled value.
        QCOMPARE(f.left->geometry().right() + 1, f.right->x());
        // Same rounding as scaled() for values that are not negative, written out again so that
        // the test does not rely on it: 442 at 1024 is 905856 / 1280, cut to 707.
        const auto s = [screen](int q) { return (q * screen * 2 + 640) / 1280; };
        QCOMPARE(f.window.size(), QSize(s(442), s(156)));
        // 48 and 30 are the designed right and bottom edges, 15 + 33 and 10 + 20.
        QCOMPARE(f.left->geometry(), QRect(s(15), s(10), s(48) - s(15), s(30) - s(10)));
        // A child is scaled within its parent, not by its position on the window.
        QCOMPARE(f.inner->geometry(), QRect(s(8), s(8), s(121) - s(8), s(33) - s(8)));
    }

    // The right and bottom edges are scaled, and the sizes follow from them: at these widths a
    // scaled size differs from the distance between the scaled edges.
    void scalesEdgesNotSizes_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QRect>("designed");
        QTest::addColumn<QRect>("scaled");
        // 800: 1 -> 1 (1.25), 2 -> 3 (2.5), 4 -> 5; a size of 1 alone would stay 1.
        QTest::newRow("800") << 800 << QRect(1, 2, 1, 2) << QRect(1, 3, 2, 2);
        // 1024: 1 -> 2 (1.6), 2 -> 3 (3.2); a size of 1 alone would become 2.
        QTest::newRow("1024") << 1024 << QRect(1, 1, 1, 1) << QRect(2, 2, 1, 1);
    }

    // The 800 row covers height as well: top 2 -> 3 and bottom 4 -> 5 leave 2, where a height of 2
    // scaled alone would become 3.
    void scalesEdgesNotSizes()
    {
        QFETCH(int, screen);
        QFETCH(QRect, designed);
        QFETCH(QRect, scaled);
        Fixture f;
        f.left->setGeometry(designed);
        shared::scaleForm(f.window, screen);
        QCOMPARE(f.left->geometry(), scaled);
    }

    void scalesOwnFontsAndLetsInheritedOnesFollow()
    {
        Fixture f;
        shared::scaleForm(f.window, 1024);
        // 10 points * 1.6 = 16, and the 8-point fonts give 12.8, rounded to 13. Scaling inner a
        // second time would show as 21.
        QCOMPARE(f.window.font().pointSize(), 16);
        QCOMPARE(f.group->font().pointSize(), 13);
        QCOMPARE(f.inner->font().pointSize(), 13); // inherited from the group box, scaled once
        // inner must still have no font of its own, or it would stop following the group box.
        QVERIFY(!f.inner->testAttribute(Qt::WA_SetFont));
        QCOMPARE(f.label->font().pointSize(), 13);
    }

    void pixelSizedFontsScaleToo()
    {
        QWidget window;
        window.resize(100, 100);
        QFont font(QStringLiteral("System"));
        // A font sized in pixels reports a point size of -1, which sends scaleOwnFont to its pixel
        // branch; 13 * 1.6 = 20.8 gives 21.
        font.setPixelSize(13);
        window.setFont(font);
        shared::scaleForm(window, 1024);
        QCOMPARE(window.font().pixelSize(), 21);
    }

    void selfSizingLabelAndEntryFitTheirScaledFonts()
    {
        Fixture f;
        const QSize before = f.label->size();
        shared::scaleForm(f.window, 1280);
        QCOMPARE(f.label->size(), f.label->sizeHint());
        QVERIFY(f.label->width() > before.width());
        // The height comes from the font's hint, not from doubling 21, while the width is scaled
        // as usual.
        QCOMPARE(f.edit->height(), f.edit->sizeHint().height());
        QCOMPARE(f.edit->width(), 200); // 100 design pixels at 2x
    }

    void mainWindowScalesItsClientArea()
    {
        QMainWindow window;
        auto *client = new QWidget;
        window.setCentralWidget(client);
        // Gives the menu bar some height, which the window must add to the client's.
        window.menuBar()->addAction(QStringLiteral("&Item"));
        client->resize(442, 156);
        auto *button = new QPushButton(client);
        button->setGeometry(312, 24, 105, 41);
        shared::scaleForm(window, 1024);
        // Showing the window runs its layout, which fits the central widget to the space left, so
        // a window made too short would fail the size check below.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(client->size(), QSize(707, 250));
        // The right edge is 312 + 105 = 417 -> 667 and the bottom edge is 24 + 41 = 65 -> 104.
        QCOMPARE(button->geometry(), QRect(499, 38, 667 - 499, 104 - 38));
    }

    void centredWindowIsCentredOnFirstShowOnly()
    {
        QWidget window;
        window.resize(300, 200);
        // Needs to be in place before the first show; scaling may still follow, since the frame is
        // measured only then.
        new shared::ScreenCentring(window);
        shared::scaleForm(window, 1024);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Integer halving can leave the centres a pixel apart: a frame 480 wide starts 240 left of
        // the screen's centre, but its own centre is 239 from its left edge.
        QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 1);

        window.move(10, 20);
        // Read back rather than assumed to be (10, 20), as the window system may place the window
        // elsewhere.
        const QPoint moved = window.pos();
        window.hide();
        // The filter removed itself at the first show, so this one must not centre the window
        // again.
        window.show();
        QCOMPARE(window.pos(), moved);
    }
};

QTEST_MAIN(FormScalerTest)
#include "FormScalerTest.moc"
