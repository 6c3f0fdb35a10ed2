#pragma once

#include "ProgramGroups.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QtDBus/qtdbusglobal.h>

namespace progman {

// The bus face of the program-group service: each Execute call carries one command text with its
// terminating zero. Callers do not wait for a reply, so none is sent.
//
// A conversation is one sender on the bus (its unique connection name): its current group is its
// own, and is forgotten when the sender leaves the bus.
class ProgmanService final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ledgra.dde.Conversation")
public:
    explicit ProgmanService(ProgramGroups &groups, QObject *parent = nullptr);

    // Starts following departures from the bus of that connection. Call it before the service's
    // name is taken, so that no client can leave unnoticed. False when the bus refused.
    bool watchDepartures(QDBusConnection connection);

public slots:
    Q_NOREPLY void Execute(const QByteArray &command);

private slots:
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    ProgramGroups &m_groups;
};

} // namespace progman
