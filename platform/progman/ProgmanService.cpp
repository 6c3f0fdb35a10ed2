#include "progman/ProgmanService.h"

#include <QDBusMessage>

namespace progman {

ProgmanService::ProgmanService(ProgramGroups &groups, QObject *parent)
    : QObject(parent)
    , m_groups(groups)
{
    m_work.setInterval(0);
    connect(&m_work, &QTimer::timeout, this, &ProgmanService::carryOutNext);
}

// Every name that loses its owner, not only the senders seen so far: a client may have sent its
// commands and left before the service got to the first of them, and a match added then would
// come too late. The bus sends a sender's departure after everything that sender sent, and the
// departure waits behind what it sent, so a conversation is never forgotten before its last
// command was carried out.
bool ProgmanService::watchDepartures(QDBusConnection connection)
{
    return connection.connect(QStringLiteral("org.freedesktop.DBus"),
                              QStringLiteral("/org/freedesktop/DBus"),
                              QStringLiteral("org.freedesktop.DBus"),
                              QStringLiteral("NameOwnerChanged"), this,
                              SLOT(nameOwnerChanged(QString,QString,QString)));
}

void ProgmanService::Execute(const QByteArray &command)
{
    enqueue(message().service(), {command});
}

void ProgmanService::nameOwnerChanged(const QString &name, const QString &, const QString &newOwner)
{
    if (!newOwner.isEmpty() || !name.startsWith(u':'))
        return;
    if (m_waiting.contains(name))
        enqueue(name, {QByteArray(), true});
    else
        m_groups.endConversation(name);
}

void ProgmanService::enqueue(const QString &conversation, Waiting waiting)
{
    QQueue<Waiting> &queue = m_waiting[conversation];
    if (queue.isEmpty())
        m_turns.enqueue(conversation);
    queue.enqueue(std::move(waiting));
    if (!m_work.isActive())
        m_work.start();
}

// One text per round of the event loop, so that the bus's calls keep coming in between.
void ProgmanService::carryOutNext()
{
    if (m_turns.isEmpty()) {
        m_work.stop();
        return;
    }
    const QString conversation = m_turns.dequeue();
    QQueue<Waiting> &queue = m_waiting[conversation];
    const Waiting next = queue.dequeue();
    if (queue.isEmpty())
        m_waiting.remove(conversation);
    else
        m_turns.enqueue(conversation);
    if (next.departure)
        m_groups.endConversation(conversation);
    else
        static_cast<void>(m_groups.execute(conversation, next.text)); // logged; the sender waits for no answer
}

} // namespace progman
