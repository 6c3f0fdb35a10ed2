#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

namespace dde {

// Why an operation of a conversation failed.
enum class ConversationError {
    Unreachable,    // open: no partner to talk to (no bus, no service, it did not start)
    NotSent,        // execute: not open, or the command could not be sent
    NoAnswerInTime, // the operation outlasted its deadline and was given up
};

using ConversationFailure = base::Failure<ConversationError, QString>;
using ConversationOutcome = base::Outcome<ConversationError, QString>;

// The client side of a conversation with a service that takes command strings. A failure says
// in plain words why.
class Conversation
{
public:
    virtual ~Conversation() = default;

    // Names the service and topic to talk to; takes effect at the next open().
    virtual void setLink(const QString &service, const QString &topic) = 0;
    // Bounds the waits of the operations that follow: one that cannot be done by then fails (open,
    // execute) or gives up (close). Until it is set, they wait as long as the bus lets them.
    virtual void setDeadline(QDeadlineTimer deadline) = 0;
    // Does nothing when open; otherwise connects, or fails with Unreachable.
    virtual ConversationOutcome open() = 0;
    virtual bool isOpen() const = 0;
    // Sends the command's bytes followed by a terminating zero, without waiting for the service
    // to carry it out. Fails with NotSent at once when not open, or when the command could not be
    // sent.
    virtual ConversationOutcome execute(const QByteArray &command) = 0;
    // Flushes what was sent, then disconnects.
    virtual void close() = 0;
};

} // namespace dde
