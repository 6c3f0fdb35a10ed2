#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QtDBus/qtdbusglobal.h>
#include <QString>

// A test double for the far side of a conversation: it owns the bus name and object path of a
// service and topic on its own connection to the session bus, and keeps every command it is sent,
// byte for byte, in the order they came, and whether any caller waited for a reply.
class RecordingService final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ledgra.dde.Conversation")
public:
    explicit RecordingService(const QString &service, const QString &topic);
    ~RecordingService() override;

    bool isRegistered() const { return m_registered; }
    const QList<QByteArray> &commands() const { return m_commands; }
    bool replyWanted() const { return m_replyWanted; }

public slots:
    Q_NOREPLY void Execute(const QByteArray &command);

private:
    QString m_connectionName;
    QDBusConnection m_connection;
    bool m_registered = false;
    QList<QByteArray> m_commands;
    bool m_replyWanted = false;
};
