#include "ProgmanService.h"

#include <QDBusMessage>

namespace progman {

ProgmanService::ProgmanService(ProgramGroups &groups, QObject *parent)
    : QObject(parent)
    , m_groups(groups)
{
}

// Every name that loses its owner, not only the senders seen so far: a client may have sent its
// commands and left before the service got to the first of them, and a match added then would
// come too late. The bus sends a sender's departure after everything that sender sent, and both
// are handled in the order they came, so a conversation is never forgotten before its last
// command was carried out.
bool ProgmanService::watchDepartures(QDBusConnection connection)
{
    return connection.connect(QStringLiteral("org.freedesktop.DBus"),
                              QStringLiteral("/org/freedesktop/DBus"),
                              QStringLiteral("org.freedesktop.DBus"),
                              QStringLiteral("NameOwnerChanged"), this,
                              SLOT(nameOwnerChanged(QString,QString,QString)));
}

void ProgmanService::Execute(const QByteArray &command)
{
    m_groups.execute(message().service(), command);
}

void ProgmanService::nameOwnerChanged(const QString &name, const QString &, const QString &newOwner)
{
    if (newOwner.isEmpty() && name.startsWith(u':'))
        m_groups.endConversation(name);
}

} // namespace progman
