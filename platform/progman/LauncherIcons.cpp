#include "progman/LauncherIcons.h"

#include "progman/MenuStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

namespace progman {
namespace {

// The icon themes every desktop can be expected to have: GNOME's, and the fallback theme that
// every other theme inherits from.
const QStringList kThemes{QStringLiteral("Adwaita"), QStringLiteral("hicolor")};

// A value of type string as the file holds it: \s, \n, \t, \r and \\ stand for their characters;
// a backslash before anything else stays as it is.
QString unescapedValue(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == u'\\' && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            const QChar character = next == u's' ? QChar(u' ')
                                    : next == u'n' ? QChar(u'\n')
                                    : next == u't' ? QChar(u'\t')
                                    : next == u'r' ? QChar(u'\r')
                                    : next == u'\\' ? QChar(u'\\')
                                                     : QChar();
            if (!character.isNull()) {
                out += character;
                ++i;
                continue;
            }
        }
        out += value.at(i);
    }
    return out;
}

struct EntryKeys
{
    QString exec;
    QString tryExec;
    QString icon;
};

// The keys of the [Desktop Entry] group that say which program an entry runs, and its icon.
// Localised keys (Icon[de]) are other keys and are passed over.
EntryKeys readEntry(const QString &path)
{
    EntryKeys keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescapedValue(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("Exec"))
            keys.exec = value;
        else if (key == QLatin1String("TryExec"))
            keys.tryExec = value;
        else if (key == QLatin1String("Icon"))
            keys.icon = value;
    }
    return keys;
}

// The program of an Exec value, its value's own escapes already undone: its first argument,
// unquoted by the Desktop Entry Specification's rules (a quoted argument keeps its blanks;
// \" \` \$ \\ stand for the character), with %% standing for a percent sign.
QString execProgram(const QString &exec)
{
    QString program;
    if (exec.startsWith(u'"')) {
        for (qsizetype i = 1; i < exec.size() && exec.at(i) != u'"'; ++i) {
            if (exec.at(i) == u'\\' && i + 1 < exec.size())
                ++i;
            program += exec.at(i);
        }
    } else {
        program = exec.section(u' ', 0, 0, QString::SectionSkipEmpty);
    }
    return program.replace(QLatin1String("%%"), QLatin1String("%"));
}

// Where a program named in an entry is: as given when absolute, else found on PATH.
QString programFile(const QString &program)
{
    if (program.isEmpty())
        return {};
    return QDir::isAbsolutePath(program) ? program : QStandardPaths::findExecutable(program);
}

// The MIME types a launcher's icon may come from, the file's own type first, then what it is a
// kind of (a shell script is a kind of text): each gives its specific and its generic icon name.
QStringList mimeIconNames(const QMimeType &type)
{
    QStringList names{type.iconName(), type.genericIconName()};
    const QMimeDatabase mimes;
    for (const QString &ancestor : type.allAncestors()) {
        const QMimeType parent = mimes.mimeTypeForName(ancestor);
        names << parent.iconName() << parent.genericIconName();
    }
    names.removeDuplicates();
    names.removeAll(QString());
    return names;
}

} // namespace

LauncherIcons::LauncherIcons(QStringList dataDirs)
    : m_dataDirs(std::move(dataDirs))
{
}

LauncherIcons LauncherIcons::forUser()
{
    return LauncherIcons(QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
}

QString LauncherIcons::iconFor(const QString &hostPath, bool program) const
{
    if (program) {
        if (const QString own = installedProgramIcon(hostPath); !own.isEmpty())
            return own;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(hostPath);
    // A position-independent program reads as a shared library, whose icon is not a program's.
    const bool elfImage = type.inherits(QStringLiteral("application/x-executable"))
                          || type.inherits(QStringLiteral("application/x-sharedlib"));
    const QString executable = QStringLiteral("application-x-executable");
    const QStringList names = program && elfImage ? QStringList{executable} : mimeIconNames(type);
    for (const QString &name : names) {
        if (themesHave(name))
            return name;
    }
    return program ? executable : type.genericIconName();
}

bool LauncherIcons::themesHave(const QString &name) const
{
    if (!m_themesHaveSince.isValid()
        || m_themesHaveSince.elapsed() > std::chrono::milliseconds(kRemembered).count()) {
        m_themesHave.clear();
        m_themesHaveSince.start();
    }
    const auto known = m_themesHave.constFind(name);
    if (known != m_themesHave.cend())
        return *known;
    const bool found = lookInThemes(name);
    m_themesHave.insert(name, found);
    return found;
}

bool LauncherIcons::lookInThemes(const QString &name) const
{
    // Theme folders hold size folders (48x48, scalable, ...) that hold context folders (apps,
    // mimetypes, ...): every one of them is looked in, whatever index.theme lists.
    static const QStringList kExtensions{QStringLiteral(".png"), QStringLiteral(".svg"),
                                         QStringLiteral(".xpm")};
    for (const QString &dataDir : m_dataDirs) {
        for (const QString &theme : kThemes) {
            const QDir themeDir(dataDir + QLatin1String("/icons/") + theme);
            for (const QString &size : themeDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QDir sizeDir(themeDir.filePath(size));
                for (const QString &context : sizeDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    for (const QString &extension : kExtensions) {
                        if (QFileInfo::exists(sizeDir.filePath(context) + u'/' + name + extension))
                            return true;
                    }
                }
            }
        }
    }
    return false;
}

QString LauncherIcons::installedProgramIcon(const QString &hostPath) const
{
    const QString file = QFileInfo(hostPath).canonicalFilePath();
    if (file.isEmpty())
        return {};
    if (!m_programIconsSince.isValid()
        || m_programIconsSince.elapsed() > std::chrono::milliseconds(kRemembered).count()) {
        m_programIcons = findProgramIcons();
        m_programIconsSince.start();
    }
    return m_programIcons.value(file);
}

QHash<QString, QString> LauncherIcons::findProgramIcons() const
{
    QHash<QString, QString> icons;
    // An entry's id is its path below applications/; the first data directory that has an id
    // hides it in the later ones.
    QSet<QString> seen;
    for (const QString &dataDir : m_dataDirs) {
        const QString applications = dataDir + QLatin1String("/applications");
        QDirIterator it(applications, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The service's own launchers are no program's entry.
            if (it.fileName().startsWith(QLatin1String(MenuStore::kFilePrefix)))
                continue;
            const QString id = QDir(applications).relativeFilePath(path);
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const EntryKeys keys = readEntry(path);
            if (keys.icon.isEmpty())
                continue;
            const QString program = programFile(keys.tryExec.isEmpty() ? execProgram(keys.exec)
                                                                       : keys.tryExec);
            const QString programPath = program.isEmpty() ? QString() : QFileInfo(program).canonicalFilePath();
            if (!programPath.isEmpty() && !icons.contains(programPath))
                icons.insert(programPath, keys.icon);
        }
    }
    return icons;
}

} // namespace progman
