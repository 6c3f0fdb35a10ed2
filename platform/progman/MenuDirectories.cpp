/*
 * Appends fixed subpaths to two base directories; it only builds strings, so a directory named
 * here may not exist yet and a writer has to create it first.
 */
#include "progman/MenuDirectories.h"

#include <QStandardPaths>

namespace progman {

MenuDirectories MenuDirectories::forUser()
{
    return under(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

MenuDirectories MenuDirectories::under(const QString &dataHome, const QString &configHome)
{
    return {dataHome + QLatin1String("/applications"),
            dataHome + QLatin1String("/desktop-directories"),
            configHome + QLatin1String("/menus/applications-merged")};
}

} // namespace progman
