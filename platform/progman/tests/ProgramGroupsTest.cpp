#include "ProgramGroups.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Item
{
    const char *title;
    const char *dosName;  // as the installer names it
    const char *hostName; // as the copy wrote it
};

constexpr Item kItems[] = {
    {"Ledgra", "Ledgra.exe", "Ledgra.exe"},  {"Readme", "Readme.txt", "Readme.txt"},
    {"Vendor", "Vendor.txt", "Vendor.txt"},  {"File_id", "File_Id.diz", "File_id.diz"},
    {"License", "license.txt", "License.txt"},
};

QByteArray zeroTerminated(const QString &command)
{
    QByteArray bytes = command.toUtf8();
    bytes.append('\0');
    return bytes;
}

// A home directory, the user's menu directories under it, and the service's state over them.
class Fixture
{
public:
    Fixture()
        : home(dir.filePath(QStringLiteral("home")))
        , data(dir.filePath(QStringLiteral("data")))
        , config(dir.filePath(QStringLiteral("config")))
    {
        QDir().mkpath(home);
    }

    progman::MenuStore store() const
    {
        return progman::MenuStore(progman::MenuDirectories::under(data, config));
    }
    progman::ProgramGroups service() const
    {
        return progman::ProgramGroups(store(), dosfs::DosFileSystem(home.toStdString()));
    }

    // The five installed files in home/<name>; the program writes a mark beside itself when run.
    QString makeTarget(const QString &name) const
    {
        const QString target = home + u'/' + name;
        QDir().mkpath(target);
        for (const Item &item : kItems) {
            QFile file(target + u'/' + QLatin1String(item.hostName));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArrayView(item.dosName) == "Ledgra.exe"
                           ? "#!/bin/sh\necho ran > \"$0.ran\"\n"
                           : "text\n");
        }
        QFile::setPermissions(target + QLatin1String("/Ledgra.exe"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return target;
    }

    // The commands the installer sends for C:\<name>.
    static QList<QByteArray> installCommands(const QString &name)
    {
        QList<QByteArray> commands{zeroTerminated(QStringLiteral("[CreateGroup(Ledgra)]\r\n"))};
        for (const Item &item : kItems)
            commands.append(zeroTerminated(QStringLiteral("[AddItem(\"C:\\%1\\%2\",%3)]\r\n")
                                               .arg(name, QLatin1String(item.dosName),
                                                    QLatin1String(item.title))));
        return commands;
    }

    // Every file under the menu directories with its content.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        for (const QString &root : {data, config}) {
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                file.open(QIODevice::ReadOnly);
                files.insert(file.fileName(), file.readAll());
            }
        }
        return files;
    }

    // The entries of each submenu of that name, as a real menu reader shows them under a root
    // menu such as a desktop provides: [[{"name": ..., "exec": [argv]}, ...], ...].
    QJsonArray readMenu(const QString &submenu) const
    {
        QDir().mkpath(dir.filePath(QStringLiteral("xdg/menus")));
        const QString rootMenu = dir.filePath(QStringLiteral("xdg/menus/applications.menu"));
        QFile root(rootMenu);
        root.open(QIODevice::WriteOnly);
        root.write("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                   "<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/>"
                   "<DefaultMergeDirs/></Menu>\n");
        root.close();
        QProcess reader;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_DATA_DIRS"), dir.filePath(QStringLiteral("none")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.filePath(QStringLiteral("xdg")));
        reader.setProcessEnvironment(env);
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(QStringLiteral(LEDGRA_SYSTEM_PYTHON),
                     {QStringLiteral(READ_MENU_SCRIPT), rootMenu, submenu});
        if (!reader.waitForFinished() || reader.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    }

    QTemporaryDir dir;
    QString home;
    QString data;
    QString config;
};

} // namespace

class ProgramGroupsTest final : public QObject
{
    Q_OBJECT
private slots:
    void menuReaderShowsTheGroup_data();
    void menuReaderShowsTheGroup();
    void reinstallingReplacesEntries();
    void refusedCommandsChangeNothing_data();
    void refusedCommandsChangeNothing();
    void commandsAfterAFailureAreNotCarriedOut();
    void groupsByNameInAnyCase();
    void markupInAGroupNameIsText();
};

void ProgramGroupsTest::menuReaderShowsTheGroup_data()
{
    QTest::addColumn<QString>("targetName");
    QTest::newRow("plain") << "Ledgra";
    QTest::newRow("blanks, comma, parentheses") << "My Apps, (x86) Ledgra";
    QTest::newRow("percent, dollar, quote, backtick") << "100% $HOME 'q' `id` %f";
    QTest::newRow("other shell syntax") << "a;b&c ~g #h =i [j] {k} ^l !m @n";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Müller Ölwerk");
}

void ProgramGroupsTest::menuReaderShowsTheGroup()
{
    QFETCH(QString, targetName);
    Fixture f;
    const QString target = f.makeTarget(targetName);
    progman::ProgramGroups service = f.service();
    for (const QByteArray &command : Fixture::installCommands(targetName))
        QVERIFY2(service.execute(command), command.constData());

    // Every file passes the validator.
    const QMap<QString, QByteArray> files = f.snapshot();
    QCOMPARE(files.size(), 7); // five entries, a .directory and a .menu
    for (const QString &path : files.keys()) {
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        if (path.endsWith(QLatin1String(".menu")))
            continue; // the validator knows desktop entries only; the menu reader reads this one
        validate.start(QStringLiteral("desktop-file-validate"), {path});
        QVERIFY(validate.waitForFinished());
        const QByteArray output = validate.readAll();
        QVERIFY2(validate.exitCode() == 0 && output.isEmpty(), (path + u'\n' + output).toUtf8());
    }

    const QJsonArray menus = f.readMenu(QStringLiteral("Ledgra"));
    QCOMPARE(menus.size(), 1); // exactly one "Ledgra" submenu

    QMap<QString, QStringList> seen;
    for (const QJsonValue entry : menus.at(0).toArray()) {
        QStringList argv;
        for (const QJsonValue arg : entry.toObject().value(QLatin1String("exec")).toArray())
            argv.append(arg.toString());
        seen.insert(entry.toObject().value(QLatin1String("name")).toString(), argv);
    }
    QMap<QString, QStringList> expected;
    for (const Item &item : kItems) {
        const QString file = target + u'/' + QLatin1String(item.hostName);
        expected.insert(QLatin1String(item.title),
                        item.title == QByteArrayView("Ledgra") ? QStringList{file}
                                                               : QStringList{"xdg-open", file});
    }
    QCOMPARE(seen, expected);

    // The program's entry, run as split, runs the installed program.
    const QStringList program = seen.value(QStringLiteral("Ledgra"));
    QCOMPARE(QProcess::execute(program.first(), program.mid(1)), 0);
    QVERIFY(QFile::exists(target + QLatin1String("/Ledgra.exe.ran")));
}

void ProgramGroupsTest::reinstallingReplacesEntries()
{
    Fixture f;
    f.makeTarget(QStringLiteral("First"));
    const QString second = f.makeTarget(QStringLiteral("Second"));
    progman::ProgramGroups service = f.service();
    for (const QByteArray &command : Fixture::installCommands(QStringLiteral("First")))
        QVERIFY(service.execute(command));
    const QStringList firstFiles = f.snapshot().keys();

    // A new run of the service, as after a new login: the group and its entries are on disk.
    progman::ProgramGroups again = f.service();
    for (const QByteArray &command : Fixture::installCommands(QStringLiteral("Second")))
        QVERIFY(again.execute(command));
    const QMap<QString, QByteArray> files = f.snapshot();
    QCOMPARE(files.keys(), firstFiles);
    const QByteArray menu = files.value(f.store().menuFile(QStringLiteral("Ledgra")));
    QCOMPARE(menu.count("<Filename>"), 5);
    const QByteArray readme = files.value(f.store().itemFile(QStringLiteral("Ledgra"),
                                                             QStringLiteral("Readme")));
    QVERIFY2(readme.contains(QFile::encodeName(second + QLatin1String("/Readme.txt"))), readme);
}

void ProgramGroupsTest::refusedCommandsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("freshService"); // no current group yet

    QTest::newRow("no current group") << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",x)]")
                                      << true;
    QTest::newRow("bad syntax") << QByteArray("[CreateGroup(Other)") << false;
    QTest::newRow("unknown verb") << QByteArray("[Reload(Ledgra)]") << false;
    QTest::newRow("not UTF-8") << QByteArray("[CreateGroup(\xff\xfe)]") << false;
    QTest::newRow("line break in a title")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",\"x\nExec=/bin/false\")]") << false;
    QTest::newRow("control character in a group") << QByteArray("[CreateGroup(\"a\tb\")]") << false;
    QTest::newRow("slash in a group") << QByteArray("[CreateGroup(a/b)]") << false;
    QTest::newRow("blank group") << QByteArray("[CreateGroup(\"  \")]") << false;
    QTest::newRow("missing file") << QByteArray("[AddItem(\"C:\\Ledgra\\Gone.txt\",x)]") << false;
    QTest::newRow("a directory") << QByteArray("[AddItem(\"C:\\Ledgra\",x)]") << false;
    QTest::newRow("unmapped drive") << QByteArray("[AddItem(\"D:\\Ledgra\\Readme.txt\",x)]")
                                    << false;
    QTest::newRow("invalid DOS name") << QByteArray("[AddItem(\"C:\\Ledgra\\a|b.txt\",x)]")
                                      << false;
    QTest::newRow("show unknown group") << QByteArray("[ShowGroup(Other,1)]") << false;
    QTest::newRow("delete unknown group") << QByteArray("[DeleteGroup(Other)]") << false;
}

void ProgramGroupsTest::refusedCommandsChangeNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, freshService);
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    for (const QByteArray &command : Fixture::installCommands(QStringLiteral("Ledgra")))
        QVERIFY(service.execute(command));
    const QMap<QString, QByteArray> before = f.snapshot();

    progman::ProgramGroups fresh = f.service();
    progman::ProgramGroups &target = freshService ? fresh : service;
    const std::optional<QString> currentBefore = target.currentGroup();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^(refused|did not)")));
    QVERIFY(!target.execute(text + '\0'));
    QCOMPARE(f.snapshot(), before);
    QCOMPARE(target.currentGroup(), currentBefore);
}

void ProgramGroupsTest::commandsAfterAFailureAreNotCarriedOut()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Gone.exe")));
    QVERIFY(!service.execute("[CreateGroup(Ledgra)][AddItem(\"C:\\Ledgra\\Gone.exe\",Gone)]"
                             "[AddItem(\"C:\\Ledgra\\Readme.txt\",Readme)]"));
    const progman::MenuStore store = f.store();
    QVERIFY(store.groupExists(QStringLiteral("Ledgra")));
    QVERIFY(!QFile::exists(store.itemFile(QStringLiteral("Ledgra"), QStringLiteral("Readme"))));
    QCOMPARE(f.snapshot().size(), 2);
}

void ProgramGroupsTest::groupsByNameInAnyCase()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    const progman::MenuStore store = f.store();
    progman::ProgramGroups service = f.service();
    QVERIFY(service.execute("[CreateGroup(Ledgra)][CreateGroup(Other)]"));
    QCOMPARE(service.currentGroup(), QStringLiteral("Other"));

    // ShowGroup makes a group current again; a title defaults to the file's name.
    QVERIFY(service.execute("[ShowGroup(LEDGRA,1)][AddItem(\"C:\\LEDGRA\\README.TXT\")]"));
    QVERIFY(QFile::exists(store.itemFile(QStringLiteral("Ledgra"), QStringLiteral("README"))));

    // Deleting the current group leaves none to add to.
    QVERIFY(service.execute("[deletegroup(ledgra)]"));
    QVERIFY(!store.groupExists(QStringLiteral("Ledgra")));
    QVERIFY(store.groupExists(QStringLiteral("Other")));
    QCOMPARE(service.currentGroup(), std::nullopt);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no current group")));
    QVERIFY(!service.execute("[AddItem(\"C:\\Ledgra\\Readme.txt\",Readme)]"));
    QCOMPARE(f.snapshot().size(), 2); // Other's .directory and .menu
}


void ProgramGroupsTest::markupInAGroupNameIsText()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    const QString group = QStringLiteral("Tom & Jerry's <Tools>");
    QVERIFY(service.execute(
        "[CreateGroup(Tom & Jerry's <Tools>)][AddItem(\"C:\\Ledgra\\Readme.txt\")]"));
    const QJsonArray menus = f.readMenu(group);
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.at(0).toArray().size(), 1);
    QCOMPARE(menus.at(0).toArray().at(0).toObject().value(QLatin1String("name")).toString(),
             QStringLiteral("Readme"));
}

QTEST_GUILESS_MAIN(ProgramGroupsTest)
#include "ProgramGroupsTest.moc"
