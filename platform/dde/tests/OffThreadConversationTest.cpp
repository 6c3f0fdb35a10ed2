// The conversation run off the calling thread: answers come back in order as signals, the
// caller's event loop runs while it waits, and an operation that outlasts the deadline is given up.
#include "dde/OffThreadConversation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the conversation underneath saw, shared with the test, which outlives the conversation.
struct Seen
{
    std::mutex mutex;
    QStringList calls;
    bool onCallersThread = false;
    // open() waits until this is set (true when nothing should hold it).
    std::condition_variable released;
    bool openMayReturn = true;
};

class ScriptedConversation final : public dde::Conversation
{
public:
    ScriptedConversation(std::shared_ptr<Seen> seen, std::thread::id callersThread)
        : m_seen(std::move(seen))
        , m_callersThread(callersThread)
    {
    }
    void setLink(const QString &service, const QString &topic) override { note(service + u'|' + topic); }
    void setDeadline(QDeadlineTimer) override { note(QStringLiteral("deadline")); }
    dde::ConversationOutcome open() override
    {
        note(QStringLiteral("open"));
        std::unique_lock lock(m_seen->mutex);
        m_seen->released.wait(lock, [this] { return m_seen->openMayReturn; });
        m_open = true;
        return {};
    }
    bool isOpen() const override { return m_open; }
    dde::ConversationOutcome execute(const QByteArray &command) override
    {
        note(QString::fromLatin1(command));
        if (m_open && command != "refused")
            return {};
        return dde::ConversationFailure{dde::ConversationError::NotSent,
                                        m_open ? QStringLiteral("refused") : QStringLiteral("not yet")};
    }
    void close() override
    {
        note(QStringLiteral("close"));
        m_open = false;
    }

private:
    void note(const QString &call)
    {
        const std::lock_guard lock(m_seen->mutex);
        m_seen->calls.append(call);
        m_seen->onCallersThread = m_seen->onCallersThread || std::this_thread::get_id() == m_callersThread;
    }

    std::shared_ptr<Seen> m_seen;
    std::thread::id m_callersThread;
    bool m_open = false;
};

// Lets a held open() return.
void release(Seen &seen)
{
    {
        const std::lock_guard lock(seen.mutex);
        seen.openMayReturn = true;
    }
    seen.released.notify_all();
}

// When a check has failed, lets the held open() go, so that what follows never waits for it.
class ReleaseOnFailure final
{
public:
    explicit ReleaseOnFailure(Seen &seen)
        : m_seen(seen)
    {
    }
    ~ReleaseOnFailure()
    {
        if (QTest::currentTestFailed())
            release(m_seen);
    }

private:
    Seen &m_seen;
};

QStringList calls(Seen &seen)
{
    const std::lock_guard lock(seen.mutex);
    return seen.calls;
}

// The answers of a conversation, as they come on the test's thread.
class Answers final
{
public:
    explicit Answers(dde::OffThreadConversation &conversation)
    {
        QObject::connect(&conversation, &dde::OffThreadConversation::answered, &conversation,
                         [this](const dde::ConversationReply &reply) { m_replies.append(reply); });
    }

    // Waits, with the event loop running, until `count` answers have come in all.
    bool waitFor(int count, int milliseconds = 5000)
    {
        return QTest::qWaitFor([&] { return m_replies.size() >= count; }, milliseconds);
    }
    const QList<dde::ConversationReply> &replies() const { return m_replies; }
    bool lastSucceeded() const { return !m_replies.isEmpty() && m_replies.last().succeeded(); }
    // Why the last operation failed, in the words of the conversation underneath.
    QString lastFailure() const
    {
        if (m_replies.isEmpty() || m_replies.last().succeeded())
            return {};
        return m_replies.last().outcome.failure().text;
    }

private:
    QList<dde::ConversationReply> m_replies;
};

} // namespace

class OffThreadConversationTest final : public QObject
{
    Q_OBJECT
private slots:
    void operationsRunInOrderOffTheCallersThread();
    void operationsAskedTogetherAreAnsweredInOrder();
    void anOperationPastTheDeadlineIsGivenUp();
};

void OffThreadConversationTest::operationsRunInOrderOffTheCallersThread()
{
    auto seen = std::make_shared<Seen>();
    {
        dde::OffThreadConversation conversation(
            std::make_unique<ScriptedConversation>(seen, std::this_thread::get_id()));
        Answers answers(conversation);
        conversation.setLink(QStringLiteral("S"), QStringLiteral("T"));
        QVERIFY(!conversation.isOpen());
        conversation.execute("early");
        QVERIFY(answers.waitFor(1));
        QVERIFY(!answers.lastSucceeded());
        QCOMPARE(answers.lastFailure(), QStringLiteral("not yet"));
        conversation.open();
        QVERIFY(answers.waitFor(2));
        QVERIFY(answers.lastSucceeded());
        QVERIFY(conversation.isOpen());
        conversation.execute("one");
        QVERIFY(answers.waitFor(3));
        QVERIFY(answers.lastSucceeded());
        conversation.execute("refused");
        QVERIFY(answers.waitFor(4));
        QVERIFY(!answers.lastSucceeded());
        QCOMPARE(answers.lastFailure(), QStringLiteral("refused"));
        conversation.close();
        QVERIFY(answers.waitFor(5));
        QVERIFY(!conversation.isOpen());
    }
    QCOMPARE(calls(*seen), (QStringList{"S|T", "early", "open", "one", "refused", "close"}));
    QVERIFY(!seen->onCallersThread);
}

// Asked one after the other without waiting, the operations are carried out and answered in the
// order asked.
void OffThreadConversationTest::operationsAskedTogetherAreAnsweredInOrder()
{
    auto seen = std::make_shared<Seen>();
    dde::OffThreadConversation conversation(std::make_unique<ScriptedConversation>(seen, std::this_thread::get_id()));
    Answers answers(conversation);
    conversation.open();
    conversation.execute("one");
    conversation.execute("refused");
    conversation.close();
    QVERIFY(answers.waitFor(4));
    QStringList outcomes;
    for (const dde::ConversationReply &reply : answers.replies()) {
        const char *operation = reply.operation == dde::ConversationOperation::Open      ? "open"
                                : reply.operation == dde::ConversationOperation::Execute ? "execute"
                                                                                         : "close";
        outcomes << QLatin1String(operation) + (reply.succeeded() ? u'+' : u'-');
    }
    QCOMPARE(outcomes, (QStringList{"open+", "execute+", "execute-", "close+"}));
    QCOMPARE(answers.replies().at(2).outcome.failure().code, dde::ConversationError::NotSent);
    QCOMPARE(calls(*seen), (QStringList{"open", "one", "refused", "close"}));
}

// open() holds on past the deadline: the caller's loop runs meanwhile, open() fails shortly after
// the deadline, what follows fails at once without reaching the conversation underneath, and
// the conversation goes without waiting for the operation still held.
void OffThreadConversationTest::anOperationPastTheDeadlineIsGivenUp()
{
    auto seen = std::make_shared<Seen>();
    seen->openMayReturn = false;
    QElapsedTimer elapsed;
    int ticks = 0;
    QTimer tick;
    tick.setInterval(20);
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    {
        dde::OffThreadConversation conversation(
            std::make_unique<ScriptedConversation>(seen, std::this_thread::get_id()));
        const ReleaseOnFailure releaseOnFailure(*seen);
        Answers answers(conversation);
        conversation.setDeadline(QDeadlineTimer(1000));
        tick.start();
        elapsed.start();
        conversation.open();
        QVERIFY(answers.waitFor(1, 10000));
        const qint64 openTook = elapsed.elapsed();
        tick.stop();
        QVERIFY(!answers.lastSucceeded());
        QVERIFY2(openTook >= 1000 && openTook < 3000, qPrintable(QString::number(openTook)));
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QVERIFY(!conversation.isOpen());
        QCOMPARE(answers.lastFailure(), QStringLiteral("no answer in time"));

        conversation.setDeadline(QDeadlineTimer(10000));
        elapsed.restart();
        conversation.open();
        conversation.execute("after");
        conversation.close();
        QVERIFY(answers.waitFor(4));
        QVERIFY(elapsed.elapsed() < 500);
        for (const dde::ConversationReply &reply : answers.replies()) {
            QVERIFY(!reply.succeeded());
            QCOMPARE(reply.outcome.failure().code, dde::ConversationError::NoAnswerInTime);
        }
    }
    QVERIFY(elapsed.elapsed() < 500);
    QCOMPARE(calls(*seen), (QStringList{"deadline", "open"}));
    // Let the held operation end, so the thread does too.
    release(*seen);
}

QTEST_GUILESS_MAIN(OffThreadConversationTest)
#include "OffThreadConversationTest.moc"
