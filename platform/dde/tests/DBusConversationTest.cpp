/*
 * Runs the D-Bus conversation end to end over the session bus, against recorders that keep the
 * commands they receive. The tests cover the order and exact bytes of commands, failures to open
 * or send, expired deadlines, relinking, and a service replaced in mid-conversation. The
 * executable has two roles: run normally it is the test, and run with a switch it is a short-lived
 * sender that the test starts as a child process. Sending only queues a message, so what arrived
 * is polled for instead of being read at once.
 */
#include "dde/DBusConversation.h"
#include "dde/tests/RecordingService.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

#include <memory>

#include <unistd.h>

namespace {

const QString kService = QStringLiteral("Recorder");
const QString kTopic = QStringLiteral("Topic");

// Turns commands as given to execute() into the form the service receives, each with its
// terminating zero. The list is taken by value, so the caller's copy stays as it was sent.
QList<QByteArray> zeroTerminated(QList<QByteArray> commands)
{
    for (QByteArray &command : commands)
        command.append('\0');
    return commands;
}

// Called by the child to send and by the parent to compare, so both must build the same list. The
// number in each command, 0 to 199, makes a lost or swapped one show up.
QList<QByteArray> manyCommands()
{
    QList<QByteArray> commands;
    for (int i = 0; i < 200; ++i)
        commands.append(QByteArray("[Command(") + QByteArray::number(i) + ")]\r\n");
    return commands;
}

// Child mode: send many commands, close, and end the process at once, as the installer does.
int sendAndExit()
{
    dde::DBusConversation conversation(QDBusConnection::sessionBus());
    conversation.setLink(kService, kTopic);
    // Exit codes 3 and 4 tell a failed open from a failed send; the parent expects 0.
    if (!conversation.open())
        return 3;
    for (const QByteArray &command : manyCommands()) {
        if (!conversation.execute(command))
            return 4;
    }
    conversation.close();
    // Ends the process without running destructors or exit handlers, so the close() above is the
    // only thing that can get queued commands to the bus.
    _exit(0);
}

} // namespace

class DBusConversationTest final : public QObject
{
    Q_OBJECT
private slots:
    void commandsArriveInOrderByteForByte();
    void noServiceMeansNoConversation();
    void nothingIsWaitedForPastTheDeadline();
    void executeFailsWhenNotOpen();
    void reopensAfterClose();
    void namesThatNeedEscapingReachTheService_data();
    void namesThatNeedEscapingReachTheService();
    void closeDeliversEverythingBeforeTheProcessEnds();
    void commandsStayWithTheInstanceOpened();
};

void DBusConversationTest::commandsArriveInOrderByteForByte()
{
    RecordingService service(kService, kTopic);
    QVERIFY(service.isRegistered());

    const QList<QByteArray> commands{
        "[CreateGroup(Ledgra)]\r\n",
        QString::fromUtf8("[AddItem(\"C:\\Müller (Ä, ö)\\Ledgra.exe\",Ledgra)]\r\n").toUtf8(),
        // Longer than a 255-character buffer: nothing is cut.
        "[AddItem(\"C:\\" + QByteArray(600, 'x') + "\\Readme.txt\",Readme)]\r\n",
        "",
    };
    dde::DBusConversation conversation(QDBusConnection::sessionBus());
    conversation.setLink(QStringLiteral("RECORDER"), QStringLiteral("topic")); // any letter case
    QVERIFY(conversation.open());
    QVERIFY(conversation.isOpen());
    QVERIFY(conversation.open()); // nothing happens when open
    for (const QByteArray &command : commands)
        QVERIFY(conversation.execute(command));
    conversation.close();
    QVERIFY(!conversation.isOpen());

    // The empty command is expected too: it arrives as a single zero byte.
    QTRY_COMPARE(service.commands(), zeroTerminated(commands));
    QVERIFY(!service.replyWanted());
}

void DBusConversationTest::noServiceMeansNoConversation()
{
    dde::DBusConversation conversation(QDBusConnection::sessionBus());
    conversation.setLink(QStringLiteral("Nobody"), QStringLiteral("Here"));
    // The name has no owner and is not among the activatable ones, so open() fails with this text
    // before it tries to start anything.
    const dde::ConversationOutcome opened = conversation.open();
    QVERIFY(!opened);
    QVERIFY(!conversation.isOpen());
    QCOMPARE(opened.failure().code, dde::ConversationError::Unreachable);
    QCOMPARE(opened.failure().text,
             QStringLiteral("nothing on the session bus owns or can start org.ledgra.dde.nobody"));
    const dde::ConversationOutcome sent = conversation.execute("[CreateGroup(Ledgra)]\r\n");
    QVERIFY(!sent);
    QCOMPARE(sent.failure(), (dde::ConversationFailure{dde::ConversationError::NotSent,
                                                       QStringLiteral("the conversation is not open")}));
    conversation.close(); // harmless when closed

    dde::DBusConversation unnamed(QDBusConnection::sessionBus());
    // Without setLink() both names are empty, which open() turns down before it asks the bus
    // anything.
    QVERIFY(!unnamed.open());
}

// Past its deadline the conversation does not wait on the bus at all: it fails and says why. A
// new deadline lets it go on.
void DBusConversationTest::nothingIsWaitedForPastTheDeadline()
{
    RecordingService service(kService, kTopic);
    QVERIFY(service.isRegistered());
    dde::DBusConversation conversation(QDBusConnection::sessionBus());
    conversation.setLink(kService, kTopic);
    // A deadline of 0 has already expired, so the first bus call comes back as a timeout error
    // without being made; open() puts "the session bus: " in front of its wording.
    conversation.setDeadline(QDeadlineTimer(0));
    const dde::ConversationOutcome late = conversation.open();
    QVERIFY(!late);
    QCOMPARE(late.failure().text, QStringLiteral("the session bus: no answer in time"));
    conversation.setDeadline(QDeadlineTimer(10000));
    QVERIFY(conversation.open());
    // The conversation stays open here. What fails is execute()'s check that its partner is still
    // on the bus, which comes before the command is sent, so the code is NotSent.
    conversation.setDeadline(QDeadlineTimer(0));
    const dde::ConversationOutcome lateCommand = conversation.execute("[Late(1)]");
    QVERIFY(!lateCommand);
    QCOMPARE(lateCommand.failure().code, dde::ConversationError::NotSent);
    conversation.setDeadline(QDeadlineTimer(10000));
    QVERIFY(conversation.execute("[InTime(2)]"));
    conversation.close();
    // The length is given so that the zero counts: 11 characters and the terminator make 12 bytes.
    // The late command must not be in the list.
    QTRY_COMPARE(service.commands(), QList<QByteArray>{QByteArray("[InTime(2)]\0", 12)});
}

void DBusConversationTest::executeFailsWhenNotOpen()
{
    RecordingService service(kService, kTopic);
    QVERIFY(service.isRegistered());
    dde::DBusConversation conversation(QDBusConnection::sessionBus());
    conversation.setLink(kService, kTopic);
    QVERIFY(!conversation.execute("[Before(open)]"));
    QVERIFY(conversation.open());
    QVERIFY(conversation.execute("[While(open)]"));
    conversation.close();
    QVERIFY(!conversation.execute("[After(close)]"));

    // A command refused would have been sent before one sent later on the same connection.
    QVERIFY(conversation.open());
    QVERIFY(conversation.execute("[Later]"));
    // The exact list shows that neither refused command was queued: had "[After(close)]" been
    // sent, it would stand between these two.
    QTRY_COMPARE(service.commands(),
                 (QList<QByteArray>{QByteArray("[While(open)]\0", 14), QByteArray("[Later]\0", 8)}));
}

void DBusConversationTest::reopensAfterClose()
{
    RecordingService first(QStringLiteral("First"), kTopic);
    RecordingService second(QStringLiteral("Second"), kTopic);
    QVERIFY(first.isRegistered());
    QVERIFY(second.isRegistered());
    dde::DBusConversation conversation(QDBusConnection::sessionBus());
    conversation.setLink(QStringLiteral("First"), kTopic);
    QVERIFY(conversation.open());
    // A new link takes effect at the next open, not in the open conversation.
    conversation.setLink(QStringLiteral("Second"), kTopic);
    // execute() uses the object path and process fixed by open(), not the stored link, so "one"
    // still goes to the first service.
    QVERIFY(conversation.execute("one"));
    conversation.close();
    QVERIFY(conversation.open());
    QVERIFY(conversation.execute("two"));
    conversation.close();

    QTRY_COMPARE(first.commands(), QList<QByteArray>{QByteArray("one\0", 4)});
    QTRY_COMPARE(second.commands(), QList<QByteArray>{QByteArray("two\0", 4)});
}

void DBusConversationTest::namesThatNeedEscapingReachTheService_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("topic");
    // The service becomes "_33_20com_2ex" and the topic "_31_202_2e3": only a leading digit is
    // escaped, so the 2 after the blank stays.
    QTest::newRow("digits, blanks, dots") << "3 Com.x" << "1 2.3";
    QTest::newRow("underscore, slash, letters") << QString::fromUtf8("A_b/Ä") << "x/y_z";
}

void DBusConversationTest::namesThatNeedEscapingReachTheService()
{
    QFETCH(QString, service);
    QFETCH(QString, topic);
    RecordingService recorder(service, topic);
    QVERIFY(recorder.isRegistered()); // the bus took the name and the path
    dde::DBusConversation conversation(QDBusConnection::sessionBus());
    conversation.setLink(service, topic);
    QVERIFY(conversation.open());
    QVERIFY(conversation.execute("x"));
    conversation.close();
    QTRY_COMPARE(recorder.commands().size(), 1);
}

void DBusConversationTest::closeDeliversEverythingBeforeTheProcessEnds()
{
    RecordingService service(kService, kTopic);
    QVERIFY(service.isRegistered());
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--send-and-exit")});
    // This blocks the parent's event loop, yet the child can finish: its blocking calls are
    // answered by the bus itself, and its commands want no reply from the recorder.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    // By now the sender is gone, so whatever arrives was already with the bus when it ended.
    QTRY_COMPARE(service.commands(), zeroTerminated(manyCommands()));
}

// A service that leaves and comes back under the same name is another process: what the
// conversation said before is unknown to it, so the rest of the conversation is not sent to it.
void DBusConversationTest::commandsStayWithTheInstanceOpened()
{
    const QString busName = dde::BusAddress(kService, kTopic).busName();
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    auto first = std::make_unique<RecordingService>(kService, kTopic);
    QVERIFY(first->isRegistered());
    dde::DBusConversation conversation(QDBusConnection::sessionBus());
    conversation.setLink(kService, kTopic);
    QVERIFY(conversation.open());
    QVERIFY(conversation.execute("[CreateGroup(Mine)]"));
    QTRY_COMPARE(first->commands().size(), 1);

    first.reset();
    // The second recorder needs the same name, so the test waits until the bus reports it free.
    QTRY_VERIFY(!bus->isServiceRegistered(busName).value());
    RecordingService second(kService, kTopic);
    QVERIFY(second.isRegistered());
    // isOpen() only says that open() succeeded and close() has not been called since; a partner's
    // departure is noticed by the next execute().
    QVERIFY(conversation.isOpen());
    const dde::ConversationOutcome lost = conversation.execute("[AddItem(lost)]");
    QVERIFY(!lost);
    QCOMPARE(lost.failure(), (dde::ConversationFailure{dde::ConversationError::NotSent,
                                                       QStringLiteral("the command could not be sent")}));
    // Without this the next open() would do nothing and keep the departed process as partner.
    // Closing clears it, so open() looks up the name's present owner.
    conversation.close();

    // A new conversation talks to the new instance; nothing of the old one came before it.
    QVERIFY(conversation.open());
    QVERIFY(conversation.execute("[CreateGroup(Again)]"));
    conversation.close();
    QTRY_COMPARE(second.commands().size(), 1);
    QCOMPARE(second.commands().first(), QByteArray("[CreateGroup(Again)]\0", 21));
}

// Written out because the switch must be looked at before any test runs. The application object
// comes first in both roles, as Qt's D-Bus connections need one.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--send-and-exit") == 0)
        return sendAndExit();
    DBusConversationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DBusConversationTest.moc"
