#include "WorkerThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>

#include <utility>

namespace print {
namespace {

bool onEventThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Calls its action at the first request to quit the application (Qt's quit() sends QEvent::Quit
// to the application object) while it exists.
class QuitWatch final : public QObject
{
public:
    explicit QuitWatch(std::function<void()> action)
        : m_action(std::move(action))
    {
        if (m_action)
            QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_action && watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
            std::exchange(m_action, nullptr)();
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

WorkerThread::WorkerThread()
    : m_thread([this] { serve(); })
{
}

WorkerThread::~WorkerThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_queued.notify_one();
    m_thread.join();
}

void WorkerThread::runAndWait(std::function<void()> work, std::function<void()> onQuit)
{
    Job job{std::move(work), nullptr, false};
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(&job);
    }
    m_queued.notify_one();

    if (onEventThread()) {
        const QuitWatch quitWatch(std::move(onQuit));
        // The worker posts an empty call when a job is done, so this never sleeps past the end
        // of the job; every event that arrives meanwhile is handled at once.
        while (!job.done.load(std::memory_order_acquire))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } else {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return job.done.load(std::memory_order_acquire); });
    }
    if (job.error)
        std::rethrow_exception(job.error);
}

void WorkerThread::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stopping, and nothing left to do
        Job *job = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        try {
            job->work();
        } catch (...) {
            job->error = std::current_exception();
        }
        lock.lock();
        // The job belongs to the waiting thread, which may return as soon as this is set.
        job->done.store(true, std::memory_order_release);
        lock.unlock();
        // Woken without the lock held, so that the waiting thread does not wake only to wait
        // for it.
        m_finished.notify_all();
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
        lock.lock();
    }
}

} // namespace print
