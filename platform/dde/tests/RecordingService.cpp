/*
 * Claims the object path and bus name of a service on a connection of its own, then appends each
 * incoming Execute payload to a list.
 */
#include "dde/tests/RecordingService.h"

#include "dde/BusAddress.h"

#include <QDBusMessage>
#include <QUuid>

RecordingService::RecordingService(const QString &service, const QString &topic)
    : m_connectionName(QStringLiteral("recorder-") + QUuid::createUuid().toString(QUuid::Id128))
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
{
    const dde::BusAddress address(service, topic);
    // The object is exported before the name is claimed, so a caller that finds the name owned
    // also finds Execute there.
    m_registered = address.isValid()
                   && m_connection.registerObject(address.objectPath(), this,
                                                  QDBusConnection::ExportAllSlots)
                   && m_connection.registerService(address.busName());
}

RecordingService::~RecordingService()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void RecordingService::Execute(const QByteArray &command)
{
    m_commands.append(command);
    m_replyWanted = m_replyWanted || message().isReplyRequired();
}
