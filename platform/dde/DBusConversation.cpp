#include "DBusConversation.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace dde {
namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

} // namespace

DBusConversation::DBusConversation(QDBusConnection connection)
    : m_connection(std::move(connection))
{
}

DBusConversation::~DBusConversation()
{
    close();
}

void DBusConversation::setLink(const QString &service, const QString &topic)
{
    m_service = service;
    m_topic = topic;
}

bool DBusConversation::open()
{
    if (m_peer)
        return true;
    BusAddress address(m_service, m_topic);
    if (!address.isValid() || !m_connection.isConnected())
        return false;
    QDBusConnectionInterface *bus = m_connection.interface();
    if (!bus)
        return false;
    if (!bus->isServiceRegistered(address.busName()).value()
        && !startService(address.busName()))
        return false;
    m_peer = std::move(address);
    return true;
}

// An activatable service is started here, as a conversation connects to a running server. Left to
// auto-start on the first command instead, the bus would hold the commands until the service is up
// and drop them if the sender has exited by then, as the installer does right after close().
bool DBusConversation::startService(const QString &busName)
{
    if (!m_connection.interface()->activatableServiceNames().value().contains(busName))
        return false;
    QDBusMessage start = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                        QStringLiteral("StartServiceByName"));
    start << busName << 0u;
    return m_connection.call(start).type() == QDBusMessage::ReplyMessage;
}

bool DBusConversation::isOpen() const
{
    return m_peer.has_value();
}

bool DBusConversation::execute(const QByteArray &command)
{
    if (!m_peer)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(m_peer->busName(), m_peer->objectPath(),
                                                       QLatin1String(BusAddress::kInterface),
                                                       QLatin1String(BusAddress::kExecuteMethod));
    QByteArray text = command;
    text.append('\0');
    call << text;
    // send() marks the call as wanting no reply and returns once the message is queued.
    return m_connection.send(call);
}

void DBusConversation::close()
{
    if (!m_peer)
        return;
    // Calls leave in the order they were made, and the bus answers this one only after it has
    // taken every earlier message: once it returns, the commands are with the bus, not in our queue.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        kBusService, kBusPath, QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    m_connection.call(ping);
    m_peer.reset();
}

} // namespace dde
