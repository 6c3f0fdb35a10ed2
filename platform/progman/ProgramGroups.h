#pragma once

#include "Command.h"
#include "MenuStore.h"

#include <DosFileSystem.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace progman {

// The program-group service's state and work: it carries out command texts against the user's
// menu, with one current group that AddItem adds to.
//
// A text that cannot be read (not UTF-8, bad syntax, an unknown verb, wrong arguments) is refused
// whole. Otherwise its commands run in order up to the first one that cannot be carried out (no
// current group, no such group or file, an unusable name); that one changes nothing. Every refusal
// is logged in the category "ledgra.progman".
class ProgramGroups final
{
public:
    explicit ProgramGroups(MenuStore store, dosfs::DosFileSystem fileSystem);

    // A command text as it came over the bus: ends at its first zero byte.
    bool execute(const QByteArray &text);
    const std::optional<QString> &currentGroup() const { return m_currentGroup; }

private:
    QString run(const Command &command);
    QString createGroup(const QString &group);
    QString showGroup(const QString &group);
    QString addItem(const QStringList &arguments);
    QString deleteGroup(const QString &group);

    MenuStore m_store;
    dosfs::DosFileSystem m_fileSystem;
    std::optional<QString> m_currentGroup;
};

} // namespace progman
