#include "install/tests/RecordingConversation.h"

RecordingConversation::RecordingConversation(QList<QByteArray> &commands)
    : m_commands(commands)
{
}

void RecordingConversation::setLink(const QString &, const QString &) {}

dde::ConversationOutcome RecordingConversation::open()
{
    m_open = true;
    return {};
}

bool RecordingConversation::isOpen() const
{
    return m_open;
}

dde::ConversationOutcome RecordingConversation::execute(const QByteArray &command)
{
    if (!m_open)
        return dde::ConversationFailure{dde::ConversationError::NotSent, QStringLiteral("not open")};
    m_commands.append(command);
    return {};
}

void RecordingConversation::close()
{
    m_open = false;
}
