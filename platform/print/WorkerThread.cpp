#include "WorkerThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace print {
namespace {

bool onEventThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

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

void WorkerThread::runAndWait(std::function<void()> work)
{
    Job job{std::move(work), nullptr, false};
    const auto finished = [&] {
        const std::lock_guard lock(m_mutex);
        return job.done;
    };
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(&job);
    }
    m_queued.notify_one();

    if (onEventThread()) {
        // The worker posts an empty call when a job is done, so this never sleeps past the end
        // of the job; every event that arrives meanwhile is handled at once.
        while (!finished())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } else {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return job.done; });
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
        job->done = true;
        m_finished.notify_all();
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
    }
}

} // namespace print
