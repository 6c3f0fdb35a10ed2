#include "OffThreadConversation.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

namespace dde {
namespace {

// How long after the deadline an operation may still come back before it is given up.
constexpr std::chrono::milliseconds kGrace(500);
// How often the waiting event loop looks for the result.
constexpr std::chrono::milliseconds kPoll(10);

} // namespace

struct OffThreadConversation::Worker
{
    std::unique_ptr<Conversation> conversation;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void(Conversation &)>> tasks;
    bool stopping = false;

    void loop()
    {
        for (;;) {
            std::function<void(Conversation &)> task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !tasks.empty(); });
                if (tasks.empty())
                    break;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task(*conversation);
        }
        // Closed here, not on the owner's thread: closing waits for the bus too.
        conversation.reset();
    }
};

// What an operation found, read on the worker's thread right after it.
struct OffThreadConversation::Outcome
{
    bool result = false;
    bool open = false;
    QString error;
};

OffThreadConversation::OffThreadConversation(std::unique_ptr<Conversation> conversation)
    : m_worker(std::make_shared<Worker>())
{
    m_worker->conversation = std::move(conversation);
    m_thread = std::thread([worker = m_worker] { worker->loop(); });
}

OffThreadConversation::~OffThreadConversation()
{
    {
        const std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
    }
    m_worker->wake.notify_all();
    // A thread stuck in an operation given up is not waited for; it owns what it uses.
    if (m_givenUp)
        m_thread.detach();
    else
        m_thread.join();
}

void OffThreadConversation::post(std::function<void(Conversation &)> task)
{
    {
        const std::lock_guard lock(m_worker->mutex);
        m_worker->tasks.push_back(std::move(task));
    }
    m_worker->wake.notify_one();
}

bool OffThreadConversation::run(std::function<bool(Conversation &)> operation)
{
    if (m_givenUp)
        return false;
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> future = promise->get_future();
    post([promise, operation = std::move(operation)](Conversation &conversation) {
        Outcome outcome;
        outcome.result = operation(conversation);
        outcome.open = conversation.isOpen();
        outcome.error = conversation.errorString();
        promise->set_value(std::move(outcome));
    });

    const auto ready = [&future] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    const QDeadlineTimer limit = m_deadline.isForever() ? m_deadline : m_deadline + kGrace.count();
    if (!ready()) {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kPoll);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (ready() || limit.hasExpired())
                loop.quit();
        });
        poll.start();
        loop.exec();
    }
    // The loop also ends when the application is asked to quit; the wait goes on without it.
    while (!ready() && !limit.hasExpired())
        future.wait_for(kPoll);
    if (!ready()) {
        m_givenUp = true;
        m_open = false;
        m_error = QStringLiteral("no answer in time");
        return false;
    }
    const Outcome outcome = future.get();
    m_open = outcome.open;
    m_error = outcome.error;
    return outcome.result;
}

void OffThreadConversation::setLink(const QString &service, const QString &topic)
{
    if (m_givenUp)
        return;
    post([service, topic](Conversation &conversation) { conversation.setLink(service, topic); });
}

void OffThreadConversation::setDeadline(QDeadlineTimer deadline)
{
    m_deadline = deadline;
    if (m_givenUp)
        return;
    post([deadline](Conversation &conversation) { conversation.setDeadline(deadline); });
}

bool OffThreadConversation::open()
{
    return run([](Conversation &conversation) { return conversation.open(); });
}

bool OffThreadConversation::isOpen() const
{
    return m_open;
}

QString OffThreadConversation::errorString() const
{
    return m_error;
}

bool OffThreadConversation::execute(const QByteArray &command)
{
    return run([command](Conversation &conversation) { return conversation.execute(command); });
}

void OffThreadConversation::close()
{
    run([](Conversation &conversation) {
        conversation.close();
        return true;
    });
}

} // namespace dde
