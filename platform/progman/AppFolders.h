#pragma once

#include "progman/GroupError.h"

#include <QString>
#include <QStringList>

namespace progman {

// Folders of the desktop's application grid (GNOME's app folders): a folder has an id of its own,
// the name it is shown under, the desktop ids of the applications in it and categories: every
// application of one of these categories is in the folder too. Only folders this service made
// are ever written or removed. A failure says why the folder was not changed.
class AppFolders
{
public:
    virtual ~AppFolders() = default;

    // Makes the folder, or gives an existing one this name and these applications.
    virtual Outcome write(const QString &id, const QString &name, const QStringList &apps,
                          const QStringList &categories) = 0;
    // Removes the folder; nothing happens when there is none.
    virtual Outcome remove(const QString &id) = 0;
};

} // namespace progman
