#pragma once

#include "dde/Conversation.h"

#include <QByteArray>
#include <QList>

// A conversation that is always open and records every command it is given, for the windows'
// tests; `commands` is shared so the test keeps it after the window took the conversation over.
// The window runs it on its conversation's thread: read `commands` once YES has been answered.
class RecordingConversation final : public dde::Conversation
{
public:
    explicit RecordingConversation(QList<QByteArray> &commands);

    void setLink(const QString &service, const QString &topic) override;
    void setDeadline(QDeadlineTimer) override {}
    dde::ConversationOutcome open() override;
    bool isOpen() const override;
    dde::ConversationOutcome execute(const QByteArray &command) override;
    void close() override;

private:
    QList<QByteArray> &m_commands;
    bool m_open = false;
};
