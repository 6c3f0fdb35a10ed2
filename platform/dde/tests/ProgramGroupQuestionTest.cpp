// The installer's program-group question (TForm3) against a private session bus on which no
// service is started by activation: a RecordingService stands in for the shell where one is wanted.
#include "dde/DBusConversation.h"
#include "dde/OffThreadConversation.h"
#include "dde/ShellLink.h"
#include "dde/tests/RecordingService.h"
#include "dde/tests/StandardErrorCapture.h"
#include "install/window/Install3.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// Compared letter for letter with the text of the last message box, so it has to keep the window's
// own spelling.
const QString kSuccess = QStringLiteral("Program installed succesfully!");

// The caller owns the result and wraps it in a unique_ptr. The constructor already claims the bus
// name, so it has to run before anything is sent.
RecordingService *shell()
{
    return new RecordingService(QLatin1String(dde::kShellService), QLatin1String(dde::kShellTopic));
}

// As the installer holds it: on the session bus (the window runs it off its own thread).
std::unique_ptr<dde::Conversation> sessionConversation()
{
    return dde::DBusConversation::onSessionBus();
}

// An in-memory conversation whose execute results are scripted, for failures a bus cannot stage.
class ScriptedConversation final : public dde::Conversation
{
public:
    // One result per execute() call, in call order, whatever the command says.
    explicit ScriptedConversation(QList<bool> results)
        : results(std::move(results))
    {
    }
    void setLink(const QString &service, const QString &topic) override
    {
        link = service + u'|' + topic;
    }
    void setDeadline(QDeadlineTimer) override {}
    // Succeeds and is counted on each call, even when already open, so `opens` tells how often the
    // window asked rather than how often the state changed.
    dde::ConversationOutcome open() override
    {
        ++opens;
        m_isOpen = true;
        return {};
    }
    bool isOpen() const override { return m_isOpen; }
    dde::ConversationOutcome execute(const QByteArray &command) override
    {
        commands.append(command);
        // The command is appended first, so size() - 1 is its own index: the first command reads
        // results[0]. Past the end of the list value() gives true, so an empty list lets every
        // command through as long as the conversation is open.
        if (m_isOpen && results.value(commands.size() - 1, true))
            return {};
        return dde::ConversationFailure{dde::ConversationError::NotSent, QStringLiteral("scripted to fail")};
    }
    void close() override
    {
        ++closes;
        m_isOpen = false;
    }

    // Public because a test hands the object to the window and afterwards reads these through a
    // reference it kept.
    QList<bool> results;
    QString link;
    int opens = 0;
    int closes = 0;
    QList<QByteArray> commands;

private:
    bool m_isOpen = false;
};

// Child mode: the real YES, ending the real process.
int yesInChild(const QString &targetDir)
{
    // No setProcessEnd here, unlike in the cases run in the test's own process, so the window's
    // real ending is what runs.
    MessageBoxRecorder boxes;
    install::TForm3 form(640, sessionConversation());
    form.Label3->setText(targetDir);
    // As in the installer, whose backdrop stays: a message box closed does not end the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    form.Button1->click();
    QCoreApplication::exec();
    // Any value but 0 would do: the parent expects exit code 0, so a loop that returned would fail
    // the test.
    return 99; // not reached: YES ends the process
}

} // namespace

// The cases that run in this process replace its end through setProcessEnd. The real end would
// take the test down with it, so it is watched from outside, in a child process.
class ProgramGroupQuestionTest final : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each test function and each data row, so a window left open is
    // charged to the case that left it.
    void cleanup() { LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN(); }

    void yesSendsTheSixCommands_data();
    void yesSendsTheSixCommands();
    void yesWithoutTheService();
    void aCommandThatCannotBeSentIsReportedAndTheRestAreTried();
    void noShowsItsMessageAndOpensNoConversation();
    void yesEndsTheProcessWithExitCodeZero_data();
    void yesEndsTheProcessWithExitCodeZero();
};

void ProgramGroupQuestionTest::yesSendsTheSixCommands_data()
{
    QTest::addColumn<QString>("targetDir");
    QTest::addColumn<QList<QByteArray>>("commands");

    // The sizes are given because the closing NUL is part of what is sent, and a QByteArray made
    // from the bare literal would stop before it. The group command is 21 characters, then CR, LF
    // and NUL: 24.
    QTest::newRow("default") << "C:\\Ledgra"
                             << QList<QByteArray>{
                                    QByteArray("[CreateGroup(Ledgra)]\r\n\0", 24),
                                    QByteArray("[AddItem(\"C:\\Ledgra\\Ledgra.exe\",Ledgra)]\r\n\0", 43),
                                    QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",Readme)]\r\n\0", 43),
                                    QByteArray("[AddItem(\"C:\\Ledgra\\Vendor.txt\",Vendor)]\r\n\0", 43),
                                    QByteArray("[AddItem(\"C:\\Ledgra\\File_Id.diz\",File_id)]\r\n\0", 45),
                                    QByteArray("[AddItem(\"C:\\Ledgra\\license.txt\",License)]\r\n\0", 45),
                                };
    // This directory takes 18 bytes in UTF-8, where ü is two, against 9 for C:\Ledgra, so each
    // item grows by 9: 43 becomes 52 and 45 becomes 54. Comma and parentheses stay as they are
    // inside the quotes.
    QTest::newRow("blanks, comma, parentheses, non-ASCII")
        << QString::fromUtf8("D:\\Mü Apps, (x86)")
        << QList<QByteArray>{
               QByteArray("[CreateGroup(Ledgra)]\r\n\0", 24),
               QByteArray("[AddItem(\"D:\\M\xc3\xbc Apps, (x86)\\Ledgra.exe\",Ledgra)]\r\n\0", 52),
               QByteArray("[AddItem(\"D:\\M\xc3\xbc Apps, (x86)\\Readme.txt\",Readme)]\r\n\0", 52),
               QByteArray("[AddItem(\"D:\\M\xc3\xbc Apps, (x86)\\Vendor.txt\",Vendor)]\r\n\0", 52),
               QByteArray("[AddItem(\"D:\\M\xc3\xbc Apps, (x86)\\File_Id.diz\",File_id)]\r\n\0", 54),
               QByteArray("[AddItem(\"D:\\M\xc3\xbc Apps, (x86)\\license.txt\",License)]\r\n\0", 54),
           };
}

void ProgramGroupQuestionTest::yesSendsTheSixCommands()
{
    QFETCH(QString, targetDir);
    QFETCH(QList<QByteArray>, commands);
    std::unique_ptr<RecordingService> service(shell());
    QVERIFY(service->isRegistered());
    MessageBoxRecorder boxes;
    install::TForm3 form(640, sessionConversation());
    form.Label3->setText(targetDir);
    int ends = 0;
    // Counted before the checks: a failing QCOMPARE returns from the lambda only, and the wait
    // below must still see that the end came.
    form.setProcessEnd([&] {
        ++ends;
        // The final message has been dismissed and the conversation closed before the end.
        QCOMPARE(boxes.texts(), QStringList{kSuccess});
        QVERIFY(!form.DDEClient->isOpen());
    });
    form.Button1->click();
    QTRY_COMPARE(ends, 1);
    // Execute is declared without a reply, so commands may still be on their way when the window
    // has finished. The wait also runs the event loop that delivers them to the recorder.
    QTRY_COMPARE(service->commands(), commands);
}

// Without the service: the installer's own messages, and before them one line on standard error that names
// what is missing, the service's bus name and its package.
void ProgramGroupQuestionTest::yesWithoutTheService()
{
    MessageBoxRecorder boxes;
    install::TForm3 form(640, sessionConversation());
    form.Label3->setText(QStringLiteral("C:\\Ledgra"));
    int ends = 0;
    form.setProcessEnd([&] { ++ends; });
    QString said;
    std::optional<QString> saidBeforeMessages;
    {
        // Confined to this block so that standard error is restored before the comparisons, also
        // when the wait fails. Both texts are copied out first.
        const StandardErrorCapture standardError;
        form.Button1->click();
        QTRY_COMPARE(ends, 1);
        said = standardError.text();
        saidBeforeMessages = standardError.beforeFirstMessageBox();
    }
    const QString item = QStringLiteral("Unable to create item.");
    QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("Unable to create group."), item, item, item,
                                         item, item, kSuccess}));
    QCOMPARE(ends, 1);
    const QString line = QStringLiteral("install: the program group cannot be created: nothing on the session "
                                        "bus owns or can start org.ledgra.dde.progman. The program-group "
                                        "service org.ledgra.dde.progman comes with the package ledgra-progman.\n");
    // Equality with the whole capture also proves that the line came once, though six commands
    // failed, and that nothing else was written.
    QCOMPARE(said, line);
    QCOMPARE(saidBeforeMessages, std::optional<QString>(line));
}

void ProgramGroupQuestionTest::aCommandThatCannotBeSentIsReportedAndTheRestAreTried()
{
    // Index 0 is the group and 1 to 5 are the items, so the first and fourth items fail: two item
    // messages, none for the group.
    auto owned = std::make_unique<ScriptedConversation>(QList<bool>{true, false, true, true, false, true});
    // Taken before the move: ownership passes to the window, but the object stays where it is.
    ScriptedConversation &conversation = *owned;
    MessageBoxRecorder boxes;
    install::TForm3 form(640, std::move(owned));
    form.Label3->setText(QStringLiteral("C:\\Ledgra"));
    int ends = 0;
    form.setProcessEnd([&ends] { ++ends; });
    form.Button1->click();
    QTRY_COMPARE(ends, 1);
    const QString item = QStringLiteral("Unable to create item.");
    QCOMPARE(boxes.texts(), (QStringList{item, item, kSuccess}));
    QCOMPARE(conversation.link, QStringLiteral("PROGMAN|PROGMAN"));
    QCOMPARE(conversation.commands.size(), 6);
    QCOMPARE(conversation.opens, 6); // before the group and before each item
    QCOMPARE(conversation.closes, 1);
}

void ProgramGroupQuestionTest::noShowsItsMessageAndOpensNoConversation()
{
    auto owned = std::make_unique<ScriptedConversation>(QList<bool>{});
    ScriptedConversation &conversation = *owned;
    MessageBoxRecorder boxes;
    install::TForm3 form(640, std::move(owned));
    form.Label3->setText(QStringLiteral("C:\\Ledgra"));
    form.setProcessEnd([] { QFAIL("NO must not end the process at once"); });
    // Queued so that the click happens inside exec(); a request to quit made before the loop runs
    // would have no effect.
    QTimer::singleShot(0, &form, [&form] { form.Button2->click(); });
    QTimer guard;
    // Turns a loop that never ends into a failed comparison, 1 against 0, after 10 s.
    guard.callOnTimeout([] { QCoreApplication::exit(1); });
    guard.start(10000);
    // The terminate request ends the event loop with the program's exit code 0.
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Program files installed succesfully!")});
    QCOMPARE(conversation.opens, 0);
    QVERIFY(conversation.commands.isEmpty());
}

void ProgramGroupQuestionTest::yesEndsTheProcessWithExitCodeZero_data()
{
    QTest::addColumn<bool>("withService");
    QTest::newRow("service answers") << true;
    QTest::newRow("no service") << false;
}

void ProgramGroupQuestionTest::yesEndsTheProcessWithExitCodeZero()
{
    QFETCH(bool, withService);
    std::unique_ptr<RecordingService> service(withService ? shell() : nullptr);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs this same executable, which main() sends to yesInChild(). The child inherits the
    // environment and with it the address of the private bus.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--yes-in-child"), QStringLiteral("C:\\Ledgra")});
    // Blocks without running this thread's event loop, so the recorder gets its commands only in
    // the wait further down.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    if (withService) {
        // The process ended at once, and still every command reached the service.
        QTRY_COMPARE(service->commands().size(), 6);
        QCOMPARE(service->commands().last(),
                 QByteArray("[AddItem(\"C:\\Ledgra\\license.txt\",License)]\r\n\0", 45));
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Decided before qExec(), which would reject the unknown option. QApplication comes first in
    // both modes, since both show widgets.
    if (argc > 2 && qstrcmp(argv[1], "--yes-in-child") == 0)
        return yesInChild(QString::fromLocal8Bit(argv[2]));
    ProgramGroupQuestionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ProgramGroupQuestionTest.moc"
