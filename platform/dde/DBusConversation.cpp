#include "dde/DBusConversation.h"

#include <QDBusError>
#include <QThread>

#include <algorithm>
#include <climits>

namespace dde {
namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kPeerInterface = QStringLiteral("org.freedesktop.DBus.Peer");
const QString kSpawnErrorPrefix = QStringLiteral("org.freedesktop.DBus.Error.Spawn.");
constexpr int kStartAttempts = 3;
constexpr qint64 kStartRetryMilliseconds = 200;

bool answered(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

ConversationFailure unreachable(const QString &why)
{
    return {ConversationError::Unreachable, why};
}

ConversationFailure notSent(const QString &why)
{
    return {ConversationError::NotSent, why};
}

// An error reply in plain words; a wait that ran out says so.
QString reason(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    if (name == QDBusError::errorString(QDBusError::NoReply)
        || name == QDBusError::errorString(QDBusError::Timeout)
        || name == QDBusError::errorString(QDBusError::TimedOut))
        return QStringLiteral("no answer in time");
    return reply.errorMessage().isEmpty() ? name : reply.errorMessage();
}

} // namespace

DBusConversation::DBusConversation(QDBusConnection connection)
    : m_connection(std::move(connection))
{
}

DBusConversation::DBusConversation(std::function<QDBusConnection()> connect)
    : m_connect(std::move(connect))
{
}

std::unique_ptr<DBusConversation> DBusConversation::onSessionBus()
{
    return std::make_unique<DBusConversation>([] { return QDBusConnection::sessionBus(); });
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

void DBusConversation::setDeadline(QDeadlineTimer deadline)
{
    m_deadline = deadline;
}

bool DBusConversation::connected()
{
    if (!m_connection)
        m_connection = m_connect();
    return m_connection->isConnected();
}

QDBusMessage DBusConversation::callBus(const QString &method, const QVariantList &arguments,
                                       const QString &interface)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kBusService, kBusPath,
                                                       interface.isEmpty() ? kBusService : interface, method);
    call.setArguments(arguments);
    if (m_deadline.isForever())
        return m_connection->call(call);
    const qint64 left = m_deadline.remainingTime();
    if (left <= 0)
        return call.createErrorReply(QDBusError::Timeout, QStringLiteral("no time left"));
    return m_connection->call(call, QDBus::Block, static_cast<int>(std::min<qint64>(left, INT_MAX)));
}

ConversationOutcome DBusConversation::open()
{
    if (m_peer)
        return {};
    BusAddress address(m_service, m_topic);
    if (!address.isValid())
        return unreachable(QStringLiteral("no service and topic named"));
    if (!connected())
        return unreachable(QStringLiteral("no session bus (%1)").arg(m_connection->lastError().message()));
    const QDBusMessage owned = callBus(QStringLiteral("NameHasOwner"), {address.busName()});
    if (!answered(owned))
        return unreachable(QStringLiteral("the session bus: %1").arg(reason(owned)));
    if (!owned.arguments().value(0).toBool()) {
        if (ConversationOutcome started = startService(address.busName()); !started)
            return started;
    }
    const QDBusMessage owner = callBus(QStringLiteral("GetNameOwner"), {address.busName()});
    if (!answered(owner) || owner.arguments().value(0).toString().isEmpty())
        return unreachable(QStringLiteral("%1 left the session bus again").arg(address.busName())); // gone since
    m_peerProcess = owner.arguments().value(0).toString();
    m_peer = std::move(address);
    return {};
}

// An activatable service is started here, as a conversation connects to a running server. Left to
// auto-start on the first command instead, the bus would hold the commands until the service is up
// and drop them if the sender has exited by then, as the installer does right after close().
//
// A start that fails at once (the program could not be run, or ended before it took its name) is
// tried again: a program being replaced on disk, or one killed under memory pressure, fails one
// start and not the next. Left to the caller's next open(), the conversation would lose its first
// command and send the later ones to a service that never saw it (AddItem after a lost
// CreateGroup meets no current group). A start that ran out of time is not tried again.
ConversationOutcome DBusConversation::startService(const QString &busName)
{
    const QDBusMessage names = callBus(QStringLiteral("ListActivatableNames"), {});
    if (!answered(names))
        return unreachable(QStringLiteral("the session bus: %1").arg(reason(names)));
    if (!names.arguments().value(0).toStringList().contains(busName))
        return unreachable(QStringLiteral("nothing on the session bus owns or can start %1").arg(busName));
    for (int attempt = 1;; ++attempt) {
        const QDBusMessage reply = callBus(QStringLiteral("StartServiceByName"), {busName, 0u});
        if (answered(reply))
            return {};
        if (attempt == kStartAttempts || !reply.errorName().startsWith(kSpawnErrorPrefix))
            return unreachable(QStringLiteral("%1 did not start: %2").arg(busName, reason(reply)));
        const qint64 pause = kStartRetryMilliseconds * attempt;
        QThread::msleep(static_cast<unsigned long>(
            m_deadline.isForever() ? pause : std::clamp<qint64>(m_deadline.remainingTime(), 0, pause)));
    }
}

bool DBusConversation::isOpen() const
{
    return m_peer.has_value();
}

ConversationOutcome DBusConversation::execute(const QByteArray &command)
{
    if (!m_peer)
        return notSent(QStringLiteral("the conversation is not open"));
    const ConversationFailure lost = notSent(QStringLiteral("the command could not be sent"));
    // The partner has left: a command sent now would be lost without a word.
    const QDBusMessage alive = callBus(QStringLiteral("NameHasOwner"), {m_peerProcess});
    if (!answered(alive) || !alive.arguments().value(0).toBool())
        return lost;
    QDBusMessage call = QDBusMessage::createMethodCall(m_peerProcess, m_peer->objectPath(),
                                                       QLatin1String(BusAddress::kInterface),
                                                       QLatin1String(BusAddress::kExecuteMethod));
    call.setAutoStartService(false);
    QByteArray text = command;
    text.append('\0');
    call << text;
    // send() marks the call as wanting no reply and returns once the message is queued.
    if (!m_connection->send(call))
        return lost;
    return {};
}

void DBusConversation::close()
{
    if (!m_peer)
        return;
    // Calls leave in the order they were made, and the bus answers this one only after it has
    // taken every earlier message: once it returns, the commands are with the bus, not in our queue.
    callBus(QStringLiteral("Ping"), {}, kPeerInterface);
    m_peer.reset();
    m_peerProcess.clear();
}

} // namespace dde
