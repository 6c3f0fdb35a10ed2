#include "DBusConversation.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QThread>

namespace dde {
namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kSpawnErrorPrefix = QStringLiteral("org.freedesktop.DBus.Error.Spawn.");
constexpr int kStartAttempts = 3;
constexpr unsigned long kStartRetryMilliseconds = 200;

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
    const QDBusReply<QString> owner = bus->serviceOwner(address.busName());
    if (!owner.isValid() || owner.value().isEmpty())
        return false; // gone again since
    m_peerProcess = owner.value();
    m_peer = std::move(address);
    return true;
}

// An activatable service is started here, as a conversation connects to a running server. Left to
// auto-start on the first command instead, the bus would hold the commands until the service is up
// and drop them if the sender has exited by then, as the installer does right after close().
//
// A start that fails at once (the program could not be run, or ended before it took its name) is
// tried again: a program being replaced on disk, or one killed under memory pressure, fails one
// start and not the next. Left to the caller's next open(), the conversation would lose its first
// command and send the later ones to a service that never saw it (AddItem after a lost
// CreateGroup meets no current group). A start that timed out is not tried again.
bool DBusConversation::startService(const QString &busName)
{
    if (!m_connection.interface()->activatableServiceNames().value().contains(busName))
        return false;
    QDBusMessage start = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                        QStringLiteral("StartServiceByName"));
    start << busName << 0u;
    for (int attempt = 1;; ++attempt) {
        const QDBusMessage reply = m_connection.call(start);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        if (attempt == kStartAttempts || !reply.errorName().startsWith(kSpawnErrorPrefix))
            return false;
        QThread::msleep(kStartRetryMilliseconds * attempt);
    }
}

bool DBusConversation::isOpen() const
{
    return m_peer.has_value();
}

bool DBusConversation::execute(const QByteArray &command)
{
    if (!m_peer)
        return false;
    // The partner has left: a command sent now would be lost without a word.
    if (!m_connection.interface()->isServiceRegistered(m_peerProcess).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(m_peerProcess, m_peer->objectPath(),
                                                       QLatin1String(BusAddress::kInterface),
                                                       QLatin1String(BusAddress::kExecuteMethod));
    call.setAutoStartService(false);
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
    m_peerProcess.clear();
}

} // namespace dde
