#pragma once

#include "BusAddress.h"
#include "Conversation.h"

#include <QDBusConnection>

#include <optional>

namespace dde {

// A conversation carried over a D-Bus connection (the session bus in the programs, a private bus
// in tests). Each command is one method call that expects no reply, so execute() never waits for
// the service to carry it out.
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
};

} // namespace dde
