#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

namespace dde {

// The client side of a conversation with a service that takes command strings.
class Conversation
{
public:
    virtual ~Conversation() = default;

    // Names the service and topic to talk to; takes effect at the next open().
    virtual void setLink(const QString &service, const QString &topic) = 0;
    // Bounds the waits of the operations that follow: one that cannot be done by then fails (open,
    // execute) or gives up (close). Until it is set, they wait as long as the bus lets them.
    virtual void setDeadline(QDeadlineTimer deadline) = 0;
    // Does nothing when open; otherwise connects. The caller may ignore the result.
    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    // Why the last open() failed, in plain words; empty when it succeeded.
    virtual QString errorString() const = 0;
    // Sends the command's bytes followed by a terminating zero, without waiting for the service
    // to carry it out. False at once when not open, or when the command could not be sent.
    virtual bool execute(const QByteArray &command) = 0;
    // Flushes what was sent, then disconnects.
    virtual void close() = 0;
};

} // namespace dde
