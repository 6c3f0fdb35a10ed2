// Floods the program-group service through the bus and times how soon the items are where the
// desktops read them: the launchers in the applications folder, the app folder listing them.
// Run it under a bus and a home of its own (run-flood-bench.sh), never the session's.
//
// (1) one client sends CreateGroup and ITEMS AddItem commands without waiting (as an installer
//     does) and the time runs until every launcher is on disk and the app folder lists them all:
//     once for a text, once for a program;
// (2) one client sends FLOOD AddItem commands into a group of its own, then a second client sends
//     an installation's six commands: the time from the second client's close() (where an
//     installer tells the user it is done) until its group's five launchers are on disk, until its
//     app folder lists them, and until the flood is on disk too.
//
// usage: progman_flood_bench [ITEMS [FLOOD]]   (10000 and 2000)
#include "dde/BusAddress.h"
#include "dde/DBusConversation.h"
#include "dde/ShellLink.h"
#include "progman/MenuStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr qint64 kDeadlineMs = 30 * 60 * 1000;

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "progman_flood_bench: %s\n", qPrintable(why));
    std::exit(1);
}

// A client with a bus connection of its own, so that the service sees one conversation each.
class Client final
{
public:
    explicit Client(const QString &name)
        : m_name(name)
    {
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        m_conversation = std::make_unique<dde::DBusConversation>(QDBusConnection(name));
        m_conversation->setLink(QLatin1String(dde::kShellService), QLatin1String(dde::kShellTopic));
        if (const dde::ConversationOutcome opened = m_conversation->open(); !opened)
            fail(QStringLiteral("cannot open a conversation: ") + opened.failure().text);
    }
    ~Client()
    {
        m_conversation.reset();
        QDBusConnection::disconnectFromBus(m_name);
    }
    void send(const QByteArray &command)
    {
        if (!m_conversation->execute(command))
            fail(QStringLiteral("could not send ") + QString::fromUtf8(command));
    }
    void close() { m_conversation->close(); }

private:
    QString m_name;
    std::unique_ptr<dde::DBusConversation> m_conversation;
};

QByteArray addItem(const char *file, const QByteArray &title)
{
    return "[AddItem(\"C:\\Ledgra\\" + QByteArray(file) + "\"," + title + ")]\r\n";
}

// The number of applications the app folder of that id lists in the keyfile backend's file.
int folderApps(const QString &id)
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               + QLatin1String("/glib-2.0/settings/keyfile"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray group = "[org/gnome/desktop/app-folders/folders/" + id.toUtf8() + ']';
    bool inGroup = false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith('['))
            inGroup = line == group;
        else if (inGroup && line.startsWith("apps="))
            return static_cast<int>(line.count(".desktop'"));
    }
    return 0;
}

// Milliseconds until the condition holds, looked at every 20 ms.
qint64 waitFor(const QElapsedTimer &clock, const std::function<bool()> &done, const char *what)
{
    while (!done()) {
        if (clock.elapsed() > kDeadlineMs)
            fail(QStringLiteral("gave up waiting for ") + QLatin1String(what));
        QThread::msleep(20);
    }
    return clock.elapsed();
}

struct GroupOnDisk
{
    const progman::MenuStore &store;
    QString group;
    int items;

    bool launchers() const { return store.desktopIds(group).size() >= items; }
    bool complete() const
    {
        return store.groupExists(group) && launchers() && folderApps(store.groupId(group)) >= items;
    }
};

void makeTarget()
{
    const QString target = QDir::homePath() + QLatin1String("/Ledgra");
    QDir().mkpath(target);
    for (const char *name : {"Ledgra.exe", "Readme.txt", "Vendor.txt", "File_id.diz", "License.txt"}) {
        QFile file(target + u'/' + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write ") + file.fileName());
        file.write(QByteArrayView(name) == "Ledgra.exe" ? "#!/bin/sh\n" : "text\n");
        file.close();
        if (QByteArrayView(name) == "Ledgra.exe")
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int flood = argc > 2 ? std::atoi(argv[2]) : 2000;
    if (!qEnvironmentVariableIsSet("LEDGRA_FLOOD_BENCH_HOME"))
        fail(QStringLiteral("run it through run-flood-bench.sh, which gives it a home of its own"));
    makeTarget();
    const progman::MenuStore store(progman::MenuDirectories::forUser());

    // Texts, then the program: a launcher of a program looks for the program's own desktop entry
    // among the installed ones, the first flood's included.
    for (const char *file : {"Readme.txt", "Ledgra.exe"}) {
        if (items <= 0)
            break;
        const QString name = QStringLiteral("Flood of ") + QLatin1String(file);
        const GroupOnDisk group{store, name, items};
        Client client(QStringLiteral("flood"));
        QElapsedTimer clock;
        clock.start();
        client.send("[CreateGroup(" + name.toUtf8() + ")]\r\n");
        for (int i = 1; i <= items; ++i)
            client.send(addItem(file, "Item " + QByteArray::number(i)));
        client.close();
        const qint64 sent = clock.elapsed();
        const qint64 half = waitFor(clock, [&] { return store.desktopIds(name).size() >= items / 2; },
                                    "half the launchers");
        const qint64 launchers = waitFor(clock, [&] { return group.launchers(); }, "the launchers");
        const qint64 complete = waitFor(clock, [&] { return group.complete(); }, "the app folder");
        std::printf("(1) %d items of %s from one client: sent in %.2f s; half the launchers on disk "
                    "after %.2f s, all after %.2f s, the app folder complete after %.2f s (%.0f "
                    "items/s; second half %.0f items/s)\n",
                    items, file, sent / 1e3, half / 1e3, launchers / 1e3, complete / 1e3,
                    items / (complete / 1e3), (items - items / 2) / ((launchers - half) / 1e3));
        std::fflush(stdout);
    }

    if (flood > 0) {
        const GroupOnDisk flooded{store, QStringLiteral("Other flood"), flood};
        const GroupOnDisk installed{store, QStringLiteral("Ledgra"), 5};
        Client a(QStringLiteral("flooder"));
        Client b(QStringLiteral("installer"));
        QElapsedTimer clock;
        clock.start();
        a.send("[CreateGroup(Other flood)]\r\n");
        for (int i = 1; i <= flood; ++i)
            a.send(addItem("Vendor.txt", "Flood " + QByteArray::number(i)));
        a.close();
        const qint64 floodSent = clock.elapsed();
        b.send("[CreateGroup(Ledgra)]\r\n");
        b.send(addItem("Ledgra.exe", "Ledgra"));
        b.send(addItem("Readme.txt", "Readme"));
        b.send(addItem("Vendor.txt", "Vendor"));
        b.send(addItem("File_Id.diz", "File_id"));
        b.send(addItem("license.txt", "License"));
        b.close();
        const qint64 told = clock.elapsed();
        const qint64 launchers = waitFor(clock, [&] { return installed.launchers(); }, "the installation");
        const int floodThen = static_cast<int>(store.desktopIds(flooded.group).size());
        const qint64 onDisk = waitFor(clock, [&] { return installed.complete(); }, "the installation");
        const qint64 floodComplete = waitFor(clock, [&] { return flooded.complete(); }, "the flood");
        std::printf("(2) %d items from one client, then an installation from another: flood sent in "
                    "%.2f s; the installer done sending %.2f s later; its launchers on disk %.2f s "
                    "after that, when %d of the flood's were, its app folder complete after %.2f s; "
                    "the flood complete after %.2f s in all\n",
                    flood, floodSent / 1e3, (told - floodSent) / 1e3, (launchers - told) / 1e3,
                    floodThen, (onDisk - told) / 1e3, floodComplete / 1e3);
    }
    return 0;
}
