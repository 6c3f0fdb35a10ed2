/*
 * Posts each sheet to the print worker as work that creates a job and sends its document, paired
 * with a function that takes the outcome into the counters. The work holds copies and the shared
 * m_halted flag instead of reading this object's members. That flag stops sheets already queued,
 * even before the failure's text has come back to m_failure.
 */
#include "SheetSender.h"

#include "PrintWorker.h"

namespace print {

SheetSender::SheetSender(PrintWorker &worker, QByteArray destination, JobOptions options)
    : m_worker(worker)
    , m_destination(std::move(destination))
    , m_options(std::move(options))
    , m_halted(std::make_shared<std::atomic<bool>>(false))
{
}

void SheetSender::send(QByteArray pdf)
{
    if (stopped())
        return;
    ++m_inFlight;
    m_worker.post<int>(
        this,
        [destination = m_destination, options = m_options, pdf = std::move(pdf),
         halted = m_halted](CupsScheduler &scheduler) {
            // Sheets queued behind one that failed are not sent.
            if (*halted)
                return Outcome<int>{std::nullopt, QString(), {}};
            // Stays 0 until createJob() returns, so only a failure after that leaves a job to
            // cancel.
            int job = 0;
            Outcome<int> outcome = attempt<int>([&] {
                job = scheduler.createJob(destination, options);
                scheduler.sendDocument(destination, job, pdf);
                return job;
            });
            if (!outcome.value)
                *halted = true;
            if (!outcome.value && job != 0) {
                outcome.afterwards = [destination, job](CupsScheduler &scheduler) {
                    attempt<int>([&] {
                        scheduler.cancelJob(destination, job);
                        return 0;
                    });
                };
            }
            return outcome;
        },
        [this](const Outcome<int> &outcome) {
            // A skipped sheet brings neither value nor failure text, and only lowers this count.
            --m_inFlight;
            if (outcome.value)
                ++m_sent;
            else if (m_failure.isEmpty() && !outcome.failure.isEmpty())
                m_failure = outcome.failure;
            emit progressed();
        });
}

} // namespace print
