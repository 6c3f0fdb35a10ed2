/*
 * Drives the installer's windows as a user would, by mouse and keyboard, and checks the screens,
 * the messages and the files that result. A test builds a DistributionFixture, changes its home or
 * distribution folder if it needs to, and then calls createWindows(), after which the Form
 * pointers can be used. The usual path goes from YES on Form1 to INSTALL on Form2, through Form5
 * when a file already exists, to the question on Form3. Steps that may end the installer are
 * queued with a zero timer and run inside eventLoopEndsWithin(), because a quit before the loop
 * starts is lost.
 */
#include "dosfs/DosFileSystem.h"
#include "dosfs/tests/FifoWatchdog.h"
#include "dosfs/tests/SpecialEntry.h"
#include "install/tests/DistributionFixture.h"
#include "install/tests/RecordingConversation.h"
#include "install/window/Install1.h"
#include "install/window/Install2.h"
#include "install/window/Install3.h"
#include "install/window/Install4.h"
#include "install/window/Install5.h"
#include "install/window/InstallerWindows.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include "install/window/FormStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

using namespace install;

namespace {

// Null for a window without a native handle as well as for one without a transient parent, so a
// caller comparing with the backdrop must know that the backdrop's own handle is not null.
QWindow *transientParent(const QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
}

// The four windows with buttons to answer; Form4, the backdrop, is left out. The pointers are read
// at the call, so it must come after createWindows().
QList<QWidget *> screens()
{
    return {Form1, Form2, Form3, Form5};
}

// A key as the keyboard gives it: to the widget with the keyboard focus in the active window.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    // QVERIFY leaves just this helper when nothing has the focus: the failure is recorded, but the
    // calling test goes on.
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

} // namespace

// Holds no fixture of its own: a test's fixture is a local variable, so its windows are destroyed
// when the test returns, before cleanup() looks for windows left open.
class InstallerWindowsTest final : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN(); }

    void windowsHaveTheirDesignedLayout()
    {
        DistributionFixture f;
        f.createWindows(640);
        QCOMPARE(Form1->windowTitle(), u"Ledgra  - QUICK INSTALL"_qs);
        QCOMPARE(Form1->size(), QSize(397, 281));
        QVERIFY(Form1->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(Form1->Memo1->geometry(), QRect(48, 24, 305, 145));
        QCOMPARE(Form1->Button1->text(), u"YES"_qs);
        QCOMPARE(Form1->Button2->geometry(), QRect(248, 240, 89, 33));
        QCOMPARE(Form2->size(), QSize(438, 138));
        QCOMPARE(Form2->Edit1->x(), 168);
        QCOMPARE(Form3->size(), QSize(387, 148));
        // isHidden() is asked because isVisible() is false for any child of a window not yet
        // shown, hidden or not.
        QVERIFY(Form3->Label3->isHidden());
        QCOMPARE(Form5->size(), QSize(424, 171));
        QCOMPARE(Form5->Label1->text(),
                 u"A file with the same name already exits. Do you want to replace this file with the new one?"_qs);
        for (QLabel *hidden : {Form5->Label3, Form5->Label4, Form5->Label5})
            QVERIFY(hidden->isHidden());
        for (QWidget *form : {static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form2),
                              static_cast<QWidget *>(Form3), static_cast<QWidget *>(Form5)})
            QVERIFY2(!form->isVisible(), qPrintable(form->windowTitle()));
        // Every button is found by its caption.
        for (QPushButton *button : Form5->findChildren<QPushButton *>())
            QCOMPARE(button->accessibleName(), button->text());
    }

    void licenceScreenScalesWithTheScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QSize>("client");
        // Sizes grow with the screen width over 640 and are rounded to the nearest pixel. For 800
        // the factor is 1.25, and 496.25 x 351.25 gives 496 x 351. For 1024 it is 1.6: 635.2 gives
        // 635, but 449.6 gives 450.
        QTest::newRow("640") << 640 << QSize(397, 281);
        QTest::newRow("800") << 800 << QSize(496, 351);
        QTest::newRow("1024") << 1024 << QSize(635, 450);
    }

    void licenceScreenScalesWithTheScreen()
    {
        QFETCH(int, screen);
        QFETCH(QSize, client);
        DistributionFixture f;
        f.createWindows(screen);
        QCOMPARE(Form1->size(), client);
        // The self-sizing label ends before the entry beside it, with the substituted face.
        QVERIFY(Form2->Label1->geometry().right() < Form2->Edit1->x());
        QVERIFY(Form5->Label2->width() > 0);
    }

    void backdropIsMaximisedDarkBlueFromItsCreation()
    {
        DistributionFixture f;
        f.createWindows(640);
        QVERIFY(Form4->isVisible());
        QVERIFY(Form4->windowState() & Qt::WindowMaximized);
        QCOMPARE(Form4->size(), QGuiApplication::primaryScreen()->availableGeometry().size());
        QCOMPARE(Form4->windowTitle(), u"Quick Install"_qs);
        QCOMPARE(Form4->palette().color(QPalette::Window), QColor(0, 0, 160));
        QCOMPARE(Form4->Label1->text(), u"Ledgra V4.0"_qs);
        QCOMPARE(Form4->Label1->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(Form4->Label1->font().italic());
    }

    void closingTheBackdropOnlyHidesIt()
    {
        DistributionFixture f;
        f.createWindows(640);
        Form1->show();
        // The close comes at 0 ms, the look at the licence screen at 200 ms and the end of the
        // loop at 300 ms, so the screen is seen after the close and while the installer is still
        // running.
        QTimer::singleShot(0, Form4, [] { Form4->close(); });
        bool licenceStillShown = false;
        QTimer::singleShot(200, Form1, [&licenceStillShown] { licenceStillShown = Form1->isVisible(); });
        // The loop goes on: only the timeout ends it.
        QVERIFY(!eventLoopEndsWithin(300));
        QVERIFY(licenceStillShown);
        QVERIFY(!Form4->isVisible());
    }

    void licenceTextIsShownWithCrLfBreaksUnwrapped()
    {
        DistributionFixture f;
        const QByteArray longLine(400, 'x');
        // Three kinds of break in one text: a lone CR, lone LFs and a CR LF. The double LF makes
        // an empty line, so the lines are Terms, of use, an empty one, the long one and end, which
        // is the block count of 5 below. The 400 letters are wider than the box, which is 305
        // pixels across.
        DistributionFixture::write(f.distPath(u"License.txt"_qs), "Terms\rof use\n\n" + longLine + "\r\nend");
        f.createWindows(640);
        // The text box shows each break as a line of its own; the model keeps CR LF.
        QCOMPARE(Form1->Memo1->toPlainText(), u"Terms\nof use\n\n"_qs + QString::fromLatin1(longLine) + u"\nend"_qs);
        QCOMPARE(Form1->Memo1->blockCount(), 5);
        QVERIFY(Form1->Memo1->isReadOnly());
        QCOMPARE(Form1->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Scroll bars get their range and visibility once the window is shown and laid out.
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QVERIFY(Form1->Memo1->horizontalScrollBar()->isVisible());
        QVERIFY(Form1->Memo1->horizontalScrollBar()->maximum() > 0);
        QVERIFY(Form1->Memo1->verticalScrollBar()->isVisible());
        // QWidget::focusWidget() tells which child of the window would take the keys, whether or
        // not the window is active yet.
        QCOMPARE(Form1->focusWidget(), Form1->Button1);
    }

    void emptyLicenceShowsAnEmptyBox()
    {
        DistributionFixture f;
        // Replaces the licence by a file of zero length, which exists and can be read, so it is
        // not the error of the next test.
        DistributionFixture::write(f.distPath(u"License.txt"_qs), QByteArray());
        f.createWindows(640);
        QCOMPARE(Form1->Memo1->toPlainText(), QString());
    }

    void unreadableLicenceIsReportedAndTheBoxStaysEmpty_data()
    {
        QTest::addColumn<bool>("pipe");
        // Opens like a file, but every read of it fails (also for root, who may read anything).
        QTest::newRow("reads fail") << false;
        // Opening it would wait for a writer for good: it is not opened at all.
        QTest::newRow("a pipe") << true;
    }

    void unreadableLicenceIsReportedAndTheBoxStaysEmpty()
    {
        QFETCH(bool, pipe);
        DistributionFixture f;
        // License.txt has to go, as on a case-sensitive file system license.txt would be a second
        // file beside it and either could be the one found.
        QFile::remove(f.distPath(u"License.txt"_qs));
        const QString licence = f.distPath(u"license.txt"_qs);
        // The link leads to this process's own memory, where reading starts at address 0; nothing
        // is mapped there, so the read fails after a successful open.
        if (pipe)
            QVERIFY(dosfs::testing::makeSpecialEntry(dosfs::testing::SpecialEntry::Fifo, licence.toStdString()));
        else
            QVERIFY(QFile::link(u"/proc/self/mem"_qs, licence));
        // Set up before the windows, because the licence is read during createWindows(); a
        // blocking open there would hang the test before any check could run. The message recorder
        // has to be in place by then for the same reason.
        const dosfs::testing::FifoWatchdog watchdog(licence.toStdString());
        MessageBoxRecorder boxes;
        f.createWindows(640);
        QVERIFY2(!watchdog.fired(), "start-up blocked on the pipe");
        QCOMPARE(boxes.texts(), QStringList{u"Cannot open file license.txt."_qs});
        QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
        QCOMPARE(Form1->Memo1->toPlainText(), QString());
        QVERIFY(Form4->isVisible());
    }

    void yesShowsTheTargetScreenWithTheDefaultDirectory()
    {
        DistributionFixture f;
        f.createWindows(640);
        Form1->show();
        // These two lines set up a state that YES has to undo: other text in the entry, which must
        // become the default again, and a hidden backdrop, which must come back.
        Form2->Edit1->setText(u"something else"_qs);
        Form4->hide();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QVERIFY(!Form1->isVisible());
        QVERIFY(Form2->isVisible());
        QVERIFY(Form4->isVisible());
        QCOMPARE(Form2->Edit1->text(), u"C:\\Ledgra"_qs);
    }

    void noAndTheCloseBoxEndTheInstallerWithoutAMessage_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("NO") << false;
        QTest::newRow("close box") << true;
    }

    void noAndTheCloseBoxEndTheInstallerWithoutAMessage()
    {
        QFETCH(bool, closeBox);
        DistributionFixture f;
        f.createWindows(640);
        MessageBoxRecorder boxes;
        Form1->show();
        // Queued, so that the installer's end comes while the loop runs; the loop then returns
        // before its 5 seconds are over.
        QTimer::singleShot(0, Form1, [closeBox] {
            if (closeBox)
                Form1->close();
            else
                QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        });
        QVERIFY(eventLoopEndsWithin(5000));
        QVERIFY(boxes.boxes().isEmpty());
        QVERIFY(QDir(f.homePath()).isEmpty());
    }

    // Window managers and Wayland compositors keep a window above the one it is transient for:
    // every screen and every message shown while the installer runs belongs to the backdrop.
    void everyScreenAndMessageIsTransientForTheBackdrop()
    {
        DistributionFixture f;
        // These two changes lead the copy past more windows: the Readme.txt already there brings
        // up the overwrite question, and the missing Vendor.txt brings up an error message.
        DistributionFixture::write(f.homePath(u"Ledgra/Readme.txt"_qs), "my notes");
        QFile::remove(f.distPath(u"Vendor.txt"_qs));
        f.createWindows(640);
        // Checked for null first: a window without a transient parent also yields null, and the
        // comparisons below would then agree for the wrong reason.
        QWindow *backdrop = Form4->windowHandle();
        QVERIFY(backdrop);
        MessageBoxRecorder boxes;

        bringToFront(*Form1);
        QCOMPARE(transientParent(Form1), backdrop);
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QCOMPARE(transientParent(Form2), backdrop);
        Form2->Edit1->setText(u"C:\\Ledgra\\"_qs);
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);  // refused
        Form2->Edit1->setText(u"C:\\Ledgra"_qs);
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QVERIFY(Form5->isVisible());
        QCOMPARE(transientParent(Form5), backdrop);
        QTest::mouseClick(Form5->Button1, Qt::LeftButton);  // Yes: Vendor.txt is missing
        QTest::mouseClick(Form5->Button3, Qt::LeftButton);  // No: skips it
        QVERIFY(Form3->isVisible());
        QCOMPARE(transientParent(Form3), backdrop);
        // NO at this question ends the installer after its closing message, so the click is queued
        // into the loop.
        QTimer::singleShot(0, Form3, [] { QTest::mouseClick(Form3->Button2, Qt::LeftButton); });
        QVERIFY(eventLoopEndsWithin(5000));

        QCOMPARE(boxes.texts(), (QStringList{u"Invalid directory path!"_qs, u"File not found."_qs,
                                             u"Program files installed succesfully!"_qs}));
        QCOMPARE(boxes.boxes().at(1).icon, QMessageBox::Critical);
        for (const MessageBoxRecorder::Box &box : boxes.boxes())
            QVERIFY2(box.transientParent == backdrop, qPrintable(box.text));
        QVERIFY(!transientParent(Form4));
    }

    // With the screens transient for it, the backdrop is the only window Qt would count as the
    // last one; hiding it by its close box must still leave the installer running.
    void closingTheBackdropUnderTheTargetScreenOnlyHidesIt()
    {
        DistributionFixture f;
        f.createWindows(640);
        bringToFront(*Form1);
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QTimer::singleShot(0, Form4, [] { Form4->close(); });
        bool targetStillShown = false;
        bool backdropHidden = false;
        // Both are noted at 200 ms, after the close and before the timeout at 300 ms, because
        // quitting closes the windows and would spoil a later look.
        QTimer::singleShot(200, Form2, [&] {
            targetStillShown = Form2->isVisible();
            backdropHidden = !Form4->isVisible();
        });
        QVERIFY(!eventLoopEndsWithin(300));
        QVERIFY(targetStillShown);
        QVERIFY(backdropHidden);
    }

    // The focused button is pressed by Return, by the keypad's Enter and by Space, on every screen.
    void everyButtonIsPressedByEnterAndSpace_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }

    void everyButtonIsPressedByEnterAndSpace()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        DistributionFixture f;
        f.createWindows(640);
        int buttons = 0;
        for (QWidget *screen : screens()) {
            bringToFront(*screen);
            for (QPushButton *button : screen->findChildren<QPushButton *>()) {
                // Only the key handling is looked at here: the answers themselves would end the
                // test process or need a copy in progress.
                QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
                // Made after the disconnect, which removes every receiver of the signal; a spy
                // attached earlier would be cut off with them.
                QSignalSpy clicked(button, &QAbstractButton::clicked);
                button->setFocus();
                QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                // Exactly one: a key that was handled twice, on press and on release, would count
                // 2.
                QVERIFY2(clicked.count() == 1, qPrintable(button->text()));
                ++buttons;
            }
            screen->hide();
        }
        // Two buttons each on Form1, Form2 and Form3 and four on Form5 make 10; a loop that found
        // none would otherwise pass.
        QCOMPARE(buttons, 10);
    }

    // A whole installation with Tab and Enter alone: each screen comes up with the focus where
    // the next key is useful (YES, the entry, Yes, YES).
    void aWholeInstallationTakesTabAndEnterOnly()
    {
        DistributionFixture f;
        // An older Readme.txt makes the copy stop at the overwrite question, so that screen is
        // part of the run.
        DistributionFixture::write(f.homePath(u"Ledgra/Readme.txt"_qs), "my notes");
        f.createWindows(640);
        MessageBoxRecorder boxes;
        bringToFront(*Form1);
        // The application has a focus widget only in an active window, and activation comes from
        // the window system some time after the call.
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTRY_COMPARE(QApplication::focusWidget(), Form1->Button1);
        press(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), Form2->Edit1);
        QCOMPARE(Form2->Edit1->text(), u"C:\\Ledgra"_qs);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form2->Button1);
        press(Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(QApplication::focusWidget(), Form5->Button1);
        // The files before it in the set did not exist in the target, so the question first comes
        // up for Readme.txt.
        QCOMPARE(Form5->Label2->text(), u"Installing file...Readme.txt"_qs);
        press(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), Form3->Button1);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form3->Button2);
        QTimer::singleShot(0, Form3, [] { press(Qt::Key_Return); });
        QVERIFY(eventLoopEndsWithin(5000));

        // Readme.txt is among the files compared below, so the answer Yes must have replaced "my
        // notes". Three of them lie compressed in the distribution and must arrive expanded.
        QCOMPARE(boxes.texts(), QStringList{u"Program files installed succesfully!"_qs});
        for (const QString &name : DistributionFixture::fileSet())
            QCOMPARE(DistributionFixture::read(f.homePath(u"Ledgra/"_qs + name)), DistributionFixture::content(name));
    }

    // The licence can be clicked into, scrolled and copied with the keyboard; it stays read-only
    // and Tab never stops in it.
    void licenceTextIsSelectableButNoTabStop()
    {
        DistributionFixture f;
        QByteArray licence;
        // Sixty lines do not fit in the box, so End has to scroll. The last line has no break
        // after it, which lets the selection below yield exactly that line.
        for (int line = 1; line <= 60; ++line)
            licence += "Clause " + QByteArray::number(line) + " of the terms\r\n";
        licence += "Last clause";
        DistributionFixture::write(f.distPath(u"License.txt"_qs), licence);
        f.createWindows(640);
        bringToFront(*Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QPlainTextEdit *memo = Form1->Memo1;

        QTRY_COMPARE(QApplication::focusWidget(), Form1->Button1);
        // Tab goes NO, YES, NO, YES for i = 0 to 3, without stopping in the text; one step back
        // from YES is then NO again.
        for (int i = 0; i < 4; ++i) {
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), i % 2 == 0 ? Form1->Button2 : Form1->Button1);
        }
        press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), Form1->Button2);

        // Sent to the viewport, the child widget that receives a text box's mouse events; the
        // focus goes to the box itself.
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(QApplication::focusWidget(), memo);
        QScrollBar *scroll = memo->verticalScrollBar();
        QCOMPARE(scroll->value(), 0);
        press(Qt::Key_End, Qt::ControlModifier);
        QVERIFY(memo->textCursor().atEnd());
        QVERIFY(scroll->value() > 0);
        QVERIFY(memo->viewport()->rect().contains(memo->cursorRect()));
        // With the cursor at the end of the text, Shift+Home selects back to the start of the last
        // line.
        press(Qt::Key_Home, Qt::ShiftModifier);
        press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), u"Last clause"_qs);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), memo->toPlainText());
        QVERIFY(QApplication::clipboard()->text().startsWith(u"Clause 1 of the terms\nClause 2"_qs));

        // The no-drop pointer over the text, after clicks and selections too.
        QTest::mouseMove(memo->viewport(), QPoint(20, 20));
        QCOMPARE(memo->viewport()->cursor().shape(), Qt::ForbiddenCursor);

        // The whole text is still selected, so in an editable box Delete would empty it and the
        // typed x would be added.
        press(Qt::Key_Delete);
        QTest::keyClicks(memo, u"x"_qs);
        QCOMPARE(memo->toPlainText(), QString::fromLatin1(licence).remove(u'\r'));
        QVERIFY(Form1->isVisible());
        // Once clicked into, the box must let Tab move on to YES and not keep the key for itself.
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form1->Button1);
    }

    // The entry's tooltip and accessible description say which folder of this computer the typed
    // directory is, following each key typed; markup typed is shown as typed.
    void targetEntrySaysWhereTheDirectoryIs()
    {
        DistributionFixture f;
        f.createWindows(640);
        Form1->show();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QLineEdit *entry = Form2->Edit1;
        // The canonical path has symbolic links resolved, as the description is expected to; the
        // temporary directory may lie behind one.
        const QString home = QDir(f.homePath()).canonicalPath();
        QVERIFY2(entry->accessibleDescription().startsWith(u"C:\\Ledgra is the folder "_qs + home + u"/Ledgra."_qs),
                 qPrintable(entry->accessibleDescription()));
        QVERIFY(entry->toolTip().contains(home + u"/Ledgra."_qs));

        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, u"C:\\Music"_qs);
        QVERIFY2(entry->accessibleDescription().startsWith(u"C:\\Music is the folder "_qs + home + u"/Music."_qs),
                 qPrintable(entry->accessibleDescription()));
        QVERIFY(entry->toolTip().contains(home + u"/Music."_qs));
        QVERIFY(entry->accessibleDescription().contains(u"Drive C: is your home folder, "_qs + home));

        // Typed at the end of C:\Music. Qt renders a tooltip that looks like rich text as markup,
        // so there the characters must be escaped, while the plain description carries them as
        // they are.
        QTest::keyClicks(entry, u"<b>"_qs);
        QVERIFY2(entry->toolTip().contains(u"C:\\Music&lt;b&gt;"_qs), qPrintable(entry->toolTip()));
        QVERIFY(entry->accessibleDescription().startsWith(u"C:\\Music<b> is no folder"_qs));
    }

    // The entry as INSTALL finds it: refused with a message and the focus back in the entry, or
    // taken (the copy then runs to the program-group question). "%SOURCE%" stands for the
    // installer's own directory, "%source%" for it in small letters.
    void targetDirectoryIsCheckedAndCreatedOneLevel_data()
    {
        // An empty message means the directory is taken; installedIn is then where the files must
        // turn up, relative to the home folder.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("installedIn");
        const QString invalid = u"Invalid directory path!"_qs;
        const QString same = u"Source and destination paths cannot be the same!"_qs;
        QTest::newRow("drive root") << u"C:\\"_qs << invalid << QString();
        QTest::newRow("trailing backslash") << u"C:\\Ledgra\\"_qs << invalid << QString();
        QTest::newRow("no backslash after colon") << u"C:Ledgra"_qs << invalid << QString();
        QTest::newRow("empty") << QString() << invalid << QString();
        QTest::newRow("doubled backslash") << u"C:\\Music\\\\Ledgra"_qs << invalid << QString();
        QTest::newRow("network path") << u"\\\\server\\share"_qs << invalid << QString();
        // Just the last level is created by the installer, so a missing parent is refused.
        QTest::newRow("middle level missing") << u"C:\\Missing\\Ledgra"_qs << invalid << QString();
        QTest::newRow("existing file") << u"C:\\notes.txt"_qs << invalid << QString();
        QTest::newRow("unmapped drive") << u"1:\\Ledgra"_qs << invalid << QString();
        QTest::newRow("source in capitals") << u"%SOURCE%"_qs << same << QString();
        QTest::newRow("source in small letters") << u"%source%"_qs << same << QString();
        // What the entry resolves to, from the installer's own directory ("dist").
        QTest::newRow("drive root with a dot") << u"C:\\."_qs << invalid << QString();
        QTest::newRow("drive root through ..") << u"C:\\music\\.."_qs << invalid << QString();
        QTest::newRow("drive root, slash last") << u"C:\\/"_qs << invalid << QString();
        QTest::newRow("source with a dot") << u"%SOURCE%\\."_qs << same << QString();
        QTest::newRow("source, slash last") << u"%source%/"_qs << same << QString();
        QTest::newRow("source through ..") << u"..\\dist"_qs << same << QString();
        // "\t\.." puts a backslash third, as the text checks want, and leaves the root as it was.
        QTest::newRow("source, rooted on its drive") << u"\\t\\..%ROOTED%"_qs << same << QString();
        // Any other spelling that reaches the installer's own directory: a link to it on C:.
        QTest::newRow("source through a link") << u"C:\\distlink"_qs << same << QString();
        QTest::newRow("source through a link, other case") << u"c:\\DISTLINK"_qs << same << QString();
        // The check of the text comes before the check of the target, so the trailing backslash is
        // reported and not the sameness.
        QTest::newRow("source through a link, trailing backslash") << u"C:\\distlink\\"_qs << invalid << QString();
        // A folder below the distribution is allowed, unlike the distribution folder itself. Seen
        // from home, the new folder lies behind the link as distlink/sub.
        QTest::newRow("inside the source through a link") << u"C:\\distlink\\sub"_qs << QString() << u"distlink/sub"_qs;
        QTest::newRow("new directory") << u"C:\\Ledgra"_qs << QString() << u"Ledgra"_qs;
        QTest::newRow("new directory, other case of parent") << u"c:\\MUSIC\\Ledgra"_qs << QString()
                                                             << u"music/Ledgra"_qs;
        QTest::newRow("existing directory") << u"C:\\music"_qs << QString() << u"music"_qs;
    }

    void targetDirectoryIsCheckedAndCreatedOneLevel()
    {
        QFETCH(QString, entry);
        QFETCH(QString, message);
        QFETCH(QString, installedIn);
        DistributionFixture f;
        DistributionFixture::write(f.homePath(u"notes.txt"_qs), "my notes");
        DistributionFixture::write(f.homePath(u"music/score.txt"_qs), "my score");
        // Gives the distribution folder, which lies outside the home, a second name on drive C:.
        QVERIFY(QFile::link(f.distPath(), f.homePath(u"distlink"_qs)));
        // Lists the names under home in sorted order, so that two listings can be compared.
        // QDirIterator does not follow symbolic links unless told to, so distlink appears as one
        // entry and the distribution's files do not.
        const auto homeListing = [&f] {
            QStringList listing;
            QDirIterator it(f.homePath(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext())
                listing << it.next();
            listing.sort();
            return listing;
        };
        const QStringList before = homeListing();
        f.createWindows(640);
        entry.replace(u"%SOURCE%"_qs, Form2->SourceDir.toUpper());
        entry.replace(u"%source%"_qs, Form2->SourceDir.toLower());
        entry.replace(u"%ROOTED%"_qs, Form2->SourceDir.mid(2));
        QVERIFY(Form2->SourceDir.startsWith(u"Z:\\"_qs));

        MessageBoxRecorder boxes;
        Form1->show();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        Form2->Edit1->setText(entry);
        // Puts the focus on INSTALL, so that finding it in the entry after a refusal proves the
        // installer moved it back.
        Form2->Button1->setFocus();
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);

        if (!message.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList{message});
            QCOMPARE(boxes.boxes().first().title, u"Information"_qs);
            QVERIFY(Form2->isVisible());
            QCOMPARE(Form2->focusWidget(), Form2->Edit1);
            QCOMPARE(Form2->Edit1->text(), entry);
            // A refusal must come before anything is created, so the listing has to be unchanged.
            QCOMPARE(homeListing(), before);
            QCOMPARE(DistributionFixture::read(f.homePath(u"notes.txt"_qs)), QByteArray("my notes"));
            return;
        }
        QVERIFY(boxes.boxes().isEmpty());
        QVERIFY(Form3->isVisible());
        QCOMPARE(Form3->Label3->text(), entry);
        for (const QString &name : DistributionFixture::fileSet())
            QCOMPARE(DistributionFixture::read(f.homePath(installedIn + u'/' + name)), DistributionFixture::content(name));
        QCOMPARE(DistributionFixture::read(f.homePath(u"music/score.txt"_qs)), QByteArray("my score"));
    }

    // The program group's items name the files where the copy put them, whatever the service's
    // own working directory: a relative target directory is sent as the full DOS path it
    // resolved to, a full one exactly as typed. "%DIST%" stands for the installer's own directory.
    void itemCommandLinesNameTheInstalledFiles_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("commandDirectory");
        QTest::newRow("full") << u"C:\\Ledgra"_qs << u"C:\\Ledgra"_qs;
        QTest::newRow("full, small letters and ..") << u"c:\\music\\..\\ledgra"_qs << u"c:\\music\\..\\ledgra"_qs;
        // A relative entry is joined to the installer's own directory and its .. is worked out:
        // from Z:\a\dist, ..\Ledgra becomes Z:\a\Ledgra.
        QTest::newRow("beside the distribution") << u"..\\Ledgra"_qs << u"%DIST%\\..\\Ledgra"_qs;
        QTest::newRow("below the distribution") << u"ab\\Ledgra"_qs << u"%DIST%\\ab\\Ledgra"_qs;
        // "\t\.." puts a backslash third, as the text checks want, and leaves the root as it was.
        QTest::newRow("rooted on the current drive") << u"\\t\\..%ROOTED%\\..\\Ledgra"_qs
                                                     << u"%DIST%\\..\\Ledgra"_qs;
    }

    void itemCommandLinesNameTheInstalledFiles()
    {
        QFETCH(QString, entry);
        QFETCH(QString, commandDirectory);
        DistributionFixture f;
        // The parents that the rows name must exist, since just the last level is created: music
        // for c:\music\..\ledgra and ab for ab\Ledgra.
        QVERIFY(QDir().mkpath(f.homePath(u"music"_qs)));
        QVERIFY(QDir().mkpath(f.distPath(u"ab"_qs)));
        QList<QByteArray> commands;
        f.createWindows(640, std::make_unique<RecordingConversation>(commands));
        // The full DOS path of the distribution folder, without "." and "..".
        const QString dist = Form2->SourceDir;
        const QString parent = dist.left(dist.lastIndexOf(u'\\'));
        entry.replace(u"%ROOTED%"_qs, dist.mid(2));
        // The longer pattern goes first; replacing %DIST% first would leave the .. step in the
        // expected path.
        commandDirectory.replace(u"%DIST%\\..\\"_qs, parent + u'\\');
        commandDirectory.replace(u"%DIST%"_qs, dist);

        MessageBoxRecorder boxes;
        Form1->show();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        Form2->Edit1->setText(entry);
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        QCOMPARE(Form3->Label3->text(), entry);
        int ends = 0;
        // Counts the end of the installer instead of letting it end the test process, so the
        // commands can be examined afterwards.
        Form3->setProcessEnd([&ends] { ++ends; });
        QTest::mouseClick(Form3->Button1, Qt::LeftButton);
        QTRY_COMPARE(ends, 1);
        QCOMPARE(boxes.texts(), QStringList{u"Program installed succesfully!"_qs});

        const QStringList items{u"Ledgra.exe"_qs, u"Readme.txt"_qs, u"Vendor.txt"_qs, u"File_Id.diz"_qs,
                                u"license.txt"_qs};
        // One command precedes the five items, so item i is at index 1 + i.
        QCOMPARE(commands.size(), 1 + items.size());
        // Each command line is a file the copy wrote, found from anywhere (the home directory here).
        const dosfs::DosFileSystem elsewhere(f.homePath().toStdString(), f.homePath().toStdString());
        for (int i = 0; i < items.size(); ++i) {
            const QByteArray command = commands.at(1 + i);
            const QByteArray quoted = "[AddItem(\"" + (commandDirectory + u'\\' + items.at(i)).toUtf8() + "\",";
            QVERIFY2(command.startsWith(quoted), command.constData());
            // Takes the path from between the quotes: 10 characters come before it, from the
            // bracket to the opening quote, and 2 after it, the closing quote and the comma. For
            // C:\Ledgra\Ledgra.exe, quoted has 32 bytes, and 32 - 12 = 20 is the length of the
            // path.
            const QString commandLine = QString::fromUtf8(command.mid(10, quoted.size() - 12));
            const QString host = QString::fromStdString(elsewhere.hostPath(commandLine.toStdString()).value().string());
            QVERIFY2(QFileInfo(host).isFile(), qPrintable(host));
            // Sizes are compared and not bytes: content() builds the name into the text, and the
            // items spell File_Id.diz and license.txt in other letter case than the file set. The
            // lengths agree all the same.
            QCOMPARE(DistributionFixture::read(host).size(), DistributionFixture::content(items.at(i)).size());
        }
    }

    // The program-group question's close box only hides it, even when the backdrop was closed
    // before: the installer keeps running, sends nothing and says nothing.
    void closingTheProgramGroupQuestionOnlyHidesIt_data()
    {
        QTest::addColumn<bool>("backdropClosed");
        QTest::newRow("backdrop shown") << false;
        QTest::newRow("backdrop closed before") << true;
    }

    void closingTheProgramGroupQuestionOnlyHidesIt()
    {
        QFETCH(bool, backdropClosed);
        DistributionFixture f;
        QList<QByteArray> commands;
        f.createWindows(640, std::make_unique<RecordingConversation>(commands));
        MessageBoxRecorder boxes;
        Form1->show();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        Form3->setProcessEnd([] { QFAIL("the installer ended"); });
        // Both closes happen in one queued step, the backdrop first, so that in the second row the
        // question is closed with no backdrop shown.
        QTimer::singleShot(0, Form3, [backdropClosed] {
            if (backdropClosed)
                Form4->close();
            Form3->close();
        });
        // Seen while the installer runs: the timeout that ends the loop closes every window.
        bool questionShown = true;
        // With questionShown starting as true, the test fails if the timer below never runs.
        bool backdropShown = false;
        QTimer::singleShot(200, Form3, [&] {
            questionShown = Form3->isVisible();
            backdropShown = Form4->isVisible();
        });
        // The loop goes on: only the timeout ends it.
        QVERIFY(!eventLoopEndsWithin(300));
        QVERIFY(!questionShown);
        QCOMPARE(backdropShown, !backdropClosed);
        QVERIFY(boxes.boxes().isEmpty());
        QVERIFY(commands.isEmpty());
    }
};

QTEST_MAIN(InstallerWindowsTest)
#include "InstallerWindowsTest.moc"
