#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace progman {

// Values for freedesktop.org desktop entry files (.desktop, .directory).

// A value of type string or localestring: backslashes escaped, blanks at either end kept. Nullopt for
// a value that holds a control character (a line break would start a new key), a character of
// firstUnusableCharacter() (non-characters, lone surrogates), or is empty.
std::optional<QString> entryValue(const QString &text);

// One argument of an Exec command line, always in double quotes so that no character in it can
// split it or start another argument: '"', '`', '$' and '\' are escaped with a backslash, and '%'
// is doubled so that it is never a field code. The result still needs entryValue().
QString quotedExecArgument(const QString &argument);

// The Exec value that runs argv as it stands: each argument quoted, then escaped as a string.
std::optional<QString> execValue(const QStringList &argv);

// The command line of a launcher that runs the program at an absolute path.
// Readers look an Exec line's first word up as it stands in the file, before they undo its
// quoting rules: GLib finds no program "/a/100%%/x" (the file is "/a/100%/x") and refuses the
// whole entry, and KDE takes a first word holding '=' for a variable setting. So a path holding a
// character those rules quote or escape, '%' or '=' runs through the shell, as an argument and
// never as shell text: sh -c 'exec "$@"' sh PATH.
QStringList programCommand(const QString &program);

} // namespace progman
