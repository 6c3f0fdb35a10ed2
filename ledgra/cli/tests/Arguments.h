#pragma once

#include <QStringList>

#include <vector>

namespace ledgra::tests {

// A command line's arguments, after the program's name, as the parser takes them.
inline QStringList args(const std::vector<const char *> &list)
{
    QStringList result;
    for (const char *a : list)
        result << QString::fromUtf8(a);
    return result;
}

} // namespace ledgra::tests
