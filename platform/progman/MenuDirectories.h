#pragma once

#include <QString>

namespace progman {

// Where a user's menu entries live, after the XDG base directory and menu specifications.
struct MenuDirectories final
{
    QString applications;       // .desktop files: $XDG_DATA_HOME/applications
    QString directories;        // .directory files: $XDG_DATA_HOME/desktop-directories
    QString mergedMenus;        // .menu files: $XDG_CONFIG_HOME/menus/applications-merged

    // The directories of the user running this process.
    static MenuDirectories forUser();
    // The same layout under a data and a config directory of one's choosing.
    static MenuDirectories under(const QString &dataHome, const QString &configHome);
};

} // namespace progman
