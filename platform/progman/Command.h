#pragma once

#include <QString>
#include <QStringList>

namespace progman {

enum class Verb { CreateGroup, ShowGroup, AddItem, DeleteGroup };

// One command of the program-group language, its arguments unquoted.
struct Command final
{
    Verb verb = Verb::CreateGroup;
    QStringList arguments;

    friend bool operator==(const Command &, const Command &) = default;
};

} // namespace progman
