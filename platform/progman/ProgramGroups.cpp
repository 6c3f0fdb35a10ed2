#include "progman/ProgramGroups.h"

#include "dosfs/DosPath.h"
#include "progman/CommandParser.h"
#include "progman/DesktopEntryText.h"
#include "progman/NameCharacters.h"
#include "progman/ProgramFile.h"

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringDecoder>

#include <utility>

namespace progman {
namespace {

// Refusals are warnings; each command carried out is a debug message, shown when asked for
// (QT_LOGGING_RULES="ledgra.progman.debug=true").
Q_LOGGING_CATEGORY(lcProgman, "ledgra.progman", QtInfoMsg)

// The last component of a DOS path, without its extension: an item's title when none is given.
QString baseTitle(const QString &dosPath)
{
    const QString name = dosPath.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// A path that names its drive and starts at the drive's root. Any other path would be resolved
// against the service's own working directory, which has nothing to do with the client's.
bool isFullDosPath(const QString &dosPath)
{
    const dosfs::Result<dosfs::DosPath> path = dosfs::DosPath::parse(dosPath.toStdString());
    return path && path->drive != 0 && path->rooted;
}

// Whether the commands' arguments can go into a menu.
Outcome usableArguments(const QList<Command> &commands)
{
    for (const Command &command : commands) {
        for (const QString &argument : command.arguments) {
            if (const std::optional<char32_t> c = firstUnusableCharacter(argument))
                return Failure{GroupError::UnusableCharacter,
                               QStringLiteral("an argument holds %1").arg(codePointName(*c))};
        }
    }
    return {};
}

Failure noSuchFile(const QString &why)
{
    return {GroupError::NoSuchFile, why};
}

// Whether a text asks for a group: read as loosely as a refused text needs, in any case, anywhere.
bool namesGroupVerb(const QString &text)
{
    static const QRegularExpression verb(QStringLiteral("\\[\\s*(creategroup|showgroup)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    return text.contains(verb);
}

} // namespace

ProgramGroups::ProgramGroups(MenuStore store, dosfs::DosFileSystem fileSystem, LauncherIcons icons,
                             std::unique_ptr<AppFolders> folders,
                             std::chrono::milliseconds folderDelay)
    : m_store(std::move(store))
    , m_fileSystem(std::move(fileSystem))
    , m_icons(std::move(icons))
    , m_folders(std::move(folders))
{
    m_folderTimer.setSingleShot(true);
    m_folderTimer.setInterval(folderDelay);
    QObject::connect(&m_folderTimer, &QTimer::timeout, [this] { removeDeletedFolders(); });
    m_changedFolderTimer.setSingleShot(true);
    QObject::connect(&m_changedFolderTimer, &QTimer::timeout, [this] { writeChangedFolders(); });
}

ProgramGroups::~ProgramGroups()
{
    writeChangedFolders();
    removeDeletedFolders();
}

Outcome ProgramGroups::execute(const QString &conversation, const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    const QByteArray text = end < 0 ? bytes : bytes.left(end);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(text);
    if (decoder.hasError()) {
        qCWarning(lcProgman) << "refused a command text that is not UTF-8:" << text << "from"
                             << conversation;
        if (namesGroupVerb(QString::fromUtf8(text)))
            m_currentGroups.remove(conversation);
        return Failure{GroupError::NotUtf8, QStringLiteral("the text is not UTF-8")};
    }
    Result<QList<Command>> parsed = parseCommands(decoded);
    if (parsed) {
        if (Outcome usable = usableArguments(*parsed); !usable)
            parsed = usable.failure();
    }
    if (!parsed) {
        // Texts are logged quoted and escaped, so that a line break in one forges no log line.
        qCWarning(lcProgman) << "refused" << decoded << "from" << conversation << "-" << parsed.failure().text;
        if (namesGroupVerb(decoded))
            m_currentGroups.remove(conversation);
        return parsed.failure();
    }
    for (const Command &command : std::as_const(*parsed)) {
        const Outcome done = run(conversation, command);
        if (!done) {
            qCWarning(lcProgman) << "did not carry out" << decoded << "from" << conversation << "-"
                                 << done.failure().text;
            return done;
        }
    }
    qCDebug(lcProgman) << "carried out" << decoded << "from" << conversation;
    return {};
}

void ProgramGroups::endConversation(const QString &conversation)
{
    m_currentGroups.remove(conversation);
}

std::optional<QString> ProgramGroups::currentGroup(const QString &conversation) const
{
    const auto it = m_currentGroups.constFind(conversation);
    return it == m_currentGroups.cend() ? std::nullopt : std::optional<QString>(*it);
}

Outcome ProgramGroups::run(const QString &conversation, const Command &command)
{
    switch (command.verb) {
    case Verb::CreateGroup:
        return createGroup(conversation, command.arguments.at(0));
    case Verb::ShowGroup:
        return showGroup(conversation, command.arguments.at(0));
    case Verb::AddItem:
        return addItem(conversation, command.arguments);
    case Verb::DeleteGroup:
        return deleteGroup(command.arguments.at(0));
    }
    return Failure{GroupError::UnknownVerb, QStringLiteral("unknown command")};
}

// An existing group keeps its items, so a second installation replaces them title by title.
Outcome ProgramGroups::createGroup(const QString &conversation, const QString &group)
{
    Outcome written = m_store.writeGroup(group);
    if (!written) {
        m_currentGroups.remove(conversation);
        return written;
    }
    m_currentGroups.insert(conversation, group);
    updateFolder(group);
    return {};
}

// Showing has no meaning for a menu; the group becomes the current one, as a shown group does.
Outcome ProgramGroups::showGroup(const QString &conversation, const QString &group)
{
    if (!m_store.groupExists(group)) {
        m_currentGroups.remove(conversation);
        return noSuchGroup(group);
    }
    m_currentGroups.insert(conversation, group);
    return {};
}

// AddItem(cmdline[,title,...]): the command line names one file by its full DOS path. A program
// runs; any other file opens with the user's application for it. The launcher shows the file's own
// icon; the command's icon, position and the rest are not used.
Outcome ProgramGroups::addItem(const QString &conversation, const QStringList &arguments)
{
    const std::optional<QString> group = currentGroup(conversation);
    if (!group)
        return Failure{GroupError::NoCurrentGroup, QStringLiteral("no current group")};
    const QString &dosPath = arguments.at(0);
    if (!isFullDosPath(dosPath))
        return Failure{GroupError::NotAFullPath,
                       QStringLiteral("%1 is not a full path (drive, colon, backslash)").arg(dosPath)};
    const dosfs::Result<std::filesystem::path> host = m_fileSystem.hostPath(dosPath.toStdString());
    if (!host)
        return noSuchFile(QStringLiteral("%1: %2").arg(dosPath, QString::fromStdString(host.failure().text)));
    const std::string &native = host->native();
    const QString hostPath = QFile::decodeName(QByteArray::fromStdString(native));
    if (QFile::encodeName(hostPath).toStdString() != native)
        return noSuchFile(QStringLiteral("%1 has no usable host name").arg(dosPath));
    const QFileInfo file(hostPath);
    if (!file.isFile())
        return noSuchFile(QStringLiteral("no file %1 (%2)").arg(dosPath, hostPath));

    MenuItem item;
    item.title = arguments.size() > 1 && !arguments.at(1).isEmpty() ? arguments.at(1)
                                                                     : baseTitle(dosPath);
    const bool program = isProgramFile(hostPath);
    item.command = program ? programCommand(hostPath)
                           : QStringList{QStringLiteral("xdg-open"), hostPath};
    item.program = program ? hostPath : QString();
    item.icon = m_icons.iconFor(hostPath, program);
    Outcome written = m_store.writeItem(*group, item);
    if (written)
        folderChanged(*group);
    return written;
}

Outcome ProgramGroups::deleteGroup(const QString &group)
{
    Outcome gone = m_store.removeGroup(group);
    if (!gone)
        return gone;
    // No conversation goes on adding to the group, whichever one removed it.
    const QString removed = m_store.menuFile(group);
    m_currentGroups.removeIf([&](const auto &current) {
        return m_store.menuFile(current.value()) == removed;
    });
    if (m_folders) {
        m_changedFolders.remove(m_store.groupId(group));
        m_deletedFolders.insert(m_store.groupId(group));
        m_folderTimer.start();
    }
    return {};
}

// Written together with whatever else changes until the service may write folders again.
void ProgramGroups::folderChanged(const QString &group)
{
    if (!m_folders)
        return;
    m_changedFolders.insert(m_store.groupId(group), group);
    if (!m_changedFolderTimer.isActive())
        m_changedFolderTimer.start(static_cast<int>(m_nextFolderWrite.remainingTime()));
}

void ProgramGroups::writeChangedFolders()
{
    m_changedFolderTimer.stop();
    const QHash<QString, QString> changed = std::exchange(m_changedFolders, {});
    for (const QString &group : changed)
        updateFolder(group);
}

void ProgramGroups::removeDeletedFolders()
{
    m_folderTimer.stop();
    for (const QString &id : std::as_const(m_deletedFolders)) {
        if (const Outcome removed = m_folders->remove(id); !removed)
            qCWarning(lcProgman) << "removed the menu" << id << "but not its app folder -"
                                 << removed.failure().text;
    }
    m_deletedFolders.clear();
}

void ProgramGroups::updateFolder(const QString &group)
{
    if (!m_folders)
        return;
    const QString id = m_store.groupId(group);
    m_deletedFolders.remove(id);
    m_changedFolders.remove(id);
    QElapsedTimer took;
    took.start();
    const Outcome written = m_folders->write(id, group, m_store.desktopIds(group),
                                             {m_store.groupCategory(group)});
    if (const qint64 wait = kFolderWriteShare * took.elapsed(); m_nextFolderWrite.remainingTime() < wait)
        m_nextFolderWrite.setRemainingTime(wait);
    if (!written)
        qCWarning(lcProgman) << "wrote the menu of" << group << "but not its app folder -"
                             << written.failure().text;
}

} // namespace progman
