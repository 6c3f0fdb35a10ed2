#pragma once

#include "CupsScheduler.h"
#include "PrintError.h"
#include "StopSignal.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace print {

class LoginPrompt;

// What a task on the print worker came to: its value, or the message of its failure. A task
// may leave work to be done on the worker right after its outcome has been handed on.
template <typename T>
struct Outcome
{
    std::optional<T> value;
    QString failure;
    std::function<void(CupsScheduler &)> afterwards;
};

// Runs `work`, turning a print::PrintError into the outcome's failure.
template <typename T>
Outcome<T> attempt(const std::function<T()> &work)
{
    Outcome<T> outcome;
    try {
        outcome.value.emplace(work());
    } catch (const PrintError &error) {
        outcome.failure = QString::fromUtf8(error.what());
    }
    return outcome;
}

// The one thread that talks to the print scheduler: tasks run there one at a time, in the
// order posted, each request with its deadline (see CupsScheduler); their outcomes come back
// as queued calls on the thread of the object that asked, so nothing ever waits for the
// scheduler there. The thread is started by the first task.
//
// Going away, the worker lets the tasks it has finish while the scheduler answers, but gives
// up any request that has then waited more than a short grace for its answer, so that the
// program ends promptly whatever the scheduler does.
class PrintWorker final
{
public:
    static constexpr std::chrono::milliseconds kAnswerDeadline{10000};
    static constexpr std::chrono::milliseconds kQuitGrace{500};

    explicit PrintWorker(std::chrono::milliseconds deadline = kAnswerDeadline);
    ~PrintWorker();
    PrintWorker(const PrintWorker &) = delete;
    PrintWorker &operator=(const PrintWorker &) = delete;

    // Runs `task` on the worker; then `done` on the thread of `context` with its outcome,
    // unless `context` is gone by then; then the outcome's afterwards on the worker.
    template <typename T>
    void post(QObject *context, std::function<Outcome<T>(CupsScheduler &)> task,
              std::function<void(const Outcome<T> &)> done)
    {
        enqueue([task = std::move(task), done = std::move(done),
                 context = QPointer<QObject>(context)](CupsScheduler &scheduler) {
            auto outcome = std::make_shared<Outcome<T>>(task(scheduler));
            if (context)
                QMetaObject::invokeMethod(
                    context.data(), [done, outcome] { done(*outcome); }, Qt::QueuedConnection);
            if (outcome->afterwards)
                outcome->afterwards(scheduler);
        });
    }

    // Who is asked when the print server wants a login (see CupsScheduler::setLoginPrompt);
    // kept for as long as the worker's thread runs. Set before the first task.
    void setLoginPrompt(std::shared_ptr<LoginPrompt> prompt);

    // From now on every request may wait only the quit grace for its answer.
    void quit();
    // Gives up every request at once, and every task not yet begun.
    void stop();
    // Once quitting, when every request has been given up.
    std::optional<StopSignal::Clock::time_point> allGivenUpBy() const;

private:
    struct Shared;
    void enqueue(std::function<void(CupsScheduler &)> task);

    std::chrono::milliseconds m_deadline;
    std::shared_ptr<LoginPrompt> m_loginPrompt;
    std::shared_ptr<Shared> m_shared; // also held by the thread, which may outlive this
};

} // namespace print
