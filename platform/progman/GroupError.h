#pragma once

#include "base/Result.h"

#include <QString>

namespace progman {

// Why a command text, or one of its commands, was not carried out, or why an app folder was not
// changed. The first five refuse a text whole, before any of it is carried out.
enum class GroupError {
    NotUtf8,             // the text is not UTF-8
    BadSyntax,           // no command, or brackets, parentheses, commas or quotes out of place
    UnknownVerb,         // a verb that the language does not have, or none
    WrongArgumentCount,  // too few or too many arguments for the verb
    UnusableCharacter,   // an argument holds a character that no menu may hold
    NoCurrentGroup,      // AddItem before any CreateGroup or ShowGroup was carried out
    NoSuchGroup,
    NotAFullPath,        // a command line that does not start with drive, colon and backslash
    NoSuchFile,          // the command line names no file that a launcher can reach
    UnusableName,        // a name, title, command line or id that no menu entry or folder can hold
    WriteFailed,         // a file or a setting could not be written or removed
};

using Failure = base::Failure<GroupError, QString>;
template <typename T>
using Result = base::Result<T, GroupError, QString>;
using Outcome = base::Outcome<GroupError, QString>;

} // namespace progman
