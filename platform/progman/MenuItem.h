#pragma once

#include <QString>
#include <QStringList>

namespace progman {

// What a menu entry shows and runs.
struct MenuItem final
{
    QString title;
    QStringList command; // program and arguments, unquoted
    QString icon;        // an icon name from the theme
    QString program;     // the file the entry runs, if it runs one: readers hide it when it is gone
};

} // namespace progman
