#pragma once

#include "dde/BusAddress.h"
#include "dde/Conversation.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <functional>
#include <memory>
#include <optional>

namespace dde {

// A conversation carried over a D-Bus connection (the session bus in the programs, a private bus
// in tests). Each command is one method call that expects no reply, so execute() never waits for
// the service to carry it out.
//
// A conversation is with one running instance of the service: open() takes the unique name of the
// process that owns the service's name then, and every command goes to that process. Should it
// leave the bus, the conversation's commands fail; they never start or reach another instance,
// which would know nothing of what this conversation said before (its current group).
//
// Its calls block until the bus answers or the deadline passes: a window's code runs it off its
// own thread (OffThreadConversation).
class DBusConversation final : public Conversation
{
public:
    explicit DBusConversation(QDBusConnection connection);
    // Connects at the first open(), on the thread that opens: connecting waits for the bus too.
    explicit DBusConversation(std::function<QDBusConnection()> connect);
    // A conversation on the user's session bus, connected at the first open().
    static std::unique_ptr<DBusConversation> onSessionBus();
    ~DBusConversation() override;

    DBusConversation(const DBusConversation &) = delete;
    DBusConversation &operator=(const DBusConversation &) = delete;

    void setLink(const QString &service, const QString &topic) override;
    void setDeadline(QDeadlineTimer deadline) override;
    ConversationOutcome open() override;
    bool isOpen() const override;
    ConversationOutcome execute(const QByteArray &command) override;
    void close() override;

private:
    bool connected();
    ConversationOutcome startService(const QString &busName);
    // A call to the bus itself, waiting at most until the deadline; an error reply when it passed.
    QDBusMessage callBus(const QString &method, const QVariantList &arguments,
                         const QString &interface = {});

    std::function<QDBusConnection()> m_connect;
    std::optional<QDBusConnection> m_connection;
    QDeadlineTimer m_deadline = QDeadlineTimer::Forever;
    QString m_service;
    QString m_topic;
    std::optional<BusAddress> m_peer; // set while the conversation is open
    QString m_peerProcess;            // the unique bus name of the instance talked to
};

} // namespace dde
