#pragma once

#include "MenuDirectories.h"
#include "MenuItem.h"

#include <QString>
#include <QStringList>

namespace progman {

// Program groups as freedesktop.org menu entries of one user: a group is a submenu (a .directory
// file and a .menu file merged into the applications menu), an item a .desktop file that the
// group's .menu file includes. Group names and item titles compare without regard to letter case
// and name their files, so writing an item again replaces it. Every file is written whole under a
// temporary name and then renamed into place.
//
// Methods return an empty string on success, otherwise why nothing was changed.
class MenuStore final
{
public:
    explicit MenuStore(MenuDirectories directories);

    bool groupExists(const QString &group) const;
    // Creates the group's submenu, or writes it again (its items stay).
    QString writeGroup(const QString &group) const;
    // Adds the item to an existing group, replacing the group's item of the same title.
    QString writeItem(const QString &group, const MenuItem &item) const;
    // Removes the submenu and its items.
    QString removeGroup(const QString &group) const;

    // The files of a group, for tests and for a look on disk.
    QString directoryFile(const QString &group) const;
    QString menuFile(const QString &group) const;
    QString itemFile(const QString &group, const QString &title) const;

private:
    QStringList itemFiles(const QString &group) const;
    QString writeMenu(const QString &group) const;

    MenuDirectories m_directories;
};

} // namespace progman
