#pragma once

#include "dosfs/DosFileSystem.h"
#include "progman/AppFolders.h"
#include "progman/Command.h"
#include "progman/LauncherIcons.h"
#include "progman/MenuStore.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>

#include <memory>
#include <optional>

namespace progman {

// The program-group service's state and work: it carries out command texts against the user's
// menu. Each conversation (a client on the bus) has its own current group that its AddItem
// commands add to, so clients talking at the same time never add to each other's groups.
//
// A text that cannot be read (not UTF-8, bad syntax, an unknown verb, wrong arguments, a character
// that no menu may hold) is refused whole. Otherwise its commands run in order up to the first one
// that cannot be carried out (no current group, no such group or file, a command line that is not a
// full DOS path, an unusable name); that one changes nothing. Every refusal is logged in the
// category "ledgra.progman" as a warning; every command carried out is logged there at debug level.
//
// A conversation whose CreateGroup or ShowGroup was not carried out has no current group until
// one is: its next items would otherwise go into the group it meant to leave. A text refused whole
// counts as such when it names either verb.
//
// Given app folders (GNOME's application grid reads no menu files), each group is also a folder
// there, made or updated by CreateGroup and removed by DeleteGroup. The folder takes in the group's
// category (MenuStore::groupCategory()), so that a launcher is in it, as in its submenu, from the
// moment its file is in place; its list of applications follows the items a burst of AddItem
// commands at a time, rather than once for each item: a folder of many items is written whole
// each time. After writing folders the service waits kFolderWriteShare times as long before it
// writes them again, so that a small group's folder follows at once and a large one's takes no
// more than a share of the service's time. The menu entries come first, so that no desktop
// shows a launcher outside its group: CreateGroup writes the folder before any launcher can be
// written, DeleteGroup removes it after the launchers. A folder that cannot be written is logged
// as a warning and leaves the command carried out.
//
// A deleted group's folder goes folderDelay after its launchers: GNOME Shell reads app folders as
// soon as they change but the installed applications only some seconds after their files do (5 s
// in GNOME 43), so a folder removed with its launchers would leave them loose in the grid until
// then. Folders still waiting are written or removed when the object goes; a group made again
// keeps its own.
class ProgramGroups final
{
public:
    static constexpr std::chrono::milliseconds kFolderDelay{10000};
    static constexpr int kFolderWriteShare = 9;

    explicit ProgramGroups(MenuStore store, dosfs::DosFileSystem fileSystem, LauncherIcons icons,
                           std::unique_ptr<AppFolders> folders = nullptr,
                           std::chrono::milliseconds folderDelay = kFolderDelay);
    ~ProgramGroups();
    ProgramGroups(const ProgramGroups &) = delete;
    ProgramGroups &operator=(const ProgramGroups &) = delete;

    // A command text of a conversation as it came over the bus: ends at its first zero byte.
    // Fails with why the text was refused, or why the command it stopped at was not carried out.
    Outcome execute(const QString &conversation, const QByteArray &text);
    // The conversation is over: its current group is forgotten.
    void endConversation(const QString &conversation);

    std::optional<QString> currentGroup(const QString &conversation) const;
    // Conversations that have a current group.
    qsizetype conversationCount() const { return m_currentGroups.size(); }

private:
    Outcome run(const QString &conversation, const Command &command);
    Outcome createGroup(const QString &conversation, const QString &group);
    Outcome showGroup(const QString &conversation, const QString &group);
    Outcome addItem(const QString &conversation, const QStringList &arguments);
    Outcome deleteGroup(const QString &group);
    void updateFolder(const QString &group);
    void folderChanged(const QString &group);
    void writeChangedFolders();
    void removeDeletedFolders();

    MenuStore m_store;
    dosfs::DosFileSystem m_fileSystem;
    LauncherIcons m_icons;
    std::unique_ptr<AppFolders> m_folders; // null: no app folders on this desktop
    QSet<QString> m_deletedFolders;         // ids of folders whose launchers are gone
    QTimer m_folderTimer;                   // removes them
    QHash<QString, QString> m_changedFolders; // groups whose items changed, by folder id
    QTimer m_changedFolderTimer;              // writes their folders
    QDeadlineTimer m_nextFolderWrite;         // not before then
    QHash<QString, QString> m_currentGroups; // by conversation
};

} // namespace progman
