#include "progman/MenuStore.h"

#include "progman/DesktopEntryText.h"
#include "progman/NameCharacters.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace progman {
namespace {

// The file-name form of a group name or title: case folded, a-z and 0-9 kept, every other UTF-8
// byte written as "_" and two hex digits. It never holds '-', which separates group and item.
//
// A form longer than kMaxKey (a CJK character takes nine characters, a Latin letter one) keeps
// its first kKeptKey characters, without a cut escape, and gets a hash of the whole name: so any
// name of any script fits a file name, the same name always gets the same one, and a hashed form,
// longer than kMaxKey, is never a plain one.
constexpr qsizetype kKeptKey = 26;
constexpr qsizetype kHashDigits = 32;
constexpr qsizetype kMaxKey = kKeptKey - 2 + 1 + kHashDigits - 1;
// An item's file name holds two forms.
static_assert(sizeof MenuStore::kFilePrefix - 1 + 2 * (kKeptKey + 1 + kHashDigits) + 1
                      + sizeof ".desktop" - 1
                  <= MenuStore::kMaxFileName);

QString fileKey(const QString &name)
{
    const QByteArray folded = name.toCaseFolded().toUtf8();
    QString out;
    for (const char c : folded) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += QLatin1Char(c);
        else
            out += QStringLiteral("_%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
    if (out.size() <= kMaxKey)
        return out;
    qsizetype kept = kKeptKey;
    if (const qsizetype escape = out.lastIndexOf(u'_', kept - 1); escape + 3 > kept)
        kept = escape;
    const QByteArray hash = QCryptographicHash::hash(folded, QCryptographicHash::Sha256).toHex();
    return out.left(kept) + u'_' + QLatin1String(hash.left(kHashDigits));
}

// The file is written whole under a temporary name and renamed into place only when every write,
// the writer's own checks included, succeeded: a failure leaves the old file as it was.
Failure notWritten(const QString &path, const QString &why)
{
    return {GroupError::WriteFailed, QStringLiteral("cannot write %1: %2").arg(path, why)};
}

Outcome makeDirectoryOf(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return Failure{GroupError::WriteFailed, QStringLiteral("cannot create the directory of %1").arg(path)};
    return {};
}

Outcome writeAtomically(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    if (Outcome directory = makeDirectoryOf(path); !directory)
        return directory;
    QSaveFile file(path);
    // flush() before commit(): commit() does not look at the flush it makes itself, so a last
    // write that the disk cut short (full, or over the file size limit) would be renamed into
    // place as a truncated file.
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.flush() || !file.commit())
        return notWritten(path, file.errorString());
    return {};
}

Outcome writeAtomically(const QString &path, const QByteArray &content)
{
    return writeAtomically(path, [&content](QIODevice &file) {
        return file.write(content) == content.size();
    });
}

// Launchers come by the thousand: each is written whole under a temporary name beside it (which
// no reader takes for a desktop entry) and renamed into place, as the other files are, but not
// synced to the disk one by one, which made a flood of items wait for the disk at every one.
// After a power cut a launcher may be missing or empty, which no desktop shows, never loose.
Outcome writeUnsynced(const QString &path, const QByteArray &content)
{
    if (Outcome directory = makeDirectoryOf(path); !directory)
        return directory;
    QTemporaryFile file(path + QLatin1String(".XXXXXX"));
    if (!file.open() || file.write(content) != content.size() || !file.flush())
        return notWritten(path, file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return notWritten(path, file.errorString());
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return notWritten(path, qt_error_string(errno));
    file.setAutoRemove(false);
    return {};
}

// A name of `what` ("title", ...) that no entry can hold.
Failure unusable(const QString &what, const QString &name)
{
    return {GroupError::UnusableName, QStringLiteral("unusable %1 \"%2\"").arg(what, name)};
}

using Keys = QList<std::pair<QLatin1StringView, QString>>;

QByteArray desktopEntry(const Keys &keys)
{
    QByteArray out("[Desktop Entry]\n");
    for (const auto &[key, value] : keys)
        out += QByteArray(key.data(), key.size()) + '=' + value.toUtf8() + '\n';
    return out;
}

} // namespace

Failure noSuchGroup(const QString &group)
{
    return {GroupError::NoSuchGroup, QStringLiteral("no group \"%1\"").arg(group)};
}

MenuStore::MenuStore(MenuDirectories directories)
    : m_directories(std::move(directories))
{
}

QString MenuStore::directoryFile(const QString &group) const
{
    return m_directories.directories + u'/' + groupId(group) + QLatin1String(".directory");
}

QString MenuStore::menuFile(const QString &group) const
{
    return m_directories.mergedMenus + u'/' + groupId(group) + QLatin1String(".menu");
}

QString MenuStore::itemFile(const QString &group, const QString &title) const
{
    return m_directories.applications + u'/' + groupId(group) + u'-' + fileKey(title)
           + QLatin1String(".desktop");
}

QString MenuStore::groupId(const QString &group) const
{
    return QLatin1String(kFilePrefix) + fileKey(group);
}

QString MenuStore::groupCategory(const QString &group) const
{
    return QLatin1String("X-") + groupId(group);
}

bool MenuStore::groupExists(const QString &group) const
{
    return QFileInfo(menuFile(group)).isFile();
}

QStringList MenuStore::desktopIds(const QString &group) const
{
    return QDir(m_directories.applications)
        .entryList({groupId(group) + QLatin1String("-*.desktop")}, QDir::Files,
                   QDir::Name);
}

Outcome MenuStore::writeGroup(const QString &group) const
{
    const std::optional<QString> name = entryValue(group);
    // A menu's <Name> may not hold a slash.
    if (!name || group.contains(u'/') || group.trimmed().isEmpty())
        return unusable(QStringLiteral("group name"), group);
    const Outcome directory = writeAtomically(
        directoryFile(group),
        desktopEntry({{QLatin1StringView("Type"), QStringLiteral("Directory")},
                      {QLatin1StringView("Name"), *name},
                      {QLatin1StringView("Icon"), QStringLiteral("folder")}}));
    return directory ? writeMenu(group) : directory;
}

Outcome MenuStore::writeMenu(const QString &group) const
{
    // A menu reader drops a whole menu file that is not well-formed XML, and the writer escapes
    // markup but passes such characters through.
    if (const std::optional<char32_t> c = firstUnusableCharacter(group))
        return Failure{GroupError::UnusableName, QStringLiteral("group name holds %1").arg(codePointName(*c))};
    const QStringList items = desktopIds(group);
    return writeAtomically(menuFile(group), [&](QIODevice &file) {
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeDTD(QStringLiteral(
            "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">"));
        xml.writeStartElement(QStringLiteral("Menu"));
        xml.writeTextElement(QStringLiteral("Name"), QStringLiteral("Applications"));
        xml.writeStartElement(QStringLiteral("Menu"));
        xml.writeTextElement(QStringLiteral("Name"), group);
        xml.writeTextElement(QStringLiteral("Directory"), QFileInfo(directoryFile(group)).fileName());
        xml.writeStartElement(QStringLiteral("Include"));
        xml.writeTextElement(QStringLiteral("Category"), groupCategory(group));
        // The launchers already there by name too, for those written before launchers carried
        // the group's category. They sit directly in the applications directory, so a file name
        // is the desktop file ID.
        for (const QString &item : items)
            xml.writeTextElement(QStringLiteral("Filename"), item);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
        return !xml.hasError();
    });
}

Outcome MenuStore::writeItem(const QString &group, const MenuItem &item) const
{
    if (!groupExists(group))
        return noSuchGroup(group);
    const std::optional<QString> name = entryValue(item.title);
    if (!name || item.title.trimmed().isEmpty())
        return unusable(QStringLiteral("title"), item.title);
    const std::optional<QString> exec = execValue(item.command);
    if (!exec || item.command.isEmpty())
        return unusable(QStringLiteral("command line"), item.command.join(u' '));
    Keys keys{{QLatin1StringView("Type"), QStringLiteral("Application")},
              {QLatin1StringView("Name"), *name},
              {QLatin1StringView("Exec"), *exec}};
    if (!item.program.isEmpty()) {
        const std::optional<QString> program = entryValue(item.program);
        if (!program)
            return unusable(QStringLiteral("program"), item.program);
        keys.append({QLatin1StringView("TryExec"), *program});
    }
    if (const std::optional<QString> icon = entryValue(item.icon))
        keys.append({QLatin1StringView("Icon"), *icon});
    keys.append({QLatin1StringView("Terminal"), QStringLiteral("false")});
    keys.append({QLatin1StringView("Categories"),
                 QLatin1String(kItemCategory) + u';' + groupCategory(group) + u';'});
    return writeUnsynced(itemFile(group, item.title), desktopEntry(keys));
}

Outcome MenuStore::removeGroup(const QString &group) const
{
    if (!groupExists(group))
        return noSuchGroup(group);
    // The launchers first, while the submenu still holds them; the .menu file then ends the
    // submenu, and its .directory file goes last. A removal that fails leaves the group in the
    // menu with what is left of it.
    QStringList paths;
    for (const QString &item : desktopIds(group))
        paths.append(m_directories.applications + u'/' + item);
    paths << menuFile(group) << directoryFile(group);
    for (const QString &path : std::as_const(paths)) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return Failure{GroupError::WriteFailed, QStringLiteral("cannot remove %1").arg(path)};
    }
    return {};
}

} // namespace progman
