#pragma once

#include "progman/ProgramGroups.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>
#include <QtDBus/qtdbusglobal.h>

namespace progman {

// The bus face of the program-group service: each Execute call carries one command text with its
// terminating zero. Callers do not wait for a reply, so none is sent.
//
// A conversation is one sender on the bus (its unique connection name): its current group is its
// own, and is forgotten when the sender leaves the bus.
//
// Texts are taken from the bus as they come and carried out from the event loop, one text of
// each conversation in turn, each conversation's in the order it sent them: a client that sends
// thousands of commands holds another one's up by one text at a time, not by all of its own.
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
    struct Waiting
    {
        QByteArray text;
        bool departure = false; // the conversation is over once what it sent before is done
    };
    void enqueue(const QString &conversation, Waiting waiting);
    void carryOutNext();

    ProgramGroups &m_groups;
    QHash<QString, QQueue<Waiting>> m_waiting; // by conversation
    QQueue<QString> m_turns;                   // the conversations with something waiting
    QTimer m_work;
};

} // namespace progman
