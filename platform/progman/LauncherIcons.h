#pragma once

#include <QString>
#include <QStringList>

namespace progman {

// The icon of a launcher is the file's own. A program that is installed with a desktop entry of
// its own (one whose TryExec, or else Exec's program, is this very file) shows that entry's icon.
// Any other file shows its MIME type's icon by the freedesktop icon-naming names, the specific one
// first and then the generic one (text-plain, text-x-generic), taking the first that the Adwaita
// or the hicolor theme holds: a name no installed theme draws shows as a blank or a stock gear.
// When neither theme has any, the generic name stands, which every theme that follows the
// naming specification draws.
class LauncherIcons final
{
public:
    // dataDirs: where applications/ and icons/ are looked for, in order of precedence (the user's
    // own first, as XDG_DATA_HOME and then XDG_DATA_DIRS).
    explicit LauncherIcons(QStringList dataDirs);
    // The user's data directories as the session names them.
    static LauncherIcons forUser();

    // The icon of a launcher of hostPath; program: the launcher runs the file rather than opening it.
    QString iconFor(const QString &hostPath, bool program) const;
    // Whether the Adwaita or the hicolor theme, in one of the data directories, has this icon.
    bool themesHave(const QString &name) const;

private:
    QString installedProgramIcon(const QString &hostPath) const;

    QStringList m_dataDirs;
};

} // namespace progman
