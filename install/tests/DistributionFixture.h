#pragma once

#include "dde/Conversation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace install {
class InstallerWindows;
}

// A temporary home directory (drive C:) and a distribution folder outside it, holding the licence
// text and the five distribution files, three of them compressed with mscompress as in the real
// distribution, and the installer's windows created over both.
class DistributionFixture final
{
public:
    DistributionFixture();
    ~DistributionFixture();

    // The expanded content the installer must write for a distribution file.
    static QByteArray content(const QString &name);
    static const QStringList &fileSet();

    QString homePath(const QString &relative = {}) const;
    QString distPath(const QString &relative = {}) const;

    // Creates the windows over this home and distribution, as the installer's start-up does; the
    // program-group question talks to `conversation` (to none when it is null).
    void createWindows(int screenWidth = 640, std::unique_ptr<dde::Conversation> conversation = nullptr);
    install::InstallerWindows *windows() const { return m_windows.get(); }

    // Writes a file with the given content, creating its folder.
    static void write(const QString &path, const QByteArray &bytes);
    static QByteArray read(const QString &path);

private:
    QTemporaryDir m_root;
    std::unique_ptr<install::InstallerWindows> m_windows;
};

// Runs the application's event loop until something asks the application to quit (true), or
// until the time is up (false).
bool eventLoopEndsWithin(int milliseconds);
