// The service as the desktop runs it: started by the (private) session bus on the first
// conversation, writing into the menu directories of $HOME that ctest sets for this test.
#include "dde/BusAddress.h"
#include "dde/DBusConversation.h"
#include "dde/ShellLink.h"
#include "progman/MenuStore.h"
#include "progman/ProgmanService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray addItem(const char *file, const QString &title)
{
    return "[AddItem(\"C:\\Ledgra\\" + QByteArray(file) + "\"," + title.toUtf8() + ")]\r\n";
}

// A client of its own on the session bus, with its own unique name: one conversation.
class Client final
{
public:
    explicit Client(const QString &name, const QString &service, const QString &topic)
        : m_name(name)
        , m_uniqueName(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name).baseService())
        , m_conversation(std::make_unique<dde::DBusConversation>(QDBusConnection(name)))
    {
        m_conversation->setLink(service, topic);
    }
    ~Client() { leave(); }

    dde::Conversation &conversation() { return *m_conversation; }
    const QString &uniqueName() const { return m_uniqueName; }
    // Returns once the bus has passed on everything this client sent: a round trip to the bus,
    // which takes a client's messages in order.
    void settle() const
    {
        QDBusConnection(m_name).call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    }
    // Leaves the bus at once, as a process that ends does: the connection closes with its last
    // holder.
    void leave()
    {
        m_conversation.reset();
        QDBusConnection::disconnectFromBus(m_name);
    }

private:
    QString m_name;
    QString m_uniqueName;
    std::unique_ptr<dde::DBusConversation> m_conversation;
};

// The service object on a connection of this test, over menu directories of its own, under a
// service name of its own.
class ServiceUnderTest final
{
public:
    explicit ServiceUnderTest(const QString &service)
        : service(service)
        , store(progman::MenuDirectories::under(menus.filePath(QStringLiteral("data")),
                                                menus.filePath(QStringLiteral("config"))))
        , groups(store, dosfs::DosFileSystem(), progman::LauncherIcons::forUser())
        , object(groups)
    {
    }
    ~ServiceUnderTest() { QDBusConnection::disconnectFromBus(service); }

    // On the bus; false when the bus refused.
    bool start()
    {
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, service);
        const dde::BusAddress address(service, topic);
        return object.watchDepartures(connection)
               && connection.registerObject(address.objectPath(), &object, QDBusConnection::ExportAllSlots)
               && connection.registerService(address.busName());
    }

    const QString service;
    const QString topic = QStringLiteral("Topic");
    QTemporaryDir menus;
    const progman::MenuStore store;
    progman::ProgramGroups groups;
    progman::ProgmanService object;
};

// The items a group holds on disk.
qsizetype itemCount(const progman::MenuStore &store, const QString &group)
{
    return store.desktopIds(group).size();
}

} // namespace

namespace {

// What the gsettings tool prints for its arguments: the user's settings as the desktop reads them
// (ctest gives this test the keyfile backend in its own home).
QString gsettings(const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral("gsettings"), arguments);
    if (!tool.waitForFinished() || tool.exitCode() != 0)
        return QStringLiteral("gsettings failed: ") + arguments.join(u' ');
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString folderKey(const QString &id, const QString &key)
{
    return gsettings({QStringLiteral("get"),
                      QStringLiteral("org.gnome.desktop.app-folders.folder:/org/gnome/desktop/app-folders/folders/%1/").arg(id),
                      key});
}

QString folderChildren()
{
    return gsettings({QStringLiteral("get"), QStringLiteral("org.gnome.desktop.app-folders"),
                      QStringLiteral("folder-children")});
}

// The second run of this test hides GNOME's schemas from the service, as on other desktops.
bool gnomeSchemas()
{
    return !qEnvironmentVariableIsSet("LEDGRA_TEST_NO_GNOME_SCHEMAS");
}

QString settingsKeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QLatin1String("/glib-2.0/settings/keyfile");
}

QList<QByteArray> installation()
{
    return {"[CreateGroup(Ledgra)]\r\n",
            addItem("Ledgra.exe", QStringLiteral("Ledgra")),
            addItem("Readme.txt", QStringLiteral("Readme")),
            addItem("Vendor.txt", QStringLiteral("Vendor")),
            addItem("File_Id.diz", QStringLiteral("File_id")),
            addItem("license.txt", QStringLiteral("License"))};
}

void converse(const QList<QByteArray> &commands)
{
    dde::DBusConversation conversation(QDBusConnection::sessionBus());
    conversation.setLink(QLatin1String(dde::kShellService), QLatin1String(dde::kShellTopic));
    QVERIFY(conversation.open());
    for (const QByteArray &command : commands)
        QVERIFY(conversation.execute(command));
    conversation.close();
}

} // namespace

class ProgmanServiceTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void activatedServiceWritesTheGroup();
    void twoClientsAlternatingKeepTheirGroups();
    void aClientThatLeavesIsForgottenAfterItsLastCommand();
    void aFloodingClientHoldsAnotherUpOnlyInTurns();
    void installationsKeepOneGnomeAppFolder();

private:
    QString m_target;
};

void ProgmanServiceTest::initTestCase()
{
    const QString home = QDir::homePath();
    QVERIFY2(home.contains(QLatin1String("/progman-service-home")), qPrintable(home));
    QDir(home).removeRecursively();
    m_target = home + QLatin1String("/Ledgra");
    QVERIFY(QDir().mkpath(m_target));
    for (const char *name : {"Ledgra.exe", "Readme.txt", "Vendor.txt", "File_id.diz", "License.txt"}) {
        QFile file(m_target + u'/' + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArrayView(name) == "Ledgra.exe" ? "#!/bin/sh\n" : "text\n");
    }
    QFile::setPermissions(m_target + QLatin1String("/Ledgra.exe"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A folder of the user's own, named like the group, before the service first runs.
    if (gnomeSchemas()) {
        const QString own = QStringLiteral("org.gnome.desktop.app-folders.folder:/org/gnome/desktop/app-folders/folders/Mine/");
        QCOMPARE(gsettings({QStringLiteral("set"), QStringLiteral("org.gnome.desktop.app-folders"),
                            QStringLiteral("folder-children"), QStringLiteral("['Mine']")}),
                 QString());
        QCOMPARE(gsettings({QStringLiteral("set"), own, QStringLiteral("name"), QStringLiteral("'Ledgra'")}), QString());
        QCOMPARE(gsettings({QStringLiteral("set"), own, QStringLiteral("apps"),
                            QStringLiteral("['org.ledgra.Ledgra.desktop']")}),
                 QString());
    }
}

void ProgmanServiceTest::activatedServiceWritesTheGroup()
{
    const dde::BusAddress address(QLatin1String(dde::kShellService), QLatin1String(dde::kShellTopic));
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QVERIFY(!bus->isServiceRegistered(address.busName()).value());

    dde::DBusConversation conversation(QDBusConnection::sessionBus());
    conversation.setLink(QLatin1String(dde::kShellService), QLatin1String(dde::kShellTopic));
    QVERIFY(conversation.open());
    QVERIFY(bus->isServiceRegistered(address.busName()).value());
    // A command the service refuses does not end it or the conversation.
    QVERIFY(conversation.execute("[NoSuchVerb(x)]\r\n"));
    QVERIFY(conversation.execute("[CreateGroup(Ledgra)]\r\n"));
    QVERIFY(conversation.execute("[AddItem(\"C:\\Ledgra\\Ledgra.exe\",Ledgra)]\r\n"));
    QVERIFY(conversation.execute("[AddItem(\"C:\\Ledgra\\Readme.txt\",Readme)]\r\n"));
    conversation.close();

    const progman::MenuStore store(progman::MenuDirectories::forUser());
    const QString menu = store.menuFile(QStringLiteral("Ledgra"));
    QVERIFY2(menu.startsWith(QDir::homePath()), qPrintable(menu));
    QTRY_COMPARE(itemCount(store, QStringLiteral("Ledgra")), 2);
    const QByteArray program = readAll(store.itemFile(QStringLiteral("Ledgra"), QStringLiteral("Ledgra")));
    QVERIFY2(program.contains("Exec=\"" + QFile::encodeName(m_target) + "/Ledgra.exe\"\n"), program);
    const QByteArray readme = readAll(store.itemFile(QStringLiteral("Ledgra"), QStringLiteral("Readme")));
    QVERIFY2(readme.contains("Exec=\"xdg-open\" \"" + QFile::encodeName(m_target) + "/Readme.txt\"\n"),
             readme);
}

// Two clients of the activated service, each creating its group and then adding to it, in turn
// (each command with the service before the other client's next one): every item lands in its own
// client's group.
void ProgmanServiceTest::twoClientsAlternatingKeepTheirGroups()
{
    const QString service = QLatin1String(dde::kShellService);
    const QString topic = QLatin1String(dde::kShellTopic);
    Client a(QStringLiteral("client-a"), service, topic);
    Client b(QStringLiteral("client-b"), service, topic);
    QVERIFY(a.uniqueName() != b.uniqueName());
    QVERIFY(a.conversation().open());
    QVERIFY(b.conversation().open());
    QVERIFY(a.conversation().execute("[CreateGroup(GroupA)]\r\n"));
    a.settle();
    QVERIFY(b.conversation().execute("[CreateGroup(GroupB)]\r\n"));
    b.settle();
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(a.conversation().execute(addItem("Readme.txt", QStringLiteral("A%1").arg(i))));
        a.settle();
        QVERIFY(b.conversation().execute(addItem("Vendor.txt", QStringLiteral("B%1").arg(i))));
        b.settle();
    }
    a.conversation().close();
    b.conversation().close();

    const progman::MenuStore store(progman::MenuDirectories::forUser());
    QTRY_COMPARE(itemCount(store, QStringLiteral("GroupA")), 3);
    QTRY_COMPARE(itemCount(store, QStringLiteral("GroupB")), 3);
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(readAll(store.itemFile(QStringLiteral("GroupA"), QStringLiteral("A%1").arg(i)))
                    .contains("/Readme.txt\""));
        QVERIFY(readAll(store.itemFile(QStringLiteral("GroupB"), QStringLiteral("B%1").arg(i)))
                    .contains("/Vendor.txt\""));
    }
}

// The service object on a connection of this test, over menu directories of its own: a client's
// current group lasts while the client is on the bus, and the commands it sent just before it left
// are carried out first.
void ProgmanServiceTest::aClientThatLeavesIsForgottenAfterItsLastCommand()
{
    ServiceUnderTest under(QStringLiteral("ProgmanUnderTest"));
    QVERIFY(under.start());
    const QString &service = under.service;
    const QString &topic = under.topic;
    progman::ProgramGroups &groups = under.groups;
    const progman::MenuStore &store = under.store;

    Client staying(QStringLiteral("staying"), service, topic);
    QVERIFY(staying.conversation().open());
    QVERIFY(staying.conversation().execute("[CreateGroup(Kept)]\r\n"));
    staying.conversation().close();

    Client leaving(QStringLiteral("leaving"), service, topic);
    const QString leaver = leaving.uniqueName();
    QVERIFY(leaving.conversation().open());
    QVERIFY(leaving.conversation().execute("[CreateGroup(Mine)]\r\n"));
    for (const QString &title : {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")})
        QVERIFY(leaving.conversation().execute(addItem("Readme.txt", title)));
    leaving.conversation().close();
    // Gone before this thread's loop has handled any of its commands.
    leaving.leave();

    QTRY_COMPARE(itemCount(store, QStringLiteral("Mine")), 3);
    QTRY_COMPARE(groups.currentGroup(leaver), std::nullopt);
    QCOMPARE(groups.conversationCount(), 1);
    QCOMPARE(groups.currentGroup(staying.uniqueName()), QStringLiteral("Kept"));

    QVERIFY(staying.conversation().open());
    QVERIFY(staying.conversation().execute(addItem("Vendor.txt", QStringLiteral("Still"))));
    staying.conversation().close();
    QTRY_COMPARE(itemCount(store, QStringLiteral("Kept")), 1);
    staying.leave();
    QTRY_COMPARE(groups.conversationCount(), 0);
}

namespace {

// The order in which the service carried commands out, as it logs them ("... from ":1.5"").
QStringList g_carriedOut;

void noteCarriedOut(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && QByteArrayView(context.category) == "ledgra.progman"
        && message.startsWith(QLatin1String("carried out")))
        g_carriedOut.append(message);
}

} // namespace

// One client floods the service with items, then another sends an installation: the service
// takes the two in turns, so the installation's group is on disk while most of the flood still
// waits, not after it. The service object runs on this thread, so that everything both clients
// sent is waiting before it carries out the first command.
void ProgmanServiceTest::aFloodingClientHoldsAnotherUpOnlyInTurns()
{
    constexpr int kFlood = 300;
    ServiceUnderTest under(QStringLiteral("FloodUnderTest"));
    QVERIFY(under.start());
    const QString &service = under.service;
    const QString &topic = under.topic;
    const progman::MenuStore &store = under.store;
    const auto cleanup = qScopeGuard([] {
        qInstallMessageHandler(nullptr);
        QLoggingCategory::setFilterRules(QString());
    });
    g_carriedOut.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("ledgra.progman.debug=true"));
    qInstallMessageHandler(noteCarriedOut);

    Client flooder(QStringLiteral("flooder"), service, topic);
    QVERIFY(flooder.conversation().open());
    QVERIFY(flooder.conversation().execute("[CreateGroup(Flood)]\r\n"));
    for (int i = 1; i <= kFlood; ++i)
        QVERIFY(flooder.conversation().execute(addItem("Readme.txt", QStringLiteral("Flood %1").arg(i))));
    flooder.conversation().close();
    Client installer(QStringLiteral("installer"), service, topic);
    QVERIFY(installer.conversation().open());
    for (const QByteArray &command : installation())
        QVERIFY(installer.conversation().execute(command));
    installer.conversation().close();

    // Generous: the machine may be slow, and the order, not the time, is what counts.
    QTRY_COMPARE_WITH_TIMEOUT(itemCount(store, QStringLiteral("Ledgra")), 5, 120000);
    QTRY_COMPARE_WITH_TIMEOUT(itemCount(store, QStringLiteral("Flood")), kFlood, 120000);
    qsizetype installed = -1;
    for (qsizetype i = 0; i < g_carriedOut.size(); ++i) {
        if (g_carriedOut.at(i).endsWith(u'"' + installer.uniqueName() + u'"'))
            installed = i;
    }
    QVERIFY2(installed >= 0, qPrintable(g_carriedOut.join(u'\n')));
    qsizetype floodBefore = 0;
    for (qsizetype i = 0; i < installed; ++i)
        floodBefore += g_carriedOut.at(i).endsWith(u'"' + flooder.uniqueName() + u'"');
    QVERIFY2(floodBefore < kFlood / 3, qPrintable(QStringLiteral("the installation was done after %1 of the "
                                                               "flood's %2 commands").arg(floodBefore).arg(kFlood + 1)));
}

// On GNOME (its schemas installed) the group is one app folder holding exactly the entries
// written, also after a second installation, and none a while after DeleteGroup; a folder of the
// user's own stays as it was. Without GNOME's schemas (the second run of this test) nothing is written to
// the settings at all.
void ProgmanServiceTest::installationsKeepOneGnomeAppFolder()
{
    const QString ours = QStringLiteral("ledgra-progman-ledgra");
    const progman::MenuStore store(progman::MenuDirectories::forUser());
    QStringList entries;
    for (const char *title : {"File_id", "Ledgra", "License", "Readme", "Vendor"})
        entries.append(u'\'' + QFileInfo(store.itemFile(QStringLiteral("Ledgra"), QLatin1String(title))).fileName() + u'\'');
    const QString apps = u'[' + entries.join(QLatin1String(", ")) + u']';

    for (int installations = 1; installations <= 2; ++installations) {
        converse(installation());
        QTRY_COMPARE(itemCount(store, QStringLiteral("Ledgra")), 5);
        if (!gnomeSchemas())
            continue;
        QTRY_COMPARE(folderKey(ours, QStringLiteral("apps")), apps);
        QCOMPARE(folderKey(ours, QStringLiteral("name")), QStringLiteral("'Ledgra'"));
        const QString children = folderChildren();
        QVERIFY2(children.startsWith(QLatin1String("['Mine', ")) && children.count(ours) == 1, qPrintable(children));
    }

    converse({"[DeleteGroup(Ledgra)]\r\n"});
    QTRY_VERIFY(!store.groupExists(QStringLiteral("Ledgra")));
    if (gnomeSchemas()) {
        // The folder outlasts its entries, until GNOME Shell has read the applications again.
        QVERIFY2(folderChildren().contains(ours), qPrintable(folderChildren()));
        const auto wait = 2 * progman::ProgramGroups::kFolderDelay;
        QTRY_VERIFY2_WITH_TIMEOUT(!folderChildren().contains(ours), qPrintable(folderChildren()),
                                  static_cast<int>(wait.count()));
        QVERIFY(folderChildren().startsWith(QLatin1String("['Mine'")));
        QCOMPARE(folderKey(ours, QStringLiteral("apps")), QStringLiteral("@as []"));
        QCOMPARE(folderKey(ours, QStringLiteral("name")), QStringLiteral("''"));
        QCOMPARE(folderKey(QStringLiteral("Mine"), QStringLiteral("name")), QStringLiteral("'Ledgra'"));
        QCOMPARE(folderKey(QStringLiteral("Mine"), QStringLiteral("apps")), QStringLiteral("['org.ledgra.Ledgra.desktop']"));
    } else {
        QVERIFY2(!QFile::exists(settingsKeyFile()), qPrintable(settingsKeyFile()));
    }
}

QTEST_GUILESS_MAIN(ProgmanServiceTest)
#include "ProgmanServiceTest.moc"
