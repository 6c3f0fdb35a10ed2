#include "ProgramGroups.h"

#include "CommandParser.h"

#include <FileError.h>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringDecoder>

namespace progman {
namespace {

Q_LOGGING_CATEGORY(lcProgman, "ledgra.progman")

// The last component of a DOS path, without its extension: an item's title when none is given.
QString baseTitle(const QString &dosPath)
{
    const QString name = dosPath.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

ProgramGroups::ProgramGroups(MenuStore store, dosfs::DosFileSystem fileSystem)
    : m_store(std::move(store))
    , m_fileSystem(std::move(fileSystem))
{
}

bool ProgramGroups::execute(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    const QByteArray text = end < 0 ? bytes : bytes.left(end);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(text);
    if (decoder.hasError()) {
        qCWarning(lcProgman) << "refused a command text that is not UTF-8:" << text;
        return false;
    }
    const ParseResult parsed = parseCommands(decoded);
    if (!parsed.ok()) {
        // Texts are logged quoted and escaped, so that a line break in one forges no log line.
        qCWarning(lcProgman) << "refused" << decoded << "-" << parsed.error;
        return false;
    }
    for (const Command &command : parsed.commands) {
        const QString error = run(command);
        if (!error.isEmpty()) {
            qCWarning(lcProgman) << "did not carry out" << decoded << "-" << error;
            return false;
        }
    }
    return true;
}

QString ProgramGroups::run(const Command &command)
{
    switch (command.verb) {
    case Verb::CreateGroup:
        return createGroup(command.arguments.at(0));
    case Verb::ShowGroup:
        return showGroup(command.arguments.at(0));
    case Verb::AddItem:
        return addItem(command.arguments);
    case Verb::DeleteGroup:
        return deleteGroup(command.arguments.at(0));
    }
    return QStringLiteral("unknown command");
}

// An existing group keeps its items, so a second installation replaces them title by title.
QString ProgramGroups::createGroup(const QString &group)
{
    QString error = m_store.writeGroup(group);
    if (error.isEmpty())
        m_currentGroup = group;
    return error;
}

// Showing has no meaning for a menu; the group becomes the current one, as a shown group does.
QString ProgramGroups::showGroup(const QString &group)
{
    if (!m_store.groupExists(group))
        return QStringLiteral("no group \"%1\"").arg(group);
    m_currentGroup = group;
    return {};
}

// AddItem(cmdline[,title,...]): the command line names one file. A program runs; any other
// file opens with the user's application for it. Icon, position and the rest are not used.
QString ProgramGroups::addItem(const QStringList &arguments)
{
    if (!m_currentGroup)
        return QStringLiteral("no current group");
    const QString &dosPath = arguments.at(0);
    QString hostPath;
    try {
        const std::string native = m_fileSystem.hostPath(dosPath.toStdString()).native();
        hostPath = QFile::decodeName(QByteArray::fromStdString(native));
        if (QFile::encodeName(hostPath).toStdString() != native)
            return QStringLiteral("%1 has no usable host name").arg(dosPath);
    } catch (const dosfs::FileError &error) {
        return QStringLiteral("%1: %2").arg(dosPath, QString::fromStdString(error.what()));
    }
    const QFileInfo file(hostPath);
    if (!file.isFile())
        return QStringLiteral("no file %1 (%2)").arg(dosPath, hostPath);

    MenuItem item;
    item.title = arguments.size() > 1 && !arguments.at(1).isEmpty() ? arguments.at(1)
                                                                     : baseTitle(dosPath);
    if (file.isExecutable()) {
        item.command = QStringList{hostPath};
        item.icon = QStringLiteral("application-x-executable");
    } else {
        item.command = QStringList{QStringLiteral("xdg-open"), hostPath};
        item.icon = QMimeDatabase().mimeTypeForFile(file).iconName();
    }
    return m_store.writeItem(*m_currentGroup, item);
}

QString ProgramGroups::deleteGroup(const QString &group)
{
    QString error = m_store.removeGroup(group);
    if (error.isEmpty() && m_currentGroup
        && m_store.menuFile(*m_currentGroup) == m_store.menuFile(group))
        m_currentGroup.reset();
    return error;
}

} // namespace progman
