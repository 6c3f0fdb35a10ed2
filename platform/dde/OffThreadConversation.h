#pragma once

#include "Conversation.h"

#include <functional>
#include <memory>
#include <thread>

namespace dde {

// Runs another conversation on a thread of its own, so that a window's code can hold a
// conversation whose waits (for the bus, for a service being started) never freeze the window:
// each operation waits for its result with the calling thread's event loop running, and no longer
// than the deadline allows (the conversation's own waits end at the deadline; a short grace after
// it covers a wait that does not). An operation still running then is given up: it and every
// later operation fail at once, and the thread is left to finish on its own.
class OffThreadConversation final : public Conversation
{
public:
    explicit OffThreadConversation(std::unique_ptr<Conversation> conversation);
    ~OffThreadConversation() override;

    OffThreadConversation(const OffThreadConversation &) = delete;
    OffThreadConversation &operator=(const OffThreadConversation &) = delete;

    void setLink(const QString &service, const QString &topic) override;
    void setDeadline(QDeadlineTimer deadline) override;
    bool open() override;
    bool isOpen() const override;
    QString errorString() const override;
    bool execute(const QByteArray &command) override;
    void close() override;

private:
    struct Worker;
    struct Outcome;

    void post(std::function<void(Conversation &)> task);
    bool run(std::function<bool(Conversation &)> operation);

    std::shared_ptr<Worker> m_worker;
    std::thread m_thread;
    QDeadlineTimer m_deadline = QDeadlineTimer::Forever;
    bool m_open = false;
    bool m_givenUp = false;
    QString m_error;
};

} // namespace dde
