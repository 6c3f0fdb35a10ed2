#pragma once

#include "progman/GroupError.h"
#include "progman/MenuDirectories.h"
#include "progman/MenuItem.h"

#include <QString>
#include <QStringList>

namespace progman {

// Program groups as freedesktop.org menu entries of one user: a group is a submenu (a .directory
// file and a .menu file merged into the applications menu), an item a .desktop file that carries
// the group's own category, by which the group's .menu file includes it. So an item is in its
// submenu from the moment its file is in place, whatever happens after, and the .menu file is
// written with the group, not again for each item. Group names and item titles compare without
// regard to letter case and name their files, so writing an item again replaces it. Every file is
// written whole under a temporary name and then renamed into place; the items, many and cheap to
// lose, without waiting for the disk.
//
// Items carry a category of their own (kItemCategory), no registered one: menus that do not read
// the merged menu file put them together in their catch-all section, and menus that do show them
// in the group only, not a second time under a category.
//
// File names stay within kMaxFileName bytes whatever the names hold: a long name's part of them
// is its beginning and a hash of the whole.
//
// A failure says why nothing was changed: NoSuchGroup, UnusableName, WriteFailed.
class MenuStore final
{
public:
    static constexpr char kItemCategory[] = "X-Ledgra-Progman";
    // Every file this store writes has a name that begins so.
    static constexpr char kFilePrefix[] = "ledgra-progman-";
    // What every file system a home may live on holds in a name: eCryptfs (encrypted homes) has
    // the shortest limit.
    static constexpr qsizetype kMaxFileName = 143;

    explicit MenuStore(MenuDirectories directories);

    bool groupExists(const QString &group) const;
    // Creates the group's submenu, or writes it again (its items stay).
    Outcome writeGroup(const QString &group) const;
    // Adds the item to an existing group, replacing the group's item of the same title.
    Outcome writeItem(const QString &group, const MenuItem &item) const;
    // Removes the group's items, then its submenu: a menu never includes an entry that is gone,
    // and no entry outlives the submenu that holds it, to stand loose in the menu's catch-all.
    Outcome removeGroup(const QString &group) const;

    // The files of a group, for tests and for a look on disk.
    QString directoryFile(const QString &group) const;
    QString menuFile(const QString &group) const;
    QString itemFile(const QString &group, const QString &title) const;

    // The desktop ids of a group's items, in the order of their names.
    QStringList desktopIds(const QString &group) const;
    // The id by which other places (an app folder) name the group: the files' name, without
    // extension, so it too tells the group apart from every other and from what others made.
    QString groupId(const QString &group) const;
    // The category that the group's items carry and that its submenu and app folder take in.
    QString groupCategory(const QString &group) const;

private:
    Outcome writeMenu(const QString &group) const;

    MenuDirectories m_directories;
};

// What a command on a group that does not exist fails with.
Failure noSuchGroup(const QString &group);

} // namespace progman
