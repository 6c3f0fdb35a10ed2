// The service killed with SIGKILL right after each change it makes to the menu files and the
// settings, one point after the other (KillAfterFileChanges.c), while it carries out an
// installation, a second one and the group's deletion: wherever it stopped, no launcher it wrote
// stands loose, outside its group, in a menu or in GNOME's application grid.
#include "dde/BusAddress.h"
#include "dde/DBusConversation.h"
#include "dde/ShellLink.h"
#include "progman/MenuStore.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives 14 texts: twice a CreateGroup with five items, then the deletion and the group Done. The
// second round meets entries that are already there, so replacing them is interrupted as well as
// creating them.
QList<QByteArray> commands()
{
    QList<QByteArray> commands;
    for (int installation = 1; installation <= 2; ++installation) {
        commands << "[CreateGroup(Ledgra)]\r\n";
        // Each piece closes the quotation that the command opens. File_Id.diz and license.txt
        // differ in letter case from the files made in initTestCase(), so they are found only if
        // case is ignored, as DOS does.
        for (const char *item : {"Ledgra.exe\",Ledgra", "Readme.txt\",Readme", "Vendor.txt\",Vendor",
                                 "File_Id.diz\",File_id", "license.txt\",License"})
            commands << "[AddItem(\"C:\\Ledgra\\" + QByteArray(item) + ")]\r\n";
    }
    // The last one shows that the service got through all the others.
    return commands << "[DeleteGroup(Ledgra)]\r\n" << "[CreateGroup(Done)]\r\n";
}

} // namespace

class ProgmanKillTest final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void noLauncherIsLooseAfterAKillAtAnyPoint();

private:
    // One subdirectory for each kill point, so that no run starts with the menu or settings of an
    // earlier one.
    QTemporaryDir m_runs;
};

void ProgmanKillTest::initTestCase()
{
    const QString target = QDir::homePath() + QLatin1String("/Ledgra");
    // Stops before anything is written unless the home directory is the one set up for this test.
    QVERIFY2(target.contains(QLatin1String("/progman-kill-home/")), qPrintable(target));
    QVERIFY(QDir().mkpath(target));
    for (const char *name : {"Ledgra.exe", "Readme.txt", "Vendor.txt", "File_id.diz", "License.txt"}) {
        QFile file(target + u'/' + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArrayView(name) == "Ledgra.exe" ? "#!/bin/sh\n" : "text\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
}

void ProgmanKillTest::noLauncherIsLooseAfterAKillAtAnyPoint()
{
    const dde::BusAddress address(QLatin1String(dde::kShellService), QLatin1String(dde::kShellTopic));
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    qsizetype mostLaunchers = 0;
    // The number of changes is not known beforehand, so the loop has no limit: it ends with the
    // first run that the service survives. If it made 30 changes, runs 1 to 30 would be killed and
    // run 31 would be the last.
    for (int killAfter = 1;; ++killAfter) {
        const QString run = m_runs.filePath(QString::number(killAfter));
        const QString data = run + QLatin1String("/data");
        const QString config = run + QLatin1String("/config");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        // Keeps the settings in a file under XDG_CONFIG_HOME, private to this run, where the check
        // can read them with the same environment.
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));

        QProcess service;
        // A copy, so that the preloaded library and its limit reach the service but not the check
        // script started from env later.
        QProcessEnvironment serviceEnv = env;
        serviceEnv.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_AFTER_LIBRARY));
        serviceEnv.insert(QStringLiteral("LEDGRA_TEST_KILL_AFTER"), QString::number(killAfter));
        service.setProcessEnvironment(serviceEnv);
        service.setProcessChannelMode(QProcess::ForwardedChannels);
        // Started here and not by the bus, since the kill point is handed over in the environment
        // of this one process.
        service.start(QStringLiteral(SERVICE_PROGRAM), {});
        QVERIFY(service.waitForStarted());
        // An early end also stops the wait, so that the next check can name the kill point instead
        // of running into the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(address.busName()).value()
                                     || service.state() == QProcess::NotRunning,
                                 30000);
        QVERIFY2(service.state() == QProcess::Running,
                 qPrintable(QStringLiteral("killed at change %1 before it took its name").arg(killAfter)));

        dde::DBusConversation conversation(QDBusConnection::sessionBus());
        conversation.setLink(QLatin1String(dde::kShellService), QLatin1String(dde::kShellTopic));
        QVERIFY(conversation.open());
        for (const QByteArray &command : commands())
            static_cast<void>(conversation.execute(command)); // fails once the service is gone
        conversation.close();
        const progman::MenuStore store(progman::MenuDirectories::under(data, config));
        // Done is created by the last command, so its presence means that all the others have been
        // dealt with; otherwise the service has to be dead.
        QTRY_VERIFY_WITH_TIMEOUT(service.state() == QProcess::NotRunning
                                     || store.groupExists(QStringLiteral("Done")),
                                 30000);
        const bool gotThrough = service.state() == QProcess::Running;
        if (gotThrough) {
            // SIGKILL here too: an orderly end would let ProgramGroups write or remove the folders
            // still waiting, and the check would not see what a sudden end leaves.
            service.kill();
            QVERIFY(service.waitForFinished());
        }
        // The name has to be free before the next run, whose wait for it would otherwise be
        // satisfied by the service that has just died.
        QTRY_VERIFY_WITH_TIMEOUT(!bus->isServiceRegistered(address.busName()).value(), 30000);

        QProcess check;
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), run + QLatin1String("/xdg"));
        check.setProcessEnvironment(env);
        check.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        check.start(QStringLiteral(LEDGRA_SYSTEM_PYTHON),
                    {QStringLiteral(LOOSE_ENTRIES_SCRIPT), run + QLatin1String("/xdg")});
        QVERIFY(check.waitForFinished(60000) && check.exitCode() == 0);
        const QByteArray output = check.readAllStandardOutput();
        const QJsonObject loose = QJsonDocument::fromJson(output).object();
        QVERIFY2(loose.value(QLatin1String("menu")).toArray().isEmpty()
                     && loose.value(QLatin1String("grid")).toArray().isEmpty(),
                 qPrintable(QStringLiteral("killed after change %1: loose %2").arg(killAfter)
                                .arg(QString::fromUtf8(output))));
        // Remembers the fullest menu of all runs; a missing count is read as 0.
        mostLaunchers = std::max<qsizetype>(mostLaunchers, loose.value(QLatin1String("launchers")).toInt());
        if (gotThrough) {
            // It was killed at every point before, launchers in place at some of them.
            QVERIFY2(killAfter > 20, qPrintable(QString::number(killAfter)));
            qInfo("killed at each of the first %d changes", killAfter - 1);
            break;
        }
    }
    // Five items give five launchers, and the second installation must not add to them. A lower
    // number would mean that the runs never had the whole group in place to check.
    QCOMPARE(mostLaunchers, 5);
}

QTEST_GUILESS_MAIN(ProgmanKillTest)
#include "ProgmanKillTest.moc"
