#pragma once

#include "dde/Conversation.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>

class QThread;

namespace dde {

class ConversationWorker;

enum class ConversationOperation { Open, Execute, Close };

// What one operation came to.
struct ConversationReply
{
    ConversationOperation operation = ConversationOperation::Open;
    ConversationOutcome outcome; // the failure, with its code and its words
    bool open = false;           // the conversation is open after it

    bool succeeded() const { return outcome.ok(); }
};

// One request to the worker; link and deadline are answered by nothing.
struct ConversationRequest
{
    enum class Kind { Link, Deadline, Open, Execute, Close };

    Kind kind = Kind::Open;
    quint64 id = 0;
    QString service;
    QString topic;
    QDeadlineTimer deadline;
    QByteArray command;
};

// A conversation run on a thread of its own, so that a window's code never waits for the bus or
// for a service being started: the conversation underneath lives with a worker on a QThread,
// each operation is a request queued to it, and each is answered by `answered` on the caller's
// thread, in the order asked. No answer comes later than the deadline allows: the conversation's
// own waits end at the deadline, and a short grace after it covers a wait that does not. An
// operation still running then is given up: it and every later operation are answered with
// NoAnswerInTime without reaching the conversation, and the thread is left to finish on its own.
class OffThreadConversation final : public QObject
{
    Q_OBJECT
public:
    explicit OffThreadConversation(std::unique_ptr<Conversation> conversation);
    ~OffThreadConversation() override;

    // Take effect at the next operation, as Conversation's do.
    void setLink(const QString &service, const QString &topic);
    void setDeadline(QDeadlineTimer deadline);
    // Each is answered once.
    void open();
    void execute(const QByteArray &command);
    void close();

    // As of the last answer: whether the conversation is open.
    bool isOpen() const { return m_open; }

signals:
    void answered(const dde::ConversationReply &reply);
    void requested(const dde::ConversationRequest &request, QPrivateSignal);

private:
    struct Pending
    {
        quint64 id;
        ConversationOperation operation;
        QDeadlineTimer limit;
    };

    void send(ConversationRequest request);
    void ask(ConversationOperation operation, ConversationRequest request);
    void performed(quint64 id, const dde::ConversationReply &reply);
    void watchPending();
    void giveUpIfLate();
    void answerLater(ConversationReply reply);

    QThread *m_thread;
    ConversationWorker *m_worker;
    QTimer m_giveUp;
    QDeadlineTimer m_deadline = QDeadlineTimer::Forever;
    std::deque<Pending> m_pending;
    quint64 m_lastId = 0;
    bool m_givenUp = false;
    bool m_open = false;
};

} // namespace dde
