// The service's first start on the bus fails (its program ends before taking its name): the
// conversation starts it again, so the first command of a conversation is not lost and the later
// ones do not reach a service that never saw it.
#include "dde/DBusConversation.h"
#include "dde/ShellLink.h"
#include "progman/MenuStore.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTest>

class FirstStartTest final : public QObject
{
    Q_OBJECT
private slots:
    void aFailedFirstStartIsTriedAgain();
};

void FirstStartTest::aFailedFirstStartIsTriedAgain()
{
    const QString home = QDir::homePath();
    QVERIFY2(home.endsWith(QLatin1String("/first-start-fails/home")), qPrintable(home));
    QDir(home).removeRecursively();
    QVERIFY(QDir().mkpath(home + QLatin1String("/Ledgra")));
    QFile readme(home + QLatin1String("/Ledgra/Readme.txt"));
    QVERIFY(readme.open(QIODevice::WriteOnly));
    readme.close();
    QFile::remove(QStringLiteral(STARTED_ONCE_MARKER));

    dde::DBusConversation conversation(QDBusConnection::sessionBus());
    conversation.setLink(QLatin1String(dde::kShellService), QLatin1String(dde::kShellTopic));
    QVERIFY(conversation.open());
    QVERIFY(QFile::exists(QStringLiteral(STARTED_ONCE_MARKER))); // the first start did fail
    QVERIFY(conversation.execute("[CreateGroup(Ledgra)]\r\n"));
    QVERIFY(conversation.execute("[AddItem(\"C:\\Ledgra\\Readme.txt\",Readme)]\r\n"));
    conversation.close();

    const progman::MenuStore store(progman::MenuDirectories::forUser());
    QTRY_VERIFY(QFile::exists(store.itemFile(QStringLiteral("Ledgra"), QStringLiteral("Readme"))));
}

QTEST_GUILESS_MAIN(FirstStartTest)
#include "FirstStartTest.moc"
