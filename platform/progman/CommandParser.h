#pragma once

#include "progman/Command.h"
#include "progman/GroupError.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace progman {

// Parses "[Verb(arg,...)]..." texts: commands one after the other, blanks and line ends between
// them, verbs in any letter case, arguments bare (blanks around them dropped) or in double quotes
// (taken as they stand, commas, brackets and parentheses included). The text ends at its end or at
// its first zero character. The number of arguments is checked against the verb. Gives the
// commands of the text, or why it was refused (BadSyntax, UnknownVerb, WrongArgumentCount): a
// text with any fault is refused whole, so a half-understood text never changes anything.
Result<QList<Command>> parseCommands(QStringView text);

} // namespace progman
