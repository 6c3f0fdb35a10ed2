/*
 * Runs the installer's copy through its real windows and checks the files it leaves in the target
 * directory. A run clicks through Form1 and Form2; it then stands at the overwrite question on
 * Form5, has reached Form3, or has reported a failure and stayed where it was. Files are told
 * apart by content: the distribution's own, or the "old" text planted before the run. A
 * MessageBoxRecorder, created before the run, collects the messages shown on the way.
 */
#include "dosfs/tests/FifoWatchdog.h"
#include "dosfs/tests/FileSizeLimit.h"
#include "dosfs/tests/PlantedLink.h"
#include "dosfs/tests/SpecialEntry.h"
#include "install/tests/DistributionFixture.h"
#include "install/window/Install1.h"
#include "install/window/Install2.h"
#include "install/window/Install3.h"
#include "install/window/Install5.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <optional>

using namespace install;

namespace {

// The file name follows this text directly, without a space: question() cuts it off, and the quit
// test compares the label with prefix plus name.
const QString kPrefix = u"Installing file..."_qs;

// Room for one file on a "full disk": more than any file of the test distribution needs.
constexpr int kRoom = 64 * 1024;

// The text contains the file's name, so old content that turned up under another name would not
// match.
QByteArray oldContent(const QString &name)
{
    return "old " + name.toLatin1() + " from an earlier installation\n";
}

// The host side of C:\Ledgra; without a name it gives the directory itself.
QString target(const DistributionFixture &f, const QString &name = {})
{
    return f.homePath(u"Ledgra/"_qs + name);
}

// The licence accepted, the default target directory left as it is, INSTALL pressed.
void runInstall(DistributionFixture &f, const QString &targetDir = u"C:\\Ledgra"_qs)
{
    // The clicks are handled before mouseClick returns, so the caller can look at the windows and
    // the target directory right away.
    f.createWindows(640);
    Form1->show();
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    Form2->Edit1->setText(targetDir);
    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
}

// The overwrite question as it stands: the file named, and the 0- and 1-based positions.
QString question()
{
    // With "Installing file...Readme.txt" and the labels 3 and 4 this gives "Readme.txt 3 4". A
    // label without the prefix is kept whole and so fails the comparison.
    QString file = Form5->Label2->text();
    if (file.startsWith(kPrefix))
        file.remove(0, kPrefix.size());
    return file + u' ' + Form5->Label4->text() + u' ' + Form5->Label5->text();
}

// Looks the button up by caption, so the test tables can list answers as the user reads them.
// Gives null when no button has that caption.
QPushButton *answerButton(const QString &caption)
{
    for (QPushButton *button : Form5->findChildren<QPushButton *>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

// Gives the answers in order while the question is shown; returns the questions seen.
QStringList answer(const QStringList &answers)
{
    QStringList questions;
    for (const QString &caption : answers) {
        // Answers left over once the question is gone are not clicked, so the returned list is
        // shorter than the answers if the installer asked too little.
        if (!Form5->isVisible())
            break;
        // Noted before the click, which moves the labels on to the next file or closes the
        // question.
        questions << question();
        QTest::mouseClick(answerButton(caption), Qt::LeftButton);
    }
    return questions;
}

// Hidden and system entries are included so that dot files, pipes, sockets and broken links show
// up too. The order ignores case, as the sorted lists it is compared with do.
QStringList entries(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name | QDir::IgnoreCase);
}

// Counts how often a window is shown: after the event loop has ended, every window is closed.
class ShowCounter final : public QObject
{
public:
    // Counts only from here on, so it has to be created before the step that might show the
    // window, and the window has to exist already.
    explicit ShowCounter(QWidget &window) { window.installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // False passes the event on, so the watched window behaves as it would without the
        // counter.
        return false;
    }
};

} // namespace

// Qt Test calls a slot once for each row that the slot of the same name ending in _data has added,
// and calls cleanup after each of these runs. Every run therefore builds its own fixture and
// windows, and no row depends on what another one left behind.
class CopyFlowTest final : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN(); }

    // Each row gives the files already in the target, the buttons to press, the questions expected
    // and the files that must end up with the distribution's content.
    void copiesAndAsksBeforeReplacing_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("copied");

        const QStringList all = DistributionFixture::fileSet();
        // The first number is the file's index in the set and the second is its position counted
        // from one. The mid() calls below rely on this list and the file set having the same
        // order.
        const QStringList allQuestions{u"Ledgra.exe 0 1"_qs, u"License.txt 1 2"_qs, u"File_id.diz 2 3"_qs,
                                       u"Readme.txt 3 4"_qs, u"Vendor.txt 4 5"_qs};
        const QString yes = u"Yes"_qs, yesToAll = u"Yes to all"_qs, no = u"No"_qs;

        QTest::newRow("empty target") << QStringList() << QStringList() << QStringList() << all;
        QTest::newRow("all present, Yes each") << all << QStringList(5, yes) << allQuestions << all;
        QTest::newRow("all present, No each") << all << QStringList(5, no) << allQuestions << QStringList();
        // One answer settles all five files, so only the first question is seen.
        QTest::newRow("all present, Yes to all") << all << QStringList{yesToAll} << allQuestions.mid(0, 1) << all;
        // No skips Ledgra.exe, then Yes to all is given at License.txt: two questions, and the
        // four files from index 1 on are replaced.
        QTest::newRow("all present, No then Yes to all")
            << all << QStringList{no, yesToAll} << allQuestions.mid(0, 2) << all.mid(1);
        // A plain Yes holds for one file only, so the other four are still asked about and keep
        // their old content.
        QTest::newRow("all present, Yes then No")
            << all << QStringList{yes, no, no, no, no} << allQuestions << all.mid(0, 1);
        // Files absent from the target are copied without a question, so the first one seen is
        // already at the fourth file, "3 4".
        QTest::newRow("only Readme.txt, Yes")
            << QStringList{u"Readme.txt"_qs} << QStringList{yes} << QStringList{u"Readme.txt 3 4"_qs} << all;
        QTest::newRow("only Readme.txt, No")
            << QStringList{u"Readme.txt"_qs} << QStringList{no} << QStringList{u"Readme.txt 3 4"_qs}
            << QStringList{u"Ledgra.exe"_qs, u"License.txt"_qs, u"File_id.diz"_qs, u"Vendor.txt"_qs};
        QTest::newRow("Ledgra.exe and Vendor.txt, Yes and Yes")
            << QStringList{u"Ledgra.exe"_qs, u"Vendor.txt"_qs} << QStringList{yes, yes}
            << QStringList{u"Ledgra.exe 0 1"_qs, u"Vendor.txt 4 5"_qs} << all;
        // No on the last file goes straight to the program-group question without copying it.
        QTest::newRow("Ledgra.exe and Vendor.txt, No and No")
            << QStringList{u"Ledgra.exe"_qs, u"Vendor.txt"_qs} << QStringList{no, no}
            << QStringList{u"Ledgra.exe 0 1"_qs, u"Vendor.txt 4 5"_qs} << all.mid(1, 3);
    }

    // Plants the old files, installs, answers, and then checks windows, contents and directory
    // listing in turn.
    void copiesAndAsksBeforeReplacing()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, copied);
        DistributionFixture f;
        for (const QString &name : present)
            DistributionFixture::write(target(f, name), oldContent(name));
        MessageBoxRecorder boxes;

        runInstall(f);
        if (!questions.isEmpty()) {
            // The question replaces the target screen.
            QVERIFY(Form5->isVisible());
            QVERIFY(!Form2->isVisible());
        }
        // Comparing the whole list checks the order and the number of questions as well as their
        // text.
        QCOMPARE(answer(answers), questions);

        QVERIFY(boxes.boxes().isEmpty());
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form2->isVisible());
        QVERIFY(!Form5->isVisible());
        QCOMPARE(Form3->Label3->text(), u"C:\\Ledgra"_qs);
        // Each file has one of three outcomes: copied now, present and left old, or absent before
        // and still absent.
        for (const QString &name : DistributionFixture::fileSet()) {
            const QString path = target(f, name);
            if (copied.contains(name))
                QVERIFY2(DistributionFixture::read(path) == DistributionFixture::content(name), qPrintable(name));
            else if (present.contains(name))
                QVERIFY2(DistributionFixture::read(path) == oldContent(name), qPrintable(name));
            else
                QVERIFY2(!QFileInfo::exists(path), qPrintable(name));
        }
        // Nothing else is left in the target directory, no temporary file in particular.
        QStringList expected = copied + present;
        // A replaced file is in both lists: with only Readme.txt present and Yes, they add up to
        // six names for five files.
        expected.removeDuplicates();
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(entries(target(f)), expected);
        // Contents alone would not show a copied program that cannot be started.
        if (copied.contains(u"Ledgra.exe"_qs))
            QVERIFY(QFileInfo(target(f, u"Ledgra.exe"_qs)).isExecutable());
    }

    // The question's close box abandons the installation as Quit does.
    void quitOnTheQuestionEndsTheInstallerAndKeepsWhatWasCopied_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Quit") << false;
        QTest::newRow("close box") << true;
    }

    // Only Readme.txt is planted, so the three files before it are already copied when the
    // question appears, and Vendor.txt is still to come.
    void quitOnTheQuestionEndsTheInstallerAndKeepsWhatWasCopied()
    {
        QFETCH(bool, closeBox);
        DistributionFixture f;
        DistributionFixture::write(target(f, u"Readme.txt"_qs), oldContent(u"Readme.txt"_qs));
        MessageBoxRecorder boxes;
        runInstall(f);
        QCOMPARE(question(), u"Readme.txt 3 4"_qs);
        // Visibility at the end would prove nothing about Form3, so its show events are counted
        // from the question on.
        const ShowCounter programGroupQuestion(*Form3);
        // Queued so that it runs inside the event loop started below; a quit requested before a
        // loop runs would not end it.
        QTimer::singleShot(0, Form5, [closeBox] {
            if (closeBox)
                Form5->close();
            else
                QTest::mouseClick(Form5->Button4, Qt::LeftButton);
        });
        QVERIFY(eventLoopEndsWithin(5000));
        QCOMPARE(boxes.texts(), QStringList{u"Program NOT installed succesfully!"_qs});
        QCOMPARE(boxes.boxes().first().title, u"Information"_qs);
        QCOMPARE(DistributionFixture::read(target(f, u"Readme.txt"_qs)), oldContent(u"Readme.txt"_qs));
        // Vendor.txt is missing from the list: nothing after the questioned file was copied.
        QCOMPARE(entries(target(f)),
                 (QStringList{u"File_id.diz"_qs, u"Ledgra.exe"_qs, u"License.txt"_qs, u"Readme.txt"_qs}));
        QCOMPARE(programGroupQuestion.shows, 0);
    }

    // Quit, or the question's close box, while an answer still copies: its message, then the
    // installer ends as Quit ends it. The file copied when Quit came stays; no later file is
    // written and the program-group question never shows. Quit may come as soon as a file is in
    // place, or once the next file is named and just before it is copied: that file is not
    // written then.
    void quitWhileAnAnswerCopiesStopsTheCopy_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("quitAt");
        QTest::addColumn<bool>("onceNamed"); // quitAt named as the file being copied, not yet copied
        QTest::addColumn<bool>("closeBox");
        // With only the first and last files present, a single answer to the first question goes
        // on through the three absent files between them, which leaves time to quit during the
        // copy.
        const QStringList firstAndLast{u"Ledgra.exe"_qs, u"Vendor.txt"_qs};
        for (const bool closeBox : {false, true}) {
            const QString how = closeBox ? u"close box"_qs : u"Quit"_qs;
            QTest::addRow("%s during Yes", qPrintable(how))
                << firstAndLast << u"Yes"_qs << u"License.txt"_qs << false << closeBox;
            // Every file is present here, and Yes to all keeps the copy running across them
            // without another question.
            QTest::addRow("%s during Yes to all", qPrintable(how))
                << DistributionFixture::fileSet() << u"Yes to all"_qs << u"File_id.diz"_qs << false << closeBox;
            // No leaves Ledgra.exe old, but the same click goes on to copy License.txt, where the
            // quit comes.
            QTest::addRow("%s during No", qPrintable(how))
                << firstAndLast << u"No"_qs << u"License.txt"_qs << false << closeBox;
        }
        QTest::newRow("Quit just before the next file of Yes")
            << firstAndLast << u"Yes"_qs << u"File_id.diz"_qs << true << false;
        QTest::newRow("Quit just before the next file of Yes to all")
            << DistributionFixture::fileSet() << u"Yes to all"_qs << u"File_id.diz"_qs << true << false;
        QTest::newRow("close box just before the next file of Yes to all")
            << DistributionFixture::fileSet() << u"Yes to all"_qs << u"Vendor.txt"_qs << true << true;
        QTest::newRow("Quit just before the next file of No")
            << firstAndLast << u"No"_qs << u"File_id.diz"_qs << true << false;
    }

    // A timer watches the copy from inside and presses Quit at the chosen moment. The target
    // directory as it was at that moment must then be what is left at the end.
    void quitWhileAnAnswerCopiesStopsTheCopy()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, answer);
        QFETCH(QString, quitAt);
        QFETCH(bool, onceNamed);
        QFETCH(bool, closeBox);
        DistributionFixture f;
        for (const QString &name : present)
            DistributionFixture::write(target(f, name), oldContent(name));
        // Gives each entry as its name plus "new", "old" or "damaged", the last for content that
        // is neither, such as a half-written file.
        const auto targetState = [&f] {
            QStringList state;
            for (const QString &name : entries(target(f))) {
                const QByteArray content = DistributionFixture::read(target(f, name));
                state << name + (content == DistributionFixture::content(name) ? u" new"_qs
                                 : content == oldContent(name)                ? u" old"_qs
                                                                              : u" damaged"_qs);
            }
            return state;
        };
        MessageBoxRecorder boxes;
        runInstall(f);
        QCOMPARE(question(), u"Ledgra.exe 0 1"_qs);
        const ShowCounter programGroupQuestion(*Form3);

        // Between two files of the answer's copy (the only time events are handled), as soon as
        // the file is in place, or as soon as it is named as the one being copied.
        bool quitPressed = false;
        QStringList stateAtQuit;
        QTimer watcher;
        // A zero interval makes the timer due whenever events are handled, so it gets a look in
        // each time the copy lets events through.
        watcher.setInterval(0);
        connect(&watcher, &QTimer::timeout, [&] {
            const bool copied = DistributionFixture::read(target(f, quitAt)) == DistributionFixture::content(quitAt);
            const bool named = Form5->Label2->text() == kPrefix + quitAt;
            // Quits once only. For File_id.diz with onceNamed, it waits while the label names
            // License.txt, and acts when the label names File_id.diz and the file lacks its new
            // content. Without onceNamed, it waits for the new content to be in place.
            if (quitPressed || (onceNamed ? !named || copied : !copied))
                return;
            quitPressed = true;
            // Taken before the click, so that anything written in response to quitting shows up as
            // a difference.
            stateAtQuit = targetState();
            if (closeBox)
                Form5->close();
            else
                QTest::mouseClick(Form5->Button4, Qt::LeftButton);
        });
        watcher.start();
        // The answer is clicked from within the loop as well, so the quit that comes during its
        // copy has a running loop to end.
        QTimer::singleShot(0, Form5, [answer] { QTest::mouseClick(answerButton(answer), Qt::LeftButton); });
        QVERIFY(eventLoopEndsWithin(10000));
        watcher.stop();

        // Had the chosen moment never come, the comparison below would say nothing about quitting.
        QVERIFY(quitPressed);
        QCOMPARE(boxes.texts(), QStringList{u"Program NOT installed succesfully!"_qs});
        // An unchanged state covers both rules: the files copied so far stay, and no later one is
        // written.
        QCOMPARE(targetState(), stateAtQuit);
        QCOMPARE(programGroupQuestion.shows, 0);
    }

    // What is neither a file nor a directory where a file goes counts as a file there: the
    // question comes for it, and Yes replaces it without opening it (a pipe would block the
    // installer for good). In the distribution it is refused as a file that cannot be read.
    void entriesThatAreNoPlainFiles_data()
    {
        // An int column spares the enum a meta-type declaration; the test casts the value back.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("inDistribution");
        using dosfs::testing::SpecialEntry;
        QTest::newRow("pipe in the target") << int(SpecialEntry::Fifo) << false;
        QTest::newRow("socket in the target") << int(SpecialEntry::Socket) << false;
        QTest::newRow("link to a device in the target") << int(SpecialEntry::LinkToDevice) << false;
        QTest::newRow("pipe in the distribution") << int(SpecialEntry::Fifo) << true;
        QTest::newRow("device in the distribution") << int(SpecialEntry::LinkToDevice) << true;
    }

    void entriesThatAreNoPlainFiles()
    {
        QFETCH(int, kind);
        QFETCH(bool, inDistribution);
        DistributionFixture f;
        const QString name = u"Readme.txt"_qs;
        const QString path = inDistribution ? f.distPath(name) : target(f, name);
        // The special entry needs its directory in place before the installer would create it.
        QDir().mkpath(target(f));
        // The fixture's ordinary file has to make way, since the special entry takes the same
        // path.
        if (inDistribution)
            QVERIFY(QFile::remove(path));
        QVERIFY(dosfs::testing::makeSpecialEntry(dosfs::testing::SpecialEntry(kind), path.toStdString()));
        // Set up before the run, because a blocked installer would never return to this function
        // to be noticed.
        const dosfs::testing::FifoWatchdog watchdog(dosfs::testing::pipeOf(path.toStdString()));
        MessageBoxRecorder boxes;

        runInstall(f);
        if (inDistribution) {
            QCOMPARE(boxes.texts(), QStringList{u"File access denied."_qs});
            QVERIFY(Form2->isVisible());
            // Readme.txt is the fourth file: the three before it are copied, and the refusal stops
            // the run before Vendor.txt.
            QCOMPARE(entries(target(f)), (QStringList{u"File_id.diz"_qs, u"Ledgra.exe"_qs, u"License.txt"_qs}));
        } else {
            QCOMPARE(answer({u"Yes"_qs}), QStringList{u"Readme.txt 3 4"_qs});
            QVERIFY(boxes.boxes().isEmpty());
            QVERIFY(Form3->isVisible());
            // isFile() follows links, so the second test is needed to tell a new file from a link
            // to one.
            QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
            for (const QString &file : DistributionFixture::fileSet())
                QCOMPARE(DistributionFixture::read(target(f, file)), DistributionFixture::content(file));
            // With every file already compared, the count shows that no extra entry was left
            // behind.
            QCOMPARE(entries(target(f)).size(), DistributionFixture::fileSet().size());
        }
        QVERIFY2(!watchdog.fired(), "the installer blocked on the pipe");
    }

    // A symbolic link planted where a file goes, to another user's file elsewhere: the question
    // comes for it, and Yes (or Yes to all) replaces the link with the new file; the file it
    // pointed to keeps its bytes, owner and mode.
    void plantedLinkIsReplacedNotWrittenThrough_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Yes") << u"Yes"_qs;
        QTest::newRow("Yes to all") << u"Yes to all"_qs;
    }

    // Readme.txt is the only name taken in the target, so either answer is given to a single
    // question and the link is replaced by that one click.
    void plantedLinkIsReplacedNotWrittenThrough()
    {
        QFETCH(QString, answer);
        DistributionFixture f;
        const QString readme = target(f, u"Readme.txt"_qs);
        QVERIFY(QDir().mkpath(target(f)));
        const dosfs::testing::PlantedLink planted(readme.toStdString(), f.homePath(u"Private/notes.txt"_qs).toStdString());
        MessageBoxRecorder boxes;

        runInstall(f);
        // The local string named answer hides the helper function, hence the leading colons.
        QCOMPARE(::answer({answer}), QStringList{u"Readme.txt 3 4"_qs});

        QVERIFY(boxes.boxes().isEmpty());
        QVERIFY(Form3->isVisible());
        // An empty text means that no change to the linked file was found.
        QCOMPARE(QString::fromStdString(planted.targetChanges()), QString());
        QVERIFY(QFileInfo(readme).isFile() && !QFileInfo(readme).isSymLink());
        for (const QString &file : DistributionFixture::fileSet())
            QCOMPARE(DistributionFixture::read(target(f, file)), DistributionFixture::content(file));
        QCOMPARE(entries(target(f)).size(), DistributionFixture::fileSet().size());
    }

    // The copy loop lets events through; a second INSTALL among them must not start a copy inside
    // the running one (which would then find the files just copied and ask about them as well).
    void secondInstallDuringTheCopyIsIgnored()
    {
        // The steps of runInstall are written out here because the extra click has to be queued
        // between accepting the licence and pressing INSTALL.
        DistributionFixture f;
        MessageBoxRecorder boxes;
        f.createWindows(640);
        Form1->show();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        // Stays in the queue until the copy started by the next line handles events, and so
        // arrives in the middle of it.
        QTimer::singleShot(0, Form2, [] { QTest::mouseClick(Form2->Button1, Qt::LeftButton); });
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QVERIFY(boxes.boxes().isEmpty());
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form5->isVisible());
        QVERIFY(!Form2->isVisible());
        for (const QString &name : DistributionFixture::fileSet())
            QCOMPARE(DistributionFixture::read(target(f, name)), DistributionFixture::content(name));
    }

    // The copy stops at the fourth file with three already in place. The second press starts again
    // from the beginning, finds Ledgra.exe there and asks about it, although the installer itself
    // put it there.
    void missingSourceStopsInstallAndTheNextPressAsksAboutTheFirstFile()
    {
        DistributionFixture f;
        QVERIFY(QFile::remove(f.distPath(u"Readme.txt"_qs)));
        MessageBoxRecorder boxes;
        runInstall(f);
        QCOMPARE(boxes.texts(), QStringList{u"File not found."_qs});
        QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
        QVERIFY(Form2->isVisible());
        QVERIFY(!Form5->isVisible());
        QCOMPARE(entries(target(f)), (QStringList{u"File_id.diz"_qs, u"Ledgra.exe"_qs, u"License.txt"_qs}));

        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QVERIFY(Form5->isVisible());
        QCOMPARE(question(), u"Ledgra.exe 0 1"_qs);
    }

    // Yes to all replaces Ledgra.exe, copies License.txt and fails on File_id.diz. The question
    // then stands at that file, though the target holds none, so No can skip it.
    void missingSourceDuringYesToAllThenNoSkipsIt()
    {
        DistributionFixture f;
        QVERIFY(QFile::remove(f.distPath(u"File_id.diz"_qs)));
        DistributionFixture::write(target(f, u"Ledgra.exe"_qs), oldContent(u"Ledgra.exe"_qs));
        MessageBoxRecorder boxes;
        runInstall(f);
        QCOMPARE(answer({u"Yes to all"_qs}), QStringList{u"Ledgra.exe 0 1"_qs});
        QCOMPARE(boxes.texts(), QStringList{u"File not found."_qs});
        QVERIFY(Form5->isVisible());
        QCOMPARE(question(), u"File_id.diz 2 3"_qs);

        QCOMPARE(answer({u"No"_qs}), QStringList{u"File_id.diz 2 3"_qs});
        // Readme.txt and Vendor.txt are not in the target, so after the No they are copied without
        // another question.
        QVERIFY(Form3->isVisible());
        QCOMPARE(entries(target(f)),
                 (QStringList{u"Ledgra.exe"_qs, u"License.txt"_qs, u"Readme.txt"_qs, u"Vendor.txt"_qs}));
        for (const QString &name : entries(target(f)))
            QCOMPARE(DistributionFixture::read(target(f, name)), DistributionFixture::content(name));
    }

    // A failing copy reports itself and leaves the failing file's old entry, and every later one,
    // exactly as it was; the question stays on the failing file.
    void failedCopyLosesNoData_data()
    {
        // The damage selects what the test breaks, and failing is the index of the broken file: 3
        // is Readme.txt, so the question must end at "Readme.txt 3 4".
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing source") << u"missing source"_qs << 3 << u"File not found."_qs;
        QTest::newRow("read-only destination") << u"read-only"_qs << 1 << u"File access denied."_qs;
        QTest::newRow("directory in the way") << u"directory"_qs << 2 << u"File access denied."_qs;
        QTest::newRow("full disk") << u"full disk"_qs << 4 << u"Disk full."_qs;
        QTest::newRow("damaged compressed source") << u"truncated"_qs << 3 << u"ERROR USING LZCOPY."_qs;
    }

    void failedCopyLosesNoData()
    {
        QFETCH(QString, damage);
        QFETCH(int, failing);
        QFETCH(QString, message);
        DistributionFixture f;
        const QStringList files = DistributionFixture::fileSet();
        const QString failingName = files.at(failing);
        // With every file present the run stops at the first question, and one Yes to all then
        // carries it up to the broken file.
        for (const QString &name : files)
            DistributionFixture::write(target(f, name), oldContent(name));

        if (damage == u"missing source") {
            QVERIFY(QFile::remove(f.distPath(failingName)));
        } else if (damage == u"read-only") {
            QVERIFY(QFile::setPermissions(target(f, failingName), QFile::ReadOwner | QFile::ReadGroup));
        } else if (damage == u"directory") {
            // The directory gets a subdirectory, so it is not empty and any loss of what it holds
            // could matter.
            QVERIFY(QFile::remove(target(f, failingName)));
            QVERIFY(QDir().mkpath(target(f, failingName + u"/inside"_qs)));
        } else if (damage == u"full disk") {
            // Larger than the room the copy is given below; the files before it fit.
            DistributionFixture::write(f.distPath(failingName), QByteArray(kRoom * 4, 'v'));
        } else if (damage == u"truncated") {
            // Half the file is cut off, so the source can still be opened and the failure comes
            // from its contents.
            QFile source(f.distPath(failingName));
            QVERIFY(source.resize(source.size() / 2));
        }
        // Describes the entries from a given index on by link target, type, permissions and, for
        // plain files, content, so a change in any of these shows.
        const auto snapshot = [&f, &files](int from) {
            QStringList state;
            for (int i = from; i < files.size(); ++i) {
                const QFileInfo info(target(f, files.at(i)));
                state << files.at(i) + u':' + info.symLinkTarget() + u':' + (info.isDir() ? u"dir"_qs : u""_qs)
                             + QString::number(info.permissions())
                             + (info.isFile() && !info.isSymLink()
                                    ? QString::fromLatin1(DistributionFixture::read(info.filePath()))
                                    : QString());
            }
            return state;
        };
        // Taken after the damage is done and before the installer runs, so only the installer's
        // own changes can make a difference.
        const QStringList before = snapshot(failing);

        MessageBoxRecorder boxes;
        {
            // Filled only for the full disk, and only now: the oversized source, four times the
            // room, had to be written before the limit applied. The inner block lifts the limit
            // again before the checks.
            std::optional<dosfs::testing::FileSizeLimit> room;
            if (damage == u"full disk")
                room.emplace(kRoom);
            runInstall(f);
            answer({u"Yes to all"_qs});
        }
        QCOMPARE(boxes.texts(), QStringList{message});
        QVERIFY(Form5->isVisible());
        QCOMPARE(question(), failingName + u' ' + QString::number(failing) + u' ' + QString::number(failing + 1));
        QCOMPARE(snapshot(failing), before);
        // The files before the broken one were finished and keep their new content; a failure
        // undoes none of them.
        for (int i = 0; i < failing; ++i)
            QCOMPARE(DistributionFixture::read(target(f, files.at(i))), DistributionFixture::content(files.at(i)));
        QStringList expected = files;
        expected.sort(Qt::CaseInsensitive);
        // The same five names as before the run, so the failed copy left no partial file under
        // another name.
        QCOMPARE(entries(target(f)), expected);
    }
};

// Supplies main() with the QApplication that the windows need. The moc include below it is
// required because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(CopyFlowTest)
#include "CopyFlowTest.moc"
