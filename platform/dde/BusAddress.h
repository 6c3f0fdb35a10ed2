#pragma once

#include <QString>

namespace dde {

// Where a conversation's service and topic live on the session bus: the service is a well-known
// bus name and the topic an object path, both under our own prefix. Names compare without regard
// to letter case, as conversation names always have, so both are folded to lower case; any byte
// that a bus name or path element cannot hold is written as "_" and two hex digits.
class BusAddress final
{
public:
    static constexpr char kNamePrefix[] = "org.ledgra.dde.";
    static constexpr char kPathPrefix[] = "/org/ledgra/dde/";
    static constexpr char kInterface[] = "org.ledgra.dde.Conversation";
    static constexpr char kExecuteMethod[] = "Execute";

    explicit BusAddress(const QString &service, const QString &topic);

    // False for an empty service or topic, which no bus name or path can stand for.
    bool isValid() const { return !m_busName.isEmpty() && !m_objectPath.isEmpty(); }
    const QString &busName() const { return m_busName; }
    const QString &objectPath() const { return m_objectPath; }

private:
    QString m_busName;
    QString m_objectPath;
};

} // namespace dde
