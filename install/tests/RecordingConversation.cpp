#include "RecordingConversation.h"

RecordingConversation::RecordingConversation(QList<QByteArray> &commands)
    : commands_(commands)
{
}

void RecordingConversation::setLink(const QString &, const QString &) {}

dde::ConversationOutcome RecordingConversation::open()
{
    open_ = true;
    return {};
}

bool RecordingConversation::isOpen() const
{
    return open_;
}

dde::ConversationOutcome RecordingConversation::execute(const QByteArray &command)
{
    if (!open_)
        return dde::ConversationFailure{dde::ConversationError::NotSent, QStringLiteral("not open")};
    commands_.append(command);
    return {};
}

void RecordingConversation::close()
{
    open_ = false;
}
