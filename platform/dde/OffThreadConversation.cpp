#include "dde/OffThreadConversation.h"

#include <QThread>

#include <algorithm>
#include <chrono>

namespace dde {
namespace {

// How long after the deadline an operation may still come back before it is given up.
constexpr std::chrono::milliseconds kGrace(500);

const QString kNoAnswerInTime = QStringLiteral("no answer in time");

ConversationReply givenUp(ConversationOperation operation)
{
    return {operation, ConversationFailure{ConversationError::NoAnswerInTime, kNoAnswerInTime}};
}

} // namespace

// Lives on the conversation's thread with the conversation underneath, and carries out each
// request there. It goes with its thread, so the conversation is closed there too: closing
// waits for the bus as well.
class ConversationWorker final : public QObject
{
    Q_OBJECT
public:
    explicit ConversationWorker(std::unique_ptr<Conversation> conversation)
        : m_conversation(std::move(conversation))
    {
    }

    void perform(const dde::ConversationRequest &request);

signals:
    void performed(quint64 id, const dde::ConversationReply &reply);

private:
    ConversationReply carryOut(const ConversationRequest &request);

    std::unique_ptr<Conversation> m_conversation;
};

void ConversationWorker::perform(const ConversationRequest &request)
{
    Q_ASSERT(QThread::currentThread() == thread());
    switch (request.kind) {
    case ConversationRequest::Kind::Link:
        return m_conversation->setLink(request.service, request.topic);
    case ConversationRequest::Kind::Deadline:
        return m_conversation->setDeadline(request.deadline);
    default:
        break;
    }
    ConversationReply reply = carryOut(request);
    reply.open = m_conversation->isOpen();
    emit performed(request.id, reply);
}

ConversationReply ConversationWorker::carryOut(const ConversationRequest &request)
{
    switch (request.kind) {
    case ConversationRequest::Kind::Open:
        return {ConversationOperation::Open, m_conversation->open()};
    case ConversationRequest::Kind::Execute:
        return {ConversationOperation::Execute, m_conversation->execute(request.command)};
    default: // Close: a link and a deadline are carried out by perform() alone
        m_conversation->close();
        return {ConversationOperation::Close, {}};
    }
}

OffThreadConversation::OffThreadConversation(std::unique_ptr<Conversation> conversation)
    : m_thread(new QThread)
    , m_worker(new ConversationWorker(std::move(conversation)))
{
    m_thread->setObjectName(QStringLiteral("conversation"));
    m_worker->moveToThread(m_thread);
    connect(this, &OffThreadConversation::requested, m_worker, &ConversationWorker::perform);
    connect(m_worker, &ConversationWorker::performed, this, &OffThreadConversation::performed);
    // Each goes once the thread has ended, whoever still waits for it or not.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_giveUp.setSingleShot(true);
    m_giveUp.setTimerType(Qt::PreciseTimer);
    connect(&m_giveUp, &QTimer::timeout, this, &OffThreadConversation::giveUpIfLate);
    m_thread->start();
}

OffThreadConversation::~OffThreadConversation()
{
    m_thread->quit();
    // A thread held in an operation given up is not waited for; it ends when that comes back.
    if (m_givenUp)
        return;
    m_thread->wait();
    disconnect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    delete m_thread;
}

void OffThreadConversation::setLink(const QString &service, const QString &topic)
{
    ConversationRequest request;
    request.kind = ConversationRequest::Kind::Link;
    request.service = service;
    request.topic = topic;
    send(std::move(request));
}

void OffThreadConversation::setDeadline(QDeadlineTimer deadline)
{
    m_deadline = deadline;
    ConversationRequest request;
    request.kind = ConversationRequest::Kind::Deadline;
    request.deadline = deadline;
    send(std::move(request));
}

void OffThreadConversation::open()
{
    ConversationRequest request;
    request.kind = ConversationRequest::Kind::Open;
    ask(ConversationOperation::Open, std::move(request));
}

void OffThreadConversation::execute(const QByteArray &command)
{
    ConversationRequest request;
    request.kind = ConversationRequest::Kind::Execute;
    request.command = command;
    ask(ConversationOperation::Execute, std::move(request));
}

void OffThreadConversation::close()
{
    ConversationRequest request;
    request.kind = ConversationRequest::Kind::Close;
    ask(ConversationOperation::Close, std::move(request));
}

void OffThreadConversation::send(ConversationRequest request)
{
    if (!m_givenUp)
        emit requested(request, QPrivateSignal());
}

void OffThreadConversation::ask(ConversationOperation operation, ConversationRequest request)
{
    if (m_givenUp)
        return answerLater(givenUp(operation));
    request.id = ++m_lastId;
    const QDeadlineTimer limit = m_deadline.isForever() ? m_deadline : m_deadline + kGrace.count();
    m_pending.push_back({request.id, operation, limit});
    send(std::move(request));
    watchPending();
}

void OffThreadConversation::performed(quint64 id, const ConversationReply &reply)
{
    // An answer that comes after its operation was given up has been answered already.
    if (m_pending.empty() || m_pending.front().id != id)
        return;
    m_pending.pop_front();
    m_open = reply.open;
    watchPending();
    emit answered(reply);
}

// Times the earliest limit of the operations under way.
void OffThreadConversation::watchPending()
{
    qint64 soonest = -1;
    for (const Pending &pending : m_pending) {
        if (!pending.limit.isForever())
            soonest = soonest < 0 ? pending.limit.remainingTime() : std::min(soonest, pending.limit.remainingTime());
    }
    if (soonest < 0)
        m_giveUp.stop();
    else
        m_giveUp.start(std::chrono::milliseconds(soonest));
}

void OffThreadConversation::giveUpIfLate()
{
    const bool late = std::any_of(m_pending.begin(), m_pending.end(),
                                  [](const Pending &pending) { return pending.limit.hasExpired(); });
    if (!late)
        return watchPending();
    m_givenUp = true;
    m_open = false;
    for (const Pending &pending : m_pending)
        answerLater(givenUp(pending.operation));
    m_pending.clear();
}

// Answers from the event loop, as the worker's do, so that a caller never meets an answer
// inside its own request.
void OffThreadConversation::answerLater(ConversationReply reply)
{
    QTimer::singleShot(0, this, [this, reply] { emit answered(reply); });
}

} // namespace dde

#include "OffThreadConversation.moc"
