// GLib's headers come first: they use "signals" as a name, which Qt's headers make a keyword.
#include <gio/gdesktopappinfo.h>

#include "progman/GSettingsAppFolders.h"
#include "progman/ProgramGroups.h"

#include "base/UniqueFd.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using progman::GroupError;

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

// The unique bus name of the one client of most cases.
const QString kClient = QStringLiteral(":1.7");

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
        , settingsHome(dir.filePath(QStringLiteral("settings")))
    {
        QDir().mkpath(home);
    }

    progman::MenuStore store() const
    {
        return progman::MenuStore(progman::MenuDirectories::under(data, config));
    }
    // Programs' own desktop entries and icons are looked for in this fixture's data directory and
    // in the system's.
    progman::LauncherIcons icons() const
    {
        return progman::LauncherIcons({data, QStringLiteral("/usr/share")});
    }
    // The service's working directory is the home directory (C:\), where the installed
    // directories are: a relative command line would name an installed file if it were resolved.
    // GNOME's app folders go to the key file that GSETTINGS_BACKEND=keyfile reads with the
    // configuration directory settingsHome.
    progman::ProgramGroups service() const
    {
        return progman::ProgramGroups(
            store(), dosfs::DosFileSystem(home.toStdString(), home.toStdString()), icons(),
            progman::GSettingsAppFolders::create(settingsHome + QLatin1String("/glib-2.0/settings/keyfile")));
    }

    // What the gsettings tool prints for its arguments, read from this fixture's key file.
    QString gsettings(const QStringList &arguments) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsHome);
        env.insert(QStringLiteral("HOME"), home);
        tool.setProcessEnvironment(env);
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(QStringLiteral("gsettings"), arguments);
        if (!tool.waitForFinished() || tool.exitCode() != 0)
            return QStringLiteral("gsettings failed: ") + arguments.join(u' ');
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    QString folderKey(const QString &id, const QString &key) const
    {
        return gsettings({QStringLiteral("get"),
                          QStringLiteral("org.gnome.desktop.app-folders.folder:/org/gnome/desktop/app-folders/folders/%1/").arg(id),
                          key});
    }
    QString folderChildren() const
    {
        return gsettings({QStringLiteral("get"), QStringLiteral("org.gnome.desktop.app-folders"),
                          QStringLiteral("folder-children")});
    }
    // The keys the key file holds under a settings path.
    QStringList settingsKeys(const QString &path) const
    {
        QStringList keys;
        bool inGroup = false;
        for (const QByteArray &line : settingsText().split('\n')) {
            if (line.startsWith('['))
                inGroup = line == '[' + path.toUtf8() + ']';
            else if (inGroup && line.contains('='))
                keys.append(QString::fromUtf8(line.left(line.indexOf('='))));
        }
        return keys;
    }
    QByteArray settingsText() const
    {
        QFile file(settingsHome + QLatin1String("/glib-2.0/settings/keyfile"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The five installed files in home/<name>; the program writes a mark beside itself when run.
    // From a medium that marks every file executable, the texts are executable too.
    QString makeTarget(const QString &name, bool everyFileExecutable = false) const
    {
        const QString target = home + u'/' + name;
        QDir().mkpath(target);
        for (const Item &item : kItems) {
            const bool program = QByteArrayView(item.dosName) == "Ledgra.exe";
            QFile file(target + u'/' + QLatin1String(item.hostName));
            file.open(QIODevice::WriteOnly);
            file.write(program ? "#!/bin/sh\necho ran > \"$0.ran\"\n" : "text\n");
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner
                                | (program || everyFileExecutable ? QFile::ExeOwner
                                                                  : QFile::Permissions()));
        }
        return target;
    }

    // The installation into C:\<name>, carried out.
    static bool install(progman::ProgramGroups &service, const QString &name)
    {
        for (const QByteArray &command : installCommands(name)) {
            if (!service.execute(kClient, command))
                return false;
        }
        return true;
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
    QString settingsHome;
};

// The order in which the service changes the menu files and the app folder, as one timeline: menu
// files put into place ("+name": linked in new, or renamed over an old one) and removed ("-name")
// in the three menu directories, as inotify saw them, and the folder's writes and removals as the
// service asked for them. Temporary files are left out.
class ChangeLog final
{
public:
    explicit ChangeLog(const progman::MenuDirectories &directories)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const QString &dir : {directories.applications, directories.directories,
                                   directories.mergedMenus}) {
            QDir().mkpath(dir);
            ::inotify_add_watch(m_fd.get(), QFile::encodeName(dir).constData(),
                                IN_CREATE | IN_MOVED_TO | IN_DELETE);
        }
    }
    void note(const QString &change)
    {
        drain();
        m_changes.append(change);
    }
    QStringList changes()
    {
        drain();
        return m_changes;
    }

private:
    // The file events so far, in the order the kernel queued them.
    void drain()
    {
        alignas(inotify_event) char buffer[8192];
        ssize_t got = 0;
        while ((got = ::read(m_fd.get(), buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                const QString name = QFile::decodeName(event->name);
                if (kMenuFile.match(name).hasMatch())
                    m_changes.append((event->mask & IN_DELETE ? u'-' : u'+') + name);
            }
        }
    }

    const QRegularExpression kMenuFile{QStringLiteral("\\.(desktop|menu|directory)$")};
    base::UniqueFd m_fd;
    QStringList m_changes;
};

// App folders that write nothing but note each change in the timeline.
class LoggedAppFolders final : public progman::AppFolders
{
public:
    explicit LoggedAppFolders(ChangeLog &log) : m_log(log) {}
    progman::Outcome write(const QString &id, const QString &, const QStringList &apps,
                           const QStringList &categories) override
    {
        m_log.note(QStringLiteral("folder %1 [%2] {%3}").arg(id, apps.join(u' '), categories.join(u' ')));
        return {};
    }
    progman::Outcome remove(const QString &id) override
    {
        m_log.note(QStringLiteral("folder %1 removed").arg(id));
        return {};
    }

private:
    ChangeLog &m_log;
};

// Where an icon of that name is drawn: the first file of that name, whatever its extension, below
// the Adwaita or hicolor theme of the system or of a data directory of the test.
QString themeFileOf(const QString &icon, const QStringList &dataDirs)
{
    for (const QString &dataDir : dataDirs) {
        for (const char *theme : {"Adwaita", "hicolor"}) {
            QDirIterator it(dataDir + QLatin1String("/icons/") + QLatin1String(theme), QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo file(it.next());
                if (file.completeBaseName() == icon)
                    return file.filePath();
            }
        }
    }
    return {};
}

// A file of the test's own, such as a program's desktop entry or an icon.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The value of a key of a desktop entry written by the service.
QString entryKey(const QString &path, const QByteArray &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no file %1)").arg(path);
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

} // namespace

class ProgramGroupsTest final : public QObject
{
    Q_OBJECT
private slots:
    void menuReaderShowsTheGroup_data();
    void menuReaderShowsTheGroup();
    void glibLoadsAndLaunchesEveryEntry_data();
    void glibLoadsAndLaunchesEveryEntry();
    void reinstallingReplacesEntries();
    void launchersWithoutTheGroupsCategoryStayInTheGroup();
    void refusedCommandsChangeNothing_data();
    void refusedCommandsChangeNothing();
    void commandsAfterAFailureAreNotCarriedOut();
    void anItemAfterAFailedGroupIsRefused_data();
    void anItemAfterAFailedGroupIsRefused();
    void longNamesOfEveryScriptFitTheFileSystem_data();
    void longNamesOfEveryScriptFitTheFileSystem();
    void fileNamesStayTheSame_data();
    void fileNamesStayTheSame();
    void groupsByNameInAnyCase();
    void markupInAGroupNameIsText();
    void fullPathsOnEveryMappedDrive_data();
    void fullPathsOnEveryMappedDrive();
    void unusualButValidCharactersAreKept();
    void conversationsKeepTheirOwnGroups();
    void anEndedConversationIsForgotten();
    void deletingAGroupEndsItForEveryConversation();
    void aFailedWriteKeepsTheOldLauncher();
    void gnomeAppFolderFollowsTheGroup();
    void noLauncherIsWrittenOrLeftOutsideItsGroup();
    void aFolderWaitingForRemovalGoesOnlyWithItsGroup();
    void launcherIconsAreTheFilesOwn_data();
    void launcherIconsAreTheFilesOwn();
    void aThemesSpecificIconComesBeforeTheGenericOne_data();
    void aThemesSpecificIconComesBeforeTheGenericOne();
    void aProgramsOwnEntryIsTheOneThatRunsIt_data();
    void aProgramsOwnEntryIsTheOneThatRunsIt();
    void aListWithACommandThatDidNotParseRunsNone_data();
    void aListWithACommandThatDidNotParseRunsNone();
    void anEmptyTitleIsTheFilesNameAndABlankOneIsRefused_data();
    void anEmptyTitleIsTheFilesNameAndABlankOneIsRefused();
    void groupsWhoseNamesBeginAlikeKeepTheirOwnItems();
    void aGroupMissingItsDirectoryFileIsDeletedWhole();
};

void ProgramGroupsTest::menuReaderShowsTheGroup_data()
{
    QTest::addColumn<QString>("targetName");
    QTest::addColumn<bool>("everyFileExecutable");
    // The program runs through the shell, its path an argument: no reader can look that path up
    // as the Exec line's first word.
    QTest::addColumn<bool>("throughShell");
    QTest::newRow("plain") << "Ledgra" << false << false;
    QTest::newRow("plain, non-ASCII, comma, brackets") << QString::fromUtf8("Ölwerk,[x86]+{k}^l!m@n") << false << false;
    QTest::newRow("blanks, comma, parentheses") << "My Apps, (x86) Ledgra" << false << true;
    QTest::newRow("percent alone") << "Led%fgra" << false << true;
    QTest::newRow("percent, dollar, quote, backtick") << "100% $HOME 'q' `id` %f %%u" << false << true;
    QTest::newRow("equals sign alone") << "a=b" << false << true;
    QTest::newRow("dollar alone") << "$HOME" << false << true;
    QTest::newRow("other shell syntax") << "a;b&c ~g #h =i [j] {k} ^l !m @n" << false << true;
    QTest::newRow("non-ASCII") << QString::fromUtf8("Müller Ölwerk") << false << true;
    // Texts are opened, not run, whatever their mode says.
    QTest::newRow("every file executable") << "Ledgra" << true << false;
}

void ProgramGroupsTest::menuReaderShowsTheGroup()
{
    QFETCH(QString, targetName);
    QFETCH(bool, everyFileExecutable);
    QFETCH(bool, throughShell);
    Fixture f;
    const QString target = f.makeTarget(targetName, everyFileExecutable);
    progman::ProgramGroups service = f.service();
    for (const QByteArray &command : Fixture::installCommands(targetName))
        QVERIFY2(service.execute(kClient, command), command.constData());

    // Every file passes the validator.
    const QMap<QString, QByteArray> files = f.snapshot();
    QCOMPARE(files.size(), 7); // five entries, a .directory and a .menu
    for (const QString &path : files.keys()) {
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        if (path.endsWith(QLatin1String(".menu")))
            continue; // the validator knows desktop entries only; the menu reader reads this one
        // Hints left out: the items' category is deliberately no registered one, which the
        // validator hints at.
        validate.start(QStringLiteral("desktop-file-validate"), {QStringLiteral("--no-hints"), path});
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
        const QStringList shell{"sh", "-c", "exec \"$@\"", "sh"};
        expected.insert(QLatin1String(item.title),
                        item.title == QByteArrayView("Ledgra")
                            ? (throughShell ? shell : QStringList()) + QStringList{file}
                            : QStringList{"xdg-open", file});
    }
    QCOMPARE(seen, expected);

    // The program's entry, run as split, runs the installed program.
    const QStringList program = seen.value(QStringLiteral("Ledgra"));
    QCOMPARE(QProcess::execute(program.first(), program.mid(1)), 0);
    QVERIFY(QFile::exists(target + QLatin1String("/Ledgra.exe.ran")));
}

void ProgramGroupsTest::glibLoadsAndLaunchesEveryEntry_data()
{
    menuReaderShowsTheGroup_data();
}

// GLib loads each entry as GNOME Shell and gio do (an entry whose program it cannot find is none)
// and launches it: the program starts itself, with no arguments, and each text goes to xdg-open
// (here a stand-in found on PATH).
void ProgramGroupsTest::glibLoadsAndLaunchesEveryEntry()
{
    QFETCH(QString, targetName);
    QFETCH(bool, everyFileExecutable);
    Fixture f;
    const QString target = f.makeTarget(targetName, everyFileExecutable);
    // Both write what they were started with, whole, to the file the environment names when
    // they start.
    const QByteArray recorder = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$LEDGRA_TEST_RECORD.part\" && "
                                "mv \"$LEDGRA_TEST_RECORD.part\" \"$LEDGRA_TEST_RECORD\"\n";
    const QString bin = f.dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    for (const QString &path : {target + QLatin1String("/Ledgra.exe"), bin + QLatin1String("/xdg-open")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(recorder);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        qunsetenv("LEDGRA_TEST_RECORD");
    });
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);

    progman::ProgramGroups service = f.service();
    for (const QByteArray &command : Fixture::installCommands(targetName))
        QVERIFY2(service.execute(kClient, command), command.constData());
    const QStringList ids = f.store().desktopIds(QStringLiteral("Ledgra"));
    QCOMPARE(ids.size(), 5);
    QMap<QString, QString> records; // by the entry's name
    for (const QString &id : ids) {
        const QString entry = f.data + QLatin1String("/applications/") + id;
        GDesktopAppInfo *info = g_desktop_app_info_new_from_filename(QFile::encodeName(entry).constData());
        QFile text(entry);
        text.open(QIODevice::ReadOnly);
        QVERIFY2(info, qPrintable(entry + QLatin1String(" does not load:\n") + text.readAll()));
        const QString name = QString::fromUtf8(g_app_info_get_name(G_APP_INFO(info)));
        records.insert(name, f.dir.filePath(id + QLatin1String(".launched")));
        qputenv("LEDGRA_TEST_RECORD", QFile::encodeName(records.value(name)));
        GError *error = nullptr;
        const bool started = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
        g_object_unref(info);
        const QString why = error ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        QVERIFY2(started, qPrintable(why));
    }
    QMap<QString, QStringList> launched;
    for (auto record = records.cbegin(); record != records.cend(); ++record) {
        QTRY_VERIFY2(QFile::exists(record.value()), qPrintable(record.key() + QLatin1String(" did not start")));
        QFile lines(record.value());
        QVERIFY(lines.open(QIODevice::ReadOnly));
        launched.insert(record.key(), QString::fromUtf8(lines.readAll()).split(u'\n', Qt::SkipEmptyParts));
    }
    QMap<QString, QStringList> expected;
    for (const Item &item : kItems) {
        const QString file = target + u'/' + QLatin1String(item.hostName);
        expected.insert(QLatin1String(item.title), item.title == QByteArrayView("Ledgra")
                                                       ? QStringList{file}
                                                       : QStringList{bin + QLatin1String("/xdg-open"), file});
    }
    QCOMPARE(launched, expected);
}

void ProgramGroupsTest::reinstallingReplacesEntries()
{
    Fixture f;
    f.makeTarget(QStringLiteral("First"));
    const QString second = f.makeTarget(QStringLiteral("Second"));
    progman::ProgramGroups service = f.service();
    for (const QByteArray &command : Fixture::installCommands(QStringLiteral("First")))
        QVERIFY(service.execute(kClient, command));
    const QStringList firstFiles = f.snapshot().keys();

    // A new run of the service, as after a new login: the group and its entries are on disk.
    progman::ProgramGroups again = f.service();
    for (const QByteArray &command : Fixture::installCommands(QStringLiteral("Second")))
        QVERIFY(again.execute(kClient, command));
    const QMap<QString, QByteArray> files = f.snapshot();
    QCOMPARE(files.keys(), firstFiles);
    const QJsonArray menus = f.readMenu(QStringLiteral("Ledgra"));
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.at(0).toArray().size(), 5);
    const QByteArray readme = files.value(f.store().itemFile(QStringLiteral("Ledgra"),
                                                             QStringLiteral("Readme")));
    QVERIFY2(readme.contains(QFile::encodeName(second + QLatin1String("/Readme.txt"))), readme);
}

// Launchers as an earlier version wrote them, before they carried their group's category: the
// group made again still holds them, and the launchers written after them.
void ProgramGroupsTest::launchersWithoutTheGroupsCategoryStayInTheGroup()
{
    Fixture f;
    const QString target = f.makeTarget(QStringLiteral("Ledgra"));
    QVERIFY(QDir().mkpath(f.data + QLatin1String("/applications")));
    QFile old(f.data + QLatin1String("/applications/ledgra-progman-ledgra-vendor.desktop"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("[Desktop Entry]\nType=Application\nName=Vendor\nExec=\"xdg-open\" \""
              + QFile::encodeName(target) + "/Vendor.txt\"\nCategories=X-Ledgra-Progman;\n");
    old.close();
    progman::ProgramGroups service = f.service();
    QVERIFY(service.execute(kClient, "[CreateGroup(Ledgra)][AddItem(\"C:\\Ledgra\\Readme.txt\",Readme)]"));
    const QJsonArray menus = f.readMenu(QStringLiteral("Ledgra"));
    QCOMPARE(menus.size(), 1);
    QStringList names;
    for (const QJsonValue entry : menus.at(0).toArray())
        names.append(entry.toObject().value(QLatin1String("name")).toString());
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("Readme"), QStringLiteral("Vendor")}));
}

void ProgramGroupsTest::refusedCommandsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("freshService"); // no current group yet
    QTest::addColumn<GroupError>("code");

    QTest::newRow("no current group") << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",x)]")
                                      << true << GroupError::NoCurrentGroup;
    QTest::newRow("bad syntax") << QByteArray("[CreateGroup(Other)") << false << GroupError::BadSyntax;
    QTest::newRow("unknown verb") << QByteArray("[Reload(Ledgra)]") << false << GroupError::UnknownVerb;
    QTest::newRow("not UTF-8") << QByteArray("[CreateGroup(\xff\xfe)]") << false << GroupError::NotUtf8;
    QTest::newRow("line break in a title")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",\"x\nExec=/bin/false\")]") << false
        << GroupError::UnusableName;
    QTest::newRow("control character in a group") << QByteArray("[CreateGroup(\"a\tb\")]") << false
        << GroupError::UnusableName;
    QTest::newRow("slash in a group") << QByteArray("[CreateGroup(a/b)]") << false
        << GroupError::UnusableName;
    QTest::newRow("blank group") << QByteArray("[CreateGroup(\"  \")]") << false << GroupError::UnusableName;
    QTest::newRow("missing file") << QByteArray("[AddItem(\"C:\\Ledgra\\Gone.txt\",x)]") << false
        << GroupError::NoSuchFile;
    QTest::newRow("a directory") << QByteArray("[AddItem(\"C:\\Ledgra\",x)]") << false
        << GroupError::NoSuchFile;
    QTest::newRow("unmapped drive") << QByteArray("[AddItem(\"D:\\Ledgra\\Readme.txt\",x)]")
                                    << false << GroupError::NoSuchFile;
    QTest::newRow("invalid DOS name") << QByteArray("[AddItem(\"C:\\Ledgra\\a|b.txt\",x)]")
                                      << false << GroupError::NotAFullPath;
    QTest::newRow("show unknown group") << QByteArray("[ShowGroup(Other,1)]") << false
        << GroupError::NoSuchGroup;
    QTest::newRow("delete unknown group") << QByteArray("[DeleteGroup(Other)]") << false
        << GroupError::NoSuchGroup;

    // Command lines that are not full DOS paths, each naming an installed file from C:\.
    QTest::newRow("relative") << QByteArray("[AddItem(\"Ledgra\\Readme.txt\",x)]") << false
        << GroupError::NotAFullPath;
    // ".." stops at the root of C:, so this names C:\Ledgra\Readme.txt when resolved.
    QTest::newRow("relative, dot dot at the root")
        << QByteArray("[AddItem(\"..\\Ledgra\\Readme.txt\",x)]") << false << GroupError::NotAFullPath;
    QTest::newRow("rooted, no drive") << QByteArray("[AddItem(\"\\Ledgra\\Readme.txt\",x)]")
                                      << false << GroupError::NotAFullPath;
    QTest::newRow("drive, not rooted") << QByteArray("[AddItem(\"C:Ledgra\\Readme.txt\",x)]")
                                       << false << GroupError::NotAFullPath;

    // Characters that would make the menu file invalid XML or that no desktop entry may hold.
    QTest::newRow("group U+FFFE") << QByteArray("[CreateGroup(a\xef\xbf\xbe)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("group U+FFFF") << QByteArray("[CreateGroup(\"\xef\xbf\xbf\")]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("group U+FDD0") << QByteArray("[CreateGroup(\xef\xb7\x90)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("group U+FDEF") << QByteArray("[CreateGroup(x\xef\xb7\xafy)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("group U+1FFFE") << QByteArray("[CreateGroup(\xf0\x9f\xbf\xbe)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("group U+10FFFF") << QByteArray("[CreateGroup(\xf4\x8f\xbf\xbf)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("group U+0001") << QByteArray("[CreateGroup(a\x01)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("group escape") << QByteArray("[CreateGroup(\"\x1b[31m\")]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("group U+0085") << QByteArray("[CreateGroup(\"a\xc2\x85" "b\")]") << false
        << GroupError::UnusableName;
    QTest::newRow("show group U+FFFE") << QByteArray("[ShowGroup(Ledgra\xef\xbf\xbe,1)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("title U+FFFE")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",Read\xef\xbf\xbeme)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("title U+FDD5")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",\xef\xb7\x95)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("title U+0008")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",\"a\x08\")]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("icon argument U+FFFF")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",Readme,\xef\xbf\xbf)]") << false
        << GroupError::UnusableCharacter;
    // Bidirectional controls reorder what a menu shows: "Readme<U+202E>txt.exe" reads as one thing
    // and is another.
    QTest::newRow("group U+202E") << QByteArray("[CreateGroup(Ledgra\xe2\x80\xae)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("group U+202A") << QByteArray("[CreateGroup(\xe2\x80\xaaLedgra)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("title U+202E")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",Readme\xe2\x80\xaetxt.exe)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("title U+2066")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",\xe2\x81\xa6Readme)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("title U+2069")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",Readme\xe2\x81\xa9)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("title U+200E")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",Read\xe2\x80\x8eme)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("title U+200F")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",Read\xe2\x80\x8fme)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("title U+061C")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",Read\xd8\x9cme)]") << false
        << GroupError::UnusableCharacter;
    // The whole text is refused: the good command before the bad one is not carried out.
    QTest::newRow("second command U+FFFE")
        << QByteArray("[CreateGroup(Fine)][CreateGroup(a\xef\xbf\xbe)]") << false
        << GroupError::UnusableCharacter;
    QTest::newRow("item before a bad group")
        << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",Again)][CreateGroup(\xef\xbf\xbf)]")
        << false << GroupError::UnusableCharacter;
}

void ProgramGroupsTest::refusedCommandsChangeNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, freshService);
    QFETCH(GroupError, code);
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    QVERIFY(Fixture::install(service, QStringLiteral("Ledgra")));
    const QMap<QString, QByteArray> before = f.snapshot();
    const QByteArray settingsBefore = f.settingsText();

    progman::ProgramGroups fresh = f.service();
    progman::ProgramGroups &target = freshService ? fresh : service;
    const std::optional<QString> currentBefore = target.currentGroup(kClient);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^(refused|did not)")));
    const progman::Outcome done = target.execute(kClient, text + '\0');
    QVERIFY(!done);
    QCOMPARE(done.failure().code, code);
    QCOMPARE(f.snapshot(), before);
    QCOMPARE(f.settingsText(), settingsBefore);
    // A text that asked for a group, refused, leaves none to add to.
    const bool askedForAGroup = text.contains("CreateGroup") || text.contains("ShowGroup");
    QCOMPARE(target.currentGroup(kClient), askedForAGroup ? std::nullopt : currentBefore);
}

void ProgramGroupsTest::commandsAfterAFailureAreNotCarriedOut()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Gone.exe")));
    QVERIFY(!service.execute(kClient, "[CreateGroup(Ledgra)][AddItem(\"C:\\Ledgra\\Gone.exe\",Gone)]"
                             "[AddItem(\"C:\\Ledgra\\Readme.txt\",Readme)]"));
    const progman::MenuStore store = f.store();
    QVERIFY(store.groupExists(QStringLiteral("Ledgra")));
    QVERIFY(!QFile::exists(store.itemFile(QStringLiteral("Ledgra"), QStringLiteral("Readme"))));
    QCOMPARE(f.snapshot().size(), 2);
}

void ProgramGroupsTest::anItemAfterAFailedGroupIsRefused_data()
{
    QTest::addColumn<QByteArray>("failing");
    // Carried out, and failed.
    QTest::newRow("CreateGroup, slash") << QByteArray("[CreateGroup(a/b)]");
    QTest::newRow("CreateGroup, blank") << QByteArray("[CreateGroup(\"  \")]");
    QTest::newRow("ShowGroup, no such group") << QByteArray("[ShowGroup(Other,1)]");
    QTest::newRow("CreateGroup after a ShowGroup") << QByteArray("[ShowGroup(Ledgra,1)][CreateGroup(a/b)]");
    // Refused whole.
    QTest::newRow("CreateGroup, U+FFFE") << QByteArray("[CreateGroup(Other\xef\xbf\xbe)]");
    QTest::newRow("CreateGroup, not UTF-8") << QByteArray("[ creategroup (\xff)]");
    QTest::newRow("CreateGroup, unterminated quote") << QByteArray("[CreateGroup(\"Other)]");
    QTest::newRow("ShowGroup, after a good command, bad syntax")
        << QByteArray("[ShowGroup(Ledgra,1)][SHOWGROUP(Other,1)");
}

// The client asked for another group and did not get it: its next item goes nowhere rather than
// into the group it was leaving.
void ProgramGroupsTest::anItemAfterAFailedGroupIsRefused()
{
    QFETCH(QByteArray, failing);
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    QVERIFY(Fixture::install(service, QStringLiteral("Ledgra")));
    const QMap<QString, QByteArray> before = f.snapshot();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^(refused|did not)")));
    QVERIFY(!service.execute(kClient, failing + '\0'));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no current group")));
    QVERIFY(!service.execute(kClient, "[AddItem(\"C:\\Ledgra\\Vendor.txt\",Late)]"));
    QCOMPARE(f.snapshot(), before);
    // Another client's group stays its own.
    QVERIFY(service.execute(QStringLiteral(":1.8"), "[ShowGroup(Ledgra,1)][AddItem(\"C:\\Ledgra\\Vendor.txt\",Other)]"));
}

void ProgramGroupsTest::longNamesOfEveryScriptFitTheFileSystem_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("title");
    const QString cjk = QString::fromUtf8("程序组的名称可以很长但是文件系统只能容纳有限的字节数");
    QTest::newRow("26 CJK characters") << cjk << cjk;
    QTest::newRow("200 ASCII letters") << QString(200, u'g') << QString(200, u't');
    QTest::newRow("300 characters") << QStringLiteral("Ledgra ").repeated(43).left(300) << QStringLiteral("Readme");
    QTest::newRow("CJK title, short group") << QStringLiteral("Ledgra") << cjk.repeated(10);
    QTest::newRow("astral characters") << QString::fromUcs4(U"\U0001F3B5").repeated(100)
                                       << QString::fromUcs4(U"\U00020000").repeated(100);
    QTest::newRow("Cyrillic, in two cases")
        << QString::fromUtf8("Программа для печати нотных листов и её тексты") << QString::fromUtf8("ПРОЧТИ МЕНЯ ").repeated(8).trimmed();
}

// A name of any script and length is taken and shown as it stands, its files' names within what
// every file system of a home holds; in another letter case it is the same group and title, and
// names that differ only after the part kept in a file name are other groups.
void ProgramGroupsTest::longNamesOfEveryScriptFitTheFileSystem()
{
    QFETCH(QString, group);
    QFETCH(QString, title);
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    const auto add = [&](const QString &g, const QString &t) {
        return service.execute(kClient, zeroTerminated(QStringLiteral("[CreateGroup(\"%1\")]"
                                                                      "[AddItem(\"C:\\Ledgra\\Readme.txt\",\"%2\")]")
                                                           .arg(g, t)));
    };
    QVERIFY(add(group, title));
    const QJsonArray menus = f.readMenu(group);
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.at(0).toArray().size(), 1);
    QCOMPARE(menus.at(0).toArray().at(0).toObject().value(QLatin1String("name")).toString(), title);
    QCOMPARE(f.snapshot().size(), 3);

    QVERIFY(add(group.toUpper(), title.toLower()));
    QCOMPARE(f.snapshot().size(), 3);
    QVERIFY(add(group + u'x', title));
    QVERIFY(add(group.left(group.size() - 1) + u'x', title));
    QCOMPARE(f.snapshot().size(), 9);
    for (const QString &path : f.snapshot().keys())
        QVERIFY2(QFile::encodeName(QFileInfo(path).fileName()).size() <= 143, qPrintable(path));
}

void ProgramGroupsTest::fileNamesStayTheSame_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("id");
    QTest::newRow("short") << "Ledgra" << "ledgra-progman-ledgra";
    QTest::newRow("blank and other case") << "My Apps" << "ledgra-progman-my_20apps";
    QTest::newRow("longest kept whole") << QString(56, u'a') << "ledgra-progman-" + QString(56, u'a');
    QTest::newRow("shortest shortened") << QString(57, u'a')
                                        << "ledgra-progman-" + QString(26, u'a') + "_f13b2d724659eb3bf47f2dd6af1accc8";
    QTest::newRow("escape not cut") << QString::fromUtf8("程序组的名称可以很长但是文件系统只能容纳有限的字节数")
                                    << "ledgra-progman-_e7_a8_8b_e5_ba_8f_e7_bb_a6db5cd1a3c61cf90f59fec6b53a9ae6";
}

// Group names map to the same file names from one version to the next, or a group would be
// written a second time beside the first.
void ProgramGroupsTest::fileNamesStayTheSame()
{
    QFETCH(QString, group);
    QFETCH(QString, id);
    Fixture f;
    QCOMPARE(f.store().groupId(group), id);
    QCOMPARE(f.store().groupId(group.toUpper()), id);
}

void ProgramGroupsTest::groupsByNameInAnyCase()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    const progman::MenuStore store = f.store();
    progman::ProgramGroups service = f.service();
    QVERIFY(service.execute(kClient, "[CreateGroup(Ledgra)][CreateGroup(Other)]"));
    QCOMPARE(service.currentGroup(kClient), QStringLiteral("Other"));

    // ShowGroup makes a group current again; a title defaults to the file's name.
    QVERIFY(service.execute(kClient, "[ShowGroup(LEDGRA,1)][AddItem(\"C:\\LEDGRA\\README.TXT\")]"));
    QVERIFY(QFile::exists(store.itemFile(QStringLiteral("Ledgra"), QStringLiteral("README"))));

    // Deleting the current group leaves none to add to.
    QVERIFY(service.execute(kClient, "[deletegroup(ledgra)]"));
    QVERIFY(!store.groupExists(QStringLiteral("Ledgra")));
    QVERIFY(store.groupExists(QStringLiteral("Other")));
    QCOMPARE(service.currentGroup(kClient), std::nullopt);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no current group")));
    QVERIFY(!service.execute(kClient, "[AddItem(\"C:\\Ledgra\\Readme.txt\",Readme)]"));
    QCOMPARE(f.snapshot().size(), 2); // Other's .directory and .menu
}


void ProgramGroupsTest::markupInAGroupNameIsText()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    const QString group = QStringLiteral("Tom & Jerry's <Tools>");
    QVERIFY(service.execute(
        kClient, "[CreateGroup(Tom & Jerry's <Tools>)][AddItem(\"C:\\Ledgra\\Readme.txt\")]"));
    const QJsonArray menus = f.readMenu(group);
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.at(0).toArray().size(), 1);
    QCOMPARE(menus.at(0).toArray().at(0).toObject().value(QLatin1String("name")).toString(),
             QStringLiteral("Readme"));
}

void ProgramGroupsTest::fullPathsOnEveryMappedDrive_data()
{
    QTest::addColumn<QString>("commandLine"); // %1: the home directory's host path, '/' as '\'
    QTest::newRow("C:") << "C:\\Ledgra\\Readme.txt";
    QTest::newRow("C: in another case, forward slashes") << "c:/ledgra/README.TXT";
    QTest::newRow("C: with dot dot") << "C:\\Other\\..\\Ledgra\\Readme.txt";
    QTest::newRow("Z:") << "Z:%1\\Ledgra\\Readme.txt";
}

void ProgramGroupsTest::fullPathsOnEveryMappedDrive()
{
    QFETCH(QString, commandLine);
    Fixture f;
    const QString target = f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    QString hostHome = f.home;
    commandLine.replace(QLatin1String("%1"), hostHome.replace(u'/', u'\\'));
    QVERIFY(service.execute(kClient, zeroTerminated(QStringLiteral("[CreateGroup(Ledgra)][AddItem(\"%1\",Readme)]")
                                                        .arg(commandLine))));
    QFile item(f.store().itemFile(QStringLiteral("Ledgra"), QStringLiteral("Readme")));
    QVERIFY(item.open(QIODevice::ReadOnly));
    const QByteArray entry = item.readAll();
    QVERIFY2(entry.contains("Exec=\"xdg-open\" \"" + QFile::encodeName(target) + "/Readme.txt\"\n"),
             entry);
}

// Characters next to the refused ones, astral ones, right-to-left letters and XML's own markup
// reach the menu reader.
void ProgramGroupsTest::unusualButValidCharactersAreKept()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    const QString group = QString::fromUtf8("G\uFDCF\uFDF0\uFFFD\U0001F3B5\U0010FFFD<&>");
    // Right-to-left letters need no controls; the neighbours of the bidirectional controls stay.
    const QString title = QString::fromUtf8("T\uFFFD\U0001FFFD\uE000\uD7FF \u05E9\u05DC\u05D5\u05DD"
                                            "\u061B\u200D\u2010\u202F\u2065\u206A");
    QVERIFY(service.execute(kClient, zeroTerminated(QStringLiteral("[CreateGroup(\"%1\")]"
                                                                   "[AddItem(\"C:\\Ledgra\\Readme.txt\",\"%2\")]")
                                                        .arg(group, title))));
    const QJsonArray menus = f.readMenu(group);
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.at(0).toArray().size(), 1);
    QCOMPARE(menus.at(0).toArray().at(0).toObject().value(QLatin1String("name")).toString(), title);
}

// Two clients alternating: each one's items go into the group it created.
void ProgramGroupsTest::conversationsKeepTheirOwnGroups()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    const QString a = QStringLiteral(":1.20");
    const QString b = QStringLiteral(":1.21");
    QVERIFY(service.execute(a, "[CreateGroup(GroupA)]"));
    QVERIFY(service.execute(b, "[CreateGroup(GroupB)]"));
    for (const char *title : {"One", "Two", "Three"}) {
        QVERIFY(service.execute(a, QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",A") + title + ")]"));
        QVERIFY(service.execute(b, QByteArray("[AddItem(\"C:\\Ledgra\\Vendor.txt\",B") + title + ")]"));
    }
    QCOMPARE(service.currentGroup(a), QStringLiteral("GroupA"));
    QCOMPARE(service.currentGroup(b), QStringLiteral("GroupB"));
    const progman::MenuStore store = f.store();
    for (const QString &group : {QStringLiteral("GroupA"), QStringLiteral("GroupB")}) {
        const QJsonArray menus = f.readMenu(group);
        QCOMPARE(menus.size(), 1);
        QStringList names;
        for (const QJsonValue entry : menus.at(0).toArray())
            names.append(entry.toObject().value(QLatin1String("name")).toString());
        names.sort();
        const QString prefix = group.right(1);
        QCOMPARE(names, QStringList({prefix + "One", prefix + "Three", prefix + "Two"}));
    }
    // A client that has said nothing has no group, whatever the others did.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no current group")));
    QVERIFY(!service.execute(QStringLiteral(":1.22"), "[AddItem(\"C:\\Ledgra\\Readme.txt\",C)]"));
}

void ProgramGroupsTest::anEndedConversationIsForgotten()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    const QString a = QStringLiteral(":1.30");
    const QString b = QStringLiteral(":1.31");
    QVERIFY(service.execute(a, "[CreateGroup(GroupA)]"));
    QVERIFY(service.execute(b, "[CreateGroup(GroupB)]"));
    QCOMPARE(service.conversationCount(), 2);
    service.endConversation(a);
    QCOMPARE(service.conversationCount(), 1);
    QCOMPARE(service.currentGroup(a), std::nullopt);
    QCOMPARE(service.currentGroup(b), QStringLiteral("GroupB"));
    service.endConversation(QStringLiteral(":1.99")); // never seen: nothing happens
    QCOMPARE(service.conversationCount(), 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no current group")));
    QVERIFY(!service.execute(a, "[AddItem(\"C:\\Ledgra\\Readme.txt\",Late)]"));
    QVERIFY(service.execute(b, "[AddItem(\"C:\\Ledgra\\Readme.txt\",OnTime)]"));
}

void ProgramGroupsTest::deletingAGroupEndsItForEveryConversation()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    const QString a = QStringLiteral(":1.40");
    const QString b = QStringLiteral(":1.41");
    QVERIFY(service.execute(a, "[CreateGroup(Shared)]"));
    QVERIFY(service.execute(b, "[ShowGroup(SHARED,1)]"));
    QVERIFY(service.execute(a, "[CreateGroup(Other)][DeleteGroup(shared)]"));
    QCOMPARE(service.currentGroup(a), QStringLiteral("Other"));
    QCOMPARE(service.currentGroup(b), std::nullopt);
}

// A launcher is replaced whole or not at all: a write that fails half-way (the file size limit
// stands in for a full disk) leaves the old launcher as it was and no temporary file.
void ProgramGroupsTest::aFailedWriteKeepsTheOldLauncher()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    f.makeTarget(QStringLiteral("Ledgra in a folder of a longer name"));
    progman::ProgramGroups service = f.service();
    QVERIFY(service.execute(kClient, "[CreateGroup(Ledgra)][AddItem(\"C:\\Ledgra\\Readme.txt\",Readme)]"));
    const QString path = f.store().itemFile(QStringLiteral("Ledgra"), QStringLiteral("Readme"));
    QFile launcher(path);
    QVERIFY(launcher.open(QIODevice::ReadOnly));
    const QByteArray before = launcher.readAll();
    launcher.close();

    // Room for the launcher as it was, not for one naming the longer folder.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = static_cast<rlim_t>(before.size() + 8);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot write .*\\.desktop")));
    const progman::Outcome done = service.execute(
        kClient, "[AddItem(\"C:\\Ledgra in a folder of a longer name\\Readme.txt\",Readme)]");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!done);
    QCOMPARE(done.failure().code, GroupError::WriteFailed);
    QVERIFY(launcher.open(QIODevice::ReadOnly));
    QCOMPARE(launcher.readAll(), before);
    const QStringList left = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{QFileInfo(path).fileName()});
}

// GNOME's application grid shows the group as one app folder, read back as GNOME Shell reads it
// (here with the gsettings tool from the key file): made by an installation, the same after a
// second one, gone after DeleteGroup. Folders of the user's own stay as they were, one of them
// even named like the group.
void ProgramGroupsTest::gnomeAppFolderFollowsTheGroup()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    const QString ownPath = QStringLiteral("org.gnome.desktop.app-folders.folder:/org/gnome/desktop/app-folders/folders/Mine/");
    f.gsettings({QStringLiteral("set"), QStringLiteral("org.gnome.desktop.app-folders"),
                 QStringLiteral("folder-children"), QStringLiteral("['Utilities', 'Mine']")});
    f.gsettings({QStringLiteral("set"), ownPath, QStringLiteral("name"), QStringLiteral("Ledgra")});
    f.gsettings({QStringLiteral("set"), ownPath, QStringLiteral("apps"), QStringLiteral("['firefox-esr.desktop']")});
    const auto ownFolderKept = [&] {
        QCOMPARE(f.folderKey(QStringLiteral("Mine"), QStringLiteral("name")), QStringLiteral("'Ledgra'"));
        QCOMPARE(f.folderKey(QStringLiteral("Mine"), QStringLiteral("apps")), QStringLiteral("['firefox-esr.desktop']"));
    };
    const QString ours = QStringLiteral("ledgra-progman-ledgra");
    const auto installedFolder = [&] {
        QCOMPARE(f.folderChildren(), QStringLiteral("['Utilities', 'Mine', '%1']").arg(ours));
        QCOMPARE(f.folderKey(ours, QStringLiteral("name")), QStringLiteral("'Ledgra'"));
        // Exactly the entries written.
        QStringList written = QDir(f.data + QLatin1String("/applications")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(written.size(), 5);
        for (QString &id : written)
            id = u'\'' + id + u'\'';
        QCOMPARE(f.folderKey(ours, QStringLiteral("apps")), u'[' + written.join(QLatin1String(", ")) + u']');
        // And every entry of the group's category, the moment it is written.
        QCOMPARE(f.folderKey(ours, QStringLiteral("categories")), QStringLiteral("['X-%1']").arg(ours));
        ownFolderKept();
    };

    {
        progman::ProgramGroups service = f.service();
        for (const QByteArray &command : Fixture::installCommands(QStringLiteral("Ledgra")))
            QVERIFY(service.execute(kClient, command));
    }
    installedFolder();
    if (QTest::currentTestFailed())
        return;
    {
        progman::ProgramGroups again = f.service();
        for (const QByteArray &command : Fixture::installCommands(QStringLiteral("Ledgra")))
            QVERIFY(again.execute(kClient, command));
    }
    installedFolder();
    if (QTest::currentTestFailed())
        return;
    {
        progman::ProgramGroups service = f.service();
        QVERIFY(service.execute(kClient, "[DeleteGroup(Ledgra)]"));
    }
    QCOMPARE(f.folderChildren(), QStringLiteral("['Utilities', 'Mine']"));
    ownFolderKept();
    // Nothing of it is left in the settings (the key file may keep an empty group).
    QCOMPARE(f.settingsKeys(QStringLiteral("org/gnome/desktop/app-folders/folders/") + ours), QStringList{});
}

// The submenu's menu file and the app folder are in place, taking in the group's category, before
// the first launcher is; each launcher carries that category, and the folder lists the launchers
// once they are all in place, written once for the burst; the launchers are removed before the
// menu and the folder: a desktop that reads the menu or the folder while the service works sees a
// launcher in its group or not at all, never loose among all applications. The folder goes a
// while after its launchers, once GNOME Shell has read the applications again.
void ProgramGroupsTest::noLauncherIsWrittenOrLeftOutsideItsGroup()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    ChangeLog log(progman::MenuDirectories::under(f.data, f.config));
    const std::chrono::milliseconds folderDelay(300);
    progman::ProgramGroups service(f.store(),
                                   dosfs::DosFileSystem(f.home.toStdString(), f.home.toStdString()),
                                   f.icons(), std::make_unique<LoggedAppFolders>(log), folderDelay);
    const QString group = QStringLiteral("ledgra-progman-ledgra");
    const QString menu = u'+' + group + QLatin1String(".menu");

    const QString category = QLatin1String("X-") + group;
    QStringList expected{u'+' + group + QLatin1String(".directory"), menu,
                         QStringLiteral("folder %1 [] {%2}").arg(group, category)};
    QStringList launchers;
    const QList<QByteArray> commands = Fixture::installCommands(QStringLiteral("Ledgra"));
    QVERIFY(service.execute(kClient, commands.first()));
    for (qsizetype i = 1; i < commands.size(); ++i) { // an AddItem for each of kItems
        QVERIFY(service.execute(kClient, commands.at(i)));
        const QString added = f.store().itemFile(QStringLiteral("Ledgra"), QLatin1String(kItems[i - 1].title));
        QVERIFY2(entryKey(added, "Categories").split(u';').contains(category), qPrintable(added));
        launchers.append(QFileInfo(added).fileName());
        expected << u'+' + launchers.last();
    }
    QCOMPARE(log.changes(), expected);
    launchers.sort();
    expected << QStringLiteral("folder %1 [%2] {%3}").arg(group, launchers.join(u' '), category);
    QTRY_COMPARE(log.changes(), expected);

    QElapsedTimer sinceDelete;
    sinceDelete.start();
    QVERIFY(service.execute(kClient, "[DeleteGroup(Ledgra)]"));
    for (const QString &launcher : std::as_const(launchers))
        expected << u'-' + launcher;
    expected << u'-' + group + QLatin1String(".menu") << u'-' + group + QLatin1String(".directory");
    QCOMPARE(log.changes(), expected);
    expected << QStringLiteral("folder %1 removed").arg(group);
    QTRY_COMPARE(log.changes(), expected);
    QVERIFY(sinceDelete.elapsed() >= folderDelay.count());
}

// A group deleted and made again before its folder went keeps the new folder, then and when the
// service ends; a deleted group's folder that is still waiting goes when the service ends.
void ProgramGroupsTest::aFolderWaitingForRemovalGoesOnlyWithItsGroup()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    ChangeLog log(progman::MenuDirectories::under(f.data, f.config));
    const QString made = QStringLiteral("folder ledgra-progman-ledgra [] {X-ledgra-progman-ledgra}");
    const QString removed = QStringLiteral("folder ledgra-progman-other removed");
    {
        progman::ProgramGroups service(f.store(),
                                       dosfs::DosFileSystem(f.home.toStdString(), f.home.toStdString()),
                                       f.icons(), std::make_unique<LoggedAppFolders>(log),
                                       std::chrono::milliseconds(100));
        QVERIFY(service.execute(kClient, "[CreateGroup(Ledgra)][DeleteGroup(Ledgra)][CreateGroup(Ledgra)]"));
        QVERIFY(service.execute(kClient, "[CreateGroup(Other)][DeleteGroup(Other)]"));
        QTest::qWait(50);
        QCOMPARE(log.changes().filter(QStringLiteral("removed")), QStringList{});
        // Once the delay is over.
        QTRY_COMPARE(log.changes().filter(QStringLiteral("removed")), QStringList{removed});
        QVERIFY(service.execute(kClient, "[CreateGroup(Other)][DeleteGroup(Other)]"));
    }
    const QStringList changes = log.changes();
    QCOMPARE(changes.filter(QStringLiteral("removed")), (QStringList{removed, removed}));
    QCOMPARE(changes.filter(QStringLiteral("folder ledgra-progman-ledgra")), (QStringList{made, made}));
}

void ProgramGroupsTest::launcherIconsAreTheFilesOwn_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // "ELF": a copy of a real program
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("ownEntry"); // an installed desktop entry runs this very file
    QTest::addColumn<QString>("icon");

    // text/plain is "text-plain", which the themes lack: its generic name.
    QTest::newRow("text") << "Readme.txt" << QByteArray("text\n") << false << false << "text-x-generic";
    QTest::newRow("text of no known extension") << "File_id.diz" << QByteArray("text\n") << false
                                                << false << "text-x-generic";
    // A DOS program's name on a script: "application-x-ms-dos-executable" is in neither theme.
    QTest::newRow("script named .exe") << "Ledgra.exe" << QByteArray("#!/bin/sh\n") << true << false
                                       << "application-x-executable";
    // Read by its content as a shared library, as every position-independent program is.
    QTest::newRow("ELF program") << "tool" << QByteArray("ELF") << true << false
                                 << "application-x-executable";
    QTest::newRow("PDF") << "Score.pdf" << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n") << false
                         << false << "x-office-document";
    QTest::newRow("image") << "Cover.png" << QByteArray("\x89PNG\r\n\x1a\n") << false << false
                           << "image-x-generic";
    QTest::newRow("unknown data") << "Data.bin" << QByteArray("\x01\x02\x00\xff", 4) << false << false
                                  << "application-x-generic";
    QTest::newRow("program with its own entry") << "Ledgra.exe" << QByteArray("#!/bin/sh\n") << true
                                                 << true << "ledgra-test-own-icon";
    // An entry of a file that is opened, not run, is no program's icon.
    QTest::newRow("text with an entry running it") << "Readme.txt" << QByteArray("text\n") << false
                                                    << true << "text-x-generic";
}

// The icon of each written launcher is the expected one, and an installed theme draws it.
void ProgramGroupsTest::launcherIconsAreTheFilesOwn()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(bool, ownEntry);
    QFETCH(QString, icon);
    Fixture f;
    const QString target = f.home + QLatin1String("/Files");
    QVERIFY(QDir().mkpath(target));
    const QString path = target + u'/' + fileName;
    if (content == "ELF") {
        QVERIFY(QFile::copy(QStringLiteral("/bin/true"), path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner
                                            | (executable ? QFile::ExeOwner : QFile::Permissions())));
    if (ownEntry) {
        // As a package installs a program: its entry, and its icon in the hicolor theme.
        QVERIFY(QDir().mkpath(f.data + QLatin1String("/applications/vendor")));
        QFile entry(f.data + QLatin1String("/applications/vendor/own-tool.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Own\nIcon=ledgra-test-own-icon\nExec=\""
                    + QFile::encodeName(path) + "\" --flag %f\n");
        const QString iconDir = f.data + QLatin1String("/icons/hicolor/48x48/apps");
        QVERIFY(QDir().mkpath(iconDir));
        QFile iconFile(iconDir + QLatin1String("/ledgra-test-own-icon.png"));
        QVERIFY(iconFile.open(QIODevice::WriteOnly));
        iconFile.write("\x89PNG\r\n\x1a\n");
    }

    progman::ProgramGroups service = f.service();
    QVERIFY(service.execute(kClient, "[CreateGroup(Ledgra)]"));
    QVERIFY(service.execute(kClient, QStringLiteral("[AddItem(\"C:\\Files\\%1\",Item)]").arg(fileName).toUtf8()));
    const QString written = entryKey(f.store().itemFile(QStringLiteral("Ledgra"), QStringLiteral("Item")), "Icon");
    QCOMPARE(written, icon);
    QVERIFY2(!themeFileOf(written, {QStringLiteral("/usr/share"), f.data}).isEmpty(),
             qPrintable(written + QLatin1String(" is in neither the Adwaita nor the hicolor theme")));
}

// A file's own type's icon where a theme draws it, then what that type is a kind of: the generic
// name only where no theme has the specific one; with no theme at all, the generic name stands.
void ProgramGroupsTest::aThemesSpecificIconComesBeforeTheGenericOne_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("ownThemeIcons"); // files of a hicolor theme of the test's data directory
    QTest::addColumn<bool>("systemThemes");         // the system's Adwaita and hicolor themes too
    QTest::addColumn<QString>("icon");

    QTest::newRow("HTML, which Adwaita draws") << "Manual.html" << QByteArray("<!DOCTYPE html>\n<html></html>\n")
                                               << QStringList() << true << "text-html";
    QTest::newRow("text, where a theme has text-plain") << "Readme.txt" << QByteArray("text\n")
                                                        << QStringList{"text-plain.svg"} << true << "text-plain";
    QTest::newRow("PDF, where a theme has application-pdf")
        << "Score.pdf" << QByteArray("%PDF-1.4\n") << QStringList{"application-pdf.png"} << true << "application-pdf";
    // application/x-shellscript is a kind of text/plain: its own generic icon, not the text's.
    QTest::newRow("a script opened as a text") << "build.sh" << QByteArray("#!/bin/sh\n") << QStringList()
                                               << true << "text-x-script";
    QTest::newRow("PDF, no theme at all") << "Score.pdf" << QByteArray("%PDF-1.4\n") << QStringList() << false
                                          << "x-office-document";
    QTest::newRow("text, no theme at all") << "Readme.txt" << QByteArray("text\n") << QStringList() << false
                                           << "text-x-generic";
}

void ProgramGroupsTest::aThemesSpecificIconComesBeforeTheGenericOne()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, ownThemeIcons);
    QFETCH(bool, systemThemes);
    QFETCH(QString, icon);
    Fixture f;
    const QString path = f.home + u'/' + fileName;
    QVERIFY(writeFile(path, content));
    const QString iconDir = f.data + QLatin1String("/icons/hicolor/48x48/mimetypes");
    QVERIFY(QDir().mkpath(iconDir));
    for (const QString &name : std::as_const(ownThemeIcons))
        QVERIFY(writeFile(iconDir + u'/' + name, "an icon"));
    const progman::LauncherIcons icons(systemThemes ? QStringList{f.data, QStringLiteral("/usr/share")}
                                                    : QStringList{f.data});
    QCOMPARE(icons.iconFor(path, false), icon);
}

// An installed program lends its icon from the desktop entry that runs it: the entry's TryExec
// where it has one, else the program of its Exec, must be this very file. The first data
// directory that holds an entry's id hides the same id in the later ones.
void ProgramGroupsTest::aProgramsOwnEntryIsTheOneThatRunsIt_data()
{
    QTest::addColumn<QString>("folder");     // where the program is, below the home directory
    QTest::addColumn<QByteArray>("exec");    // %1: the program's path, %H: the home directory's
    QTest::addColumn<QByteArray>("tryExec"); // empty: none
    QTest::addColumn<QString>("usersEntry"); // in the user's data directory: empty, "same id" or "launcher"
    QTest::addColumn<QByteArray>("laterGroup"); // a group after [Desktop Entry], whose keys are its own
    QTest::addColumn<QString>("icon");

    const QString own = QStringLiteral("ledgra-test-own-icon");
    const QString mime = QStringLiteral("application-x-executable");
    QTest::newRow("Exec runs it") << "bin" << QByteArray("\"%1\" --flag %f") << QByteArray() << QString() << QByteArray()
                                  << own;
    QTest::newRow("Exec runs it by its name on PATH") << "bin" << QByteArray("own-tool %f") << QByteArray() << QString()
                                                      << QByteArray() << own;
    QTest::newRow("TryExec is it, Exec a wrapper") << "bin" << QByteArray("env OWN_TOOL=1 \"%1\"") << QByteArray("%1")
                                                  << QString() << QByteArray() << own;
    QTest::newRow("TryExec is a program that is not there") << "bin" << QByteArray("\"%1\"")
                                                            << QByteArray("/nonexistent/own-tool") << QString()
                                                            << QByteArray() << mime;
    QTest::newRow("TryExec is another program") << "bin" << QByteArray("\"%1\"") << QByteArray("/bin/true") << QString()
                                                << QByteArray() << mime;
    QTest::newRow("hidden by the user's entry of that id") << "bin" << QByteArray("\"%1\"") << QByteArray() << "same id"
                                                           << QByteArray() << mime;
    // A launcher of an earlier installation runs the program too, with the icon it was given then.
    QTest::newRow("not one of the service's launchers") << "bin" << QByteArray("\"%1\"") << QByteArray() << "launcher"
                                                         << QByteArray() << own;
    // Exec as the file holds it: the value's own escapes first (\\ is one backslash), then the
    // quoting's (\" \` \$ \\ stand for the character), and %% for a percent sign.
    QTest::newRow("blank in the folder") << "my bin" << QByteArray("\"%H/my bin/own-tool\" %f") << QByteArray()
                                         << QString() << QByteArray() << own;
    QTest::newRow("dollar and backtick in the folder") << "a$b`c" << QByteArray("\"%H/a\\\\$b\\\\`c/own-tool\"")
                                                       << QByteArray() << QString() << QByteArray() << own;
    QTest::newRow("double quote in the folder") << "a\"b" << QByteArray("\"%H/a\\\\\"b/own-tool\"") << QByteArray()
                                                << QString() << QByteArray() << own;
    QTest::newRow("backslash in the folder") << "a\\b" << QByteArray("\"%H/a\\\\\\\\b/own-tool\"") << QByteArray()
                                             << QString() << QByteArray() << own;
    QTest::newRow("percent in the folder") << "100%" << QByteArray("\"%H/100%%/own-tool\" %f") << QByteArray()
                                           << QString() << QByteArray() << own;
    QTest::newRow("an action's Exec and Icon are the action's")
        << "bin" << QByteArray("\"%1\"") << QByteArray() << QString()
        << QByteArray("[Desktop Action other]\nName=Other\nExec=/bin/true\nIcon=ledgra-test-action-icon\n") << own;
}

void ProgramGroupsTest::aProgramsOwnEntryIsTheOneThatRunsIt()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, exec);
    QFETCH(QByteArray, tryExec);
    QFETCH(QString, usersEntry);
    QFETCH(QByteArray, laterGroup);
    QFETCH(QString, icon);
    Fixture f;
    const QString bin = f.home + u'/' + folder;
    QVERIFY(QDir().mkpath(bin));
    const QString program = bin + QLatin1String("/own-tool");
    QVERIFY(writeFile(program, "#!/bin/sh\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = QFile::encodeName(program);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + savedPath);
    const auto restorePath = qScopeGuard([&savedPath] { qputenv("PATH", savedPath); });

    // The user's data directory first, then the system's where the package put the program.
    const QString system = f.dir.filePath(QStringLiteral("system"));
    const auto writeEntry = [](const QString &dataDir, const QString &id, const QByteArray &keys) {
        const QString file = dataDir + QLatin1String("/applications/") + id;
        return QDir().mkpath(QFileInfo(file).path())
               && writeFile(file, "[Desktop Entry]\nType=Application\nName=Own\n" + keys);
    };
    const QString id = QStringLiteral("vendor/own-tool.desktop");
    if (usersEntry == QLatin1String("same id"))
        QVERIFY(writeEntry(f.data, id, "Icon=ledgra-test-users-icon\nExec=/bin/true\n"));
    if (usersEntry == QLatin1String("launcher"))
        QVERIFY(writeEntry(f.data, QFileInfo(f.store().itemFile(QStringLiteral("Ledgra"), QStringLiteral("Own"))).fileName(),
                           "Icon=application-x-executable\nExec=\"" + path + "\"\n"));
    // A localised icon is another key, passed over.
    QByteArray keys = "Icon=ledgra-test-own-icon\nIcon[de]=ledgra-test-german-icon\nExec="
                      + QByteArray(exec).replace("%1", path).replace("%H", QFile::encodeName(f.home)) + '\n';
    if (!tryExec.isEmpty())
        keys += "TryExec=" + QByteArray(tryExec).replace("%1", path) + '\n';
    QVERIFY(writeEntry(system, id, keys + laterGroup));
    const progman::LauncherIcons icons({f.data, system, QStringLiteral("/usr/share")});
    QCOMPARE(icons.iconFor(program, true), icon);
}

// A text of commands is carried out whole or not at all: a command that did not parse, however
// the text ends, stops the ones before it too.
void ProgramGroupsTest::aListWithACommandThatDidNotParseRunsNone_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("bare argument cut off") << QByteArray("[CreateGroup(A)][AddItem(bad");
    QTest::newRow("quoted argument cut off") << QByteArray("[CreateGroup(A)][AddItem(\"C:\\Ledgra\\Readme.txt\"");
    QTest::newRow("no closing bracket") << QByteArray("[CreateGroup(A)][AddItem(\"C:\\Ledgra\\Readme.txt\",R)");
    QTest::newRow("no arguments") << QByteArray("[CreateGroup(A)][AddItem(");
    QTest::newRow("no verb") << QByteArray("[CreateGroup(A)][");
    QTest::newRow("too many arguments") << QByteArray("[CreateGroup(A)][AddItem(a,b,c,d,e,f,g,h,i,j,k)]");
    QTest::newRow("a good command after the bad one")
        << QByteArray("[CreateGroup(A)][AddItem(bad][AddItem(\"C:\\Ledgra\\Readme.txt\",R)]");
}

void ProgramGroupsTest::aListWithACommandThatDidNotParseRunsNone()
{
    QFETCH(QByteArray, text);
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^refused")));
    QVERIFY(!service.execute(kClient, text + '\0'));
    QCOMPARE(f.snapshot(), (QMap<QString, QByteArray>()));
    QCOMPARE(f.settingsText(), QByteArray());
    QCOMPARE(service.currentGroup(kClient), std::nullopt);
}

// An item's title may be left empty, as installers do that name an icon after it: the launcher is
// then named after the file. A title of blanks would be a launcher without a name, and is refused.
void ProgramGroupsTest::anEmptyTitleIsTheFilesNameAndABlankOneIsRefused_data()
{
    QTest::addColumn<QByteArray>("addItem");
    QTest::addColumn<QString>("name"); // the launcher's Name; empty: the command is refused
    QTest::newRow("no title") << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\")]") << "Readme";
    QTest::newRow("empty title") << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",)]") << "Readme";
    QTest::newRow("empty title, then an icon") << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",,C:\\Ledgra\\Ledgra.exe,0)]")
                                               << "Readme";
    QTest::newRow("quoted empty title") << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",\"\")]") << "Readme";
    QTest::newRow("blanks") << QByteArray("[AddItem(\"C:\\Ledgra\\Readme.txt\",\"   \")]") << QString();
}

void ProgramGroupsTest::anEmptyTitleIsTheFilesNameAndABlankOneIsRefused()
{
    QFETCH(QByteArray, addItem);
    QFETCH(QString, name);
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    QVERIFY(service.execute(kClient, "[CreateGroup(Ledgra)]"));
    const QMap<QString, QByteArray> before = f.snapshot();
    if (name.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^did not carry out .*unusable title")));
        QVERIFY(!service.execute(kClient, addItem + '\0'));
        QCOMPARE(f.snapshot(), before);
        return;
    }
    QVERIFY(service.execute(kClient, addItem + '\0'));
    const QString item = f.store().itemFile(QStringLiteral("Ledgra"), name);
    QCOMPARE(entryKey(item, "Name"), name);
    QCOMPARE(f.snapshot().size(), before.size() + 1);
}

// One group's name may begin with another's: each menu and app folder holds its own items, and
// deleting the one leaves the other's launchers.
void ProgramGroupsTest::groupsWhoseNamesBeginAlikeKeepTheirOwnItems()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    progman::ProgramGroups service = f.service();
    QVERIFY(service.execute(kClient, "[CreateGroup(Ledgra2)][AddItem(\"C:\\Ledgra\\Vendor.txt\",Vendor)]"
                                     "[CreateGroup(Ledgra)][AddItem(\"C:\\Ledgra\\Readme.txt\",Readme)]"));
    const progman::MenuStore store = f.store();
    const QString vendor = QFileInfo(store.itemFile(QStringLiteral("Ledgra2"), QStringLiteral("Vendor"))).fileName();
    const QString readme = QFileInfo(store.itemFile(QStringLiteral("Ledgra"), QStringLiteral("Readme"))).fileName();
    QCOMPARE(store.desktopIds(QStringLiteral("Ledgra")), QStringList{readme});
    QCOMPARE(store.desktopIds(QStringLiteral("Ledgra2")), QStringList{vendor});
    // The app folder's list is written once the burst is over.
    QTRY_COMPARE(f.folderKey(store.groupId(QStringLiteral("Ledgra")), QStringLiteral("apps")), QStringLiteral("['%1']").arg(readme));

    QVERIFY(service.execute(kClient, "[DeleteGroup(Ledgra)]"));
    QVERIFY(QFile::exists(store.itemFile(QStringLiteral("Ledgra2"), QStringLiteral("Vendor"))));
    const QJsonArray menus = f.readMenu(QStringLiteral("Ledgra2"));
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.at(0).toArray().size(), 1);
    QCOMPARE(menus.at(0).toArray().at(0).toObject().value(QLatin1String("name")).toString(), QStringLiteral("Vendor"));
}

// A group whose .directory file is gone (removed by hand, or by a removal cut short) is still
// deleted whole: its launchers, its menu, its app folder, and the conversation's current group.
void ProgramGroupsTest::aGroupMissingItsDirectoryFileIsDeletedWhole()
{
    Fixture f;
    f.makeTarget(QStringLiteral("Ledgra"));
    ChangeLog log(progman::MenuDirectories::under(f.data, f.config));
    progman::ProgramGroups service(f.store(), dosfs::DosFileSystem(f.home.toStdString(), f.home.toStdString()),
                                   f.icons(), std::make_unique<LoggedAppFolders>(log), std::chrono::milliseconds(0));
    QVERIFY(service.execute(kClient, "[CreateGroup(Ledgra)][AddItem(\"C:\\Ledgra\\Readme.txt\",Readme)]"));
    QVERIFY(QFile::remove(f.store().directoryFile(QStringLiteral("Ledgra"))));

    QVERIFY(service.execute(kClient, "[DeleteGroup(Ledgra)]"));
    QCOMPARE(f.snapshot(), (QMap<QString, QByteArray>()));
    QCOMPARE(service.currentGroup(kClient), std::nullopt);
    QTRY_VERIFY(log.changes().contains(QStringLiteral("folder ledgra-progman-ledgra removed")));
}

QTEST_GUILESS_MAIN(ProgramGroupsTest)
#include "ProgramGroupsTest.moc"
