// The service as the desktop runs it: started by the (private) session bus on the first
// conversation, writing into the menu directories of $HOME that ctest sets for this test.
#include "BusAddress.h"
#include "DBusConversation.h"
#include "MenuStore.h"
#include "ShellLink.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ProgmanServiceTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void activatedServiceWritesTheGroup();

private:
    QString m_target;
};

void ProgmanServiceTest::initTestCase()
{
    const QString home = QDir::homePath();
    QVERIFY2(home.endsWith(QLatin1String("/progman-service-home")), qPrintable(home));
    QDir(home).removeRecursively();
    m_target = home + QLatin1String("/Ledgra");
    QVERIFY(QDir().mkpath(m_target));
    for (const char *name : {"Ledgra.exe", "Readme.txt"}) {
        QFile file(m_target + u'/' + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(m_target + QLatin1String("/Ledgra.exe"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
    QTRY_COMPARE(readAll(menu).count("<Filename>"), 2);
    const QByteArray program = readAll(store.itemFile(QStringLiteral("Ledgra"), QStringLiteral("Ledgra")));
    QVERIFY2(program.contains("Exec=\"" + QFile::encodeName(m_target) + "/Ledgra.exe\"\n"), program);
    const QByteArray readme = readAll(store.itemFile(QStringLiteral("Ledgra"), QStringLiteral("Readme")));
    QVERIFY2(readme.contains("Exec=\"xdg-open\" \"" + QFile::encodeName(m_target) + "/Readme.txt\"\n"),
             readme);
}

QTEST_GUILESS_MAIN(ProgmanServiceTest)
#include "ProgmanServiceTest.moc"
