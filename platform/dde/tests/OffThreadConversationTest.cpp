// The conversation run off the calling thread: results come back in order, the caller's event loop
// runs while it waits, and an operation that outlasts the deadline is given up.
#include "OffThreadConversation.h"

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
    bool open() override
    {
        note(QStringLiteral("open"));
        std::unique_lock lock(m_seen->mutex);
        m_seen->released.wait(lock, [this] { return m_seen->openMayReturn; });
        m_open = true;
        return true;
    }
    bool isOpen() const override { return m_open; }
    QString errorString() const override { return m_open ? QString() : QStringLiteral("not yet"); }
    bool execute(const QByteArray &command) override
    {
        note(QString::fromLatin1(command));
        return m_open && command != "refused";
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

QStringList calls(Seen &seen)
{
    const std::lock_guard lock(seen.mutex);
    return seen.calls;
}

} // namespace

class OffThreadConversationTest final : public QObject
{
    Q_OBJECT
private slots:
    void operationsRunInOrderOffTheCallersThread();
    void anOperationPastTheDeadlineIsGivenUp();
};

void OffThreadConversationTest::operationsRunInOrderOffTheCallersThread()
{
    auto seen = std::make_shared<Seen>();
    {
        dde::OffThreadConversation conversation(
            std::make_unique<ScriptedConversation>(seen, std::this_thread::get_id()));
        conversation.setLink(QStringLiteral("S"), QStringLiteral("T"));
        QVERIFY(!conversation.isOpen());
        QVERIFY(!conversation.execute("early"));
        QVERIFY(conversation.open());
        QVERIFY(conversation.isOpen());
        QCOMPARE(conversation.errorString(), QString());
        QVERIFY(conversation.execute("one"));
        QVERIFY(!conversation.execute("refused"));
        conversation.close();
        QVERIFY(!conversation.isOpen());
        QCOMPARE(conversation.errorString(), QStringLiteral("not yet"));
    }
    QCOMPARE(calls(*seen), (QStringList{"S|T", "early", "open", "one", "refused", "close"}));
    QVERIFY(!seen->onCallersThread);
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
        conversation.setDeadline(QDeadlineTimer(1000));
        tick.start();
        elapsed.start();
        QVERIFY(!conversation.open());
        const qint64 openTook = elapsed.elapsed();
        tick.stop();
        QVERIFY2(openTook >= 1000 && openTook < 3000, qPrintable(QString::number(openTook)));
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QVERIFY(!conversation.isOpen());
        QVERIFY(!conversation.errorString().isEmpty());

        conversation.setDeadline(QDeadlineTimer(10000));
        elapsed.restart();
        QVERIFY(!conversation.open());
        QVERIFY(!conversation.execute("after"));
        conversation.close();
        QVERIFY(elapsed.elapsed() < 500);
    }
    QVERIFY(elapsed.elapsed() < 500);
    QCOMPARE(calls(*seen), (QStringList{"deadline", "open"}));
    // Let the held operation end, so the thread does too.
    {
        const std::lock_guard lock(seen->mutex);
        seen->openMayReturn = true;
    }
    seen->released.notify_all();
}

QTEST_GUILESS_MAIN(OffThreadConversationTest)
#include "OffThreadConversationTest.moc"
