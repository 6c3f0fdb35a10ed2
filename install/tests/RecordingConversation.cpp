/*
 * Appends each command given between open() and close() to the caller's list, with no real
 * connection.
 */
#include "RecordingConversation.h"

// Only a reference is kept, so the list must outlive this object.
RecordingConversation::RecordingConversation(QList<QByteArray> &commands)
    : commands_(commands)
{
}

void RecordingConversation::setLink(const QString &, const QString &) {}

bool RecordingConversation::open()
{
    open_ = true;
    return true;
}

bool RecordingConversation::isOpen() const
{
    return open_;
}

bool RecordingConversation::execute(const QByteArray &command)
{
    if (!open_)
        return false;
    commands_.append(command);
    return true;
}

void RecordingConversation::close()
{
    open_ = false;
}
