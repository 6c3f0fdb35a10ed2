#pragma once

#include "BusAddress.h"
#include "Conversation.h"

#include <QDBusConnection>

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
class DBusConversation final : public Conversation
{
public:
    explicit DBusConversation(QDBusConnection connection);
    ~DBusConversation() override;

    DBusConversation(const DBusConversation &) = delete;
    DBusConversation &operator=(const DBusConversation &) = delete;

    void setLink(const QString &service, const QString &topic) override;
    bool open() override;
    bool isOpen() const override;
    bool execute(const QByteArray &command) override;
    void close() override;

private:
    bool startService(const QString &busName);

    QDBusConnection m_connection;
    QString m_service;
    QString m_topic;
    std::optional<BusAddress> m_peer; // set while the conversation is open
    QString m_peerProcess;            // the unique bus name of the instance talked to
};

} // namespace dde
