#pragma once

#include "Command.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace progman {

// The commands of one text, or why the text was refused: a text with any fault is refused whole,
// so a half-understood text never changes anything.
struct ParseResult final
{
    QList<Command> commands;
    QString error; // empty when the text was understood

    bool ok() const { return error.isEmpty(); }
};

// Parses "[Verb(arg,...)]..." texts: commands one after the other, blanks and line ends between
// them, verbs in any letter case, arguments bare (blanks around them dropped) or in double quotes
// (taken as they stand, commas, brackets and parentheses included). The text ends at its end or at
// its first zero character. The number of arguments is checked against the verb.
ParseResult parseCommands(QStringView text);

} // namespace progman
