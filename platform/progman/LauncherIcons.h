#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>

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

    // What the themes have and the programs' own entries are read again when older than this:
    // reading costs hundreds of file-system calls, or every installed entry, they seldom change,
    // and items come by the thousand.
    static constexpr std::chrono::seconds kRemembered{10};

private:
    QString installedProgramIcon(const QString &hostPath) const;
    QHash<QString, QString> findProgramIcons() const;
    bool lookInThemes(const QString &name) const;

    QStringList m_dataDirs;
    mutable QHash<QString, bool> m_themesHave;
    mutable QElapsedTimer m_themesHaveSince;
    mutable QHash<QString, QString> m_programIcons; // by the canonical path of the program
    mutable QElapsedTimer m_programIconsSince;
};

} // namespace progman
