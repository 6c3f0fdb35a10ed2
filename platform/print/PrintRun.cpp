#include "PrintRun.h"

#include "LocalePaper.h"
#include "LoginPrompt.h"
#include "PrintError.h"
#include "SheetPdf.h"

#include <QBuffer>
#include <QMetaObject>

#include <algorithm>
#include <ctime>
#include <thread>

namespace print {
namespace {

using Clock = StopSignal::Clock;

// Jobs looked up after a lost answer are the run's own only if they came after it began: a
// leeway wide enough for the moment between the run's start and its first request, and no
// wider, since an unnamed job of the user's from a run just before (one waiting on a paused
// printer) must never be taken for one of this run's and cancelled. A print server whose clock
// stands further apart may then leave such a job to its own time-out.
constexpr long kClockLeeway = 2;
// Between tries to reach a scheduler that stopped answering during the cleanup.
constexpr std::chrono::milliseconds kRetryPause{500};
// A job whose creation went unanswered may show up a moment after the scheduler answers again:
// the queue is looked at twice, this far apart, before the run says it found none.
constexpr std::chrono::milliseconds kSecondLook{1000};

// Sleeps on the run's thread, waking early when the run is abandoned.
void pause(std::chrono::milliseconds length, const StopSignal &stop)
{
    const auto until = Clock::now() + length;
    while (Clock::now() < until && !stop.abandoned())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace

QString RunResult::message() const
{
    const QString name = QString::fromUtf8(printer);
    if (succeeded()) {
        const QString sent = sheetsSent == 1 ? QStringLiteral("1 sheet was sent to %1").arg(name)
                                             : QStringLiteral("%1 sheets were sent to %2").arg(sheetsSent).arg(name);
        if (!printerPaused)
            return sent;
        return sent + QStringLiteral("; the printer is paused: the sheets wait in its queue until it is resumed");
    }
    const QString reason = failure.isEmpty() ? QString::fromLatin1(kPrintingStopped) : failure;
    if (!started)
        return reason;
    QString text = stoppedRunMessage(reason, sheetsSent);
    if (sheetMayBeWaiting && name.isEmpty())
        text += QStringLiteral("; one more sheet may still be waiting in the printer's queue");
    else if (sheetMayBeWaiting)
        text += QStringLiteral("; one more sheet may still be waiting in the queue of %1").arg(name);
    return text;
}

PrintRun::PrintRun(Timing timing, std::shared_ptr<LoginPrompt> login)
    : m_timing(timing)
    , m_login(std::move(login))
{
}

PrintRun::~PrintRun() = default;

CupsScheduler &PrintRun::scheduler()
{
    if (!m_scheduler) {
        m_scheduler = std::make_unique<CupsScheduler>(m_timing.deadline, m_stop);
        m_scheduler->setLoginPrompt(m_login.get());
    }
    return *m_scheduler;
}

void PrintRun::stop()
{
    if (m_stop.stopRequested())
        return;
    // The request under way gets two thirds of the wait, the cleanup after it the rest (libcups
    // waits up to a second on its own in places, so a cut may land late).
    m_stop.stopBy(Clock::now() + m_timing.stopWait * 2 / 3);
    // Heard at once when the run is between sheets; after the request under way otherwise.
    QMetaObject::invokeMethod(this, &PrintRun::stopRequested, Qt::QueuedConnection);
}

void PrintRun::abandon()
{
    m_stop.abandon();
    QMetaObject::invokeMethod(this, &PrintRun::stopRequested, Qt::QueuedConnection);
}

void PrintRun::stopRequested()
{
    // A run waiting for its next sheet ends now; one sending ends when the send comes back.
    if (m_phase == Phase::Printing && !m_sending)
        finish();
}

const std::vector<Destination> &PrintRun::destinations()
{
    if (!m_destinations)
        m_destinations = scheduler().destinations();
    return *m_destinations;
}

const PrinterDetails &PrintRun::detailsOf(const QByteArray &printer)
{
    auto found = m_details.find(printer);
    if (found == m_details.end())
        found = m_details.emplace(printer, scheduler().details(printer)).first;
    return found->second;
}

void PrintRun::listPrinters()
{
    try {
        emit printersListed(destinations(), QString());
    } catch (const PrintError &error) {
        emit printersListed({}, QString::fromUtf8(error.what()));
    }
}

void PrintRun::askDetails(const QByteArray &printer)
{
    try {
        emit detailsAnswered(printer, detailsOf(printer), QString());
    } catch (const PrintError &error) {
        emit detailsAnswered(printer, {}, QString::fromUtf8(error.what()));
    }
}

Destination PrintRun::chosenDestination(const QByteArray &wanted)
{
    const std::vector<Destination> &listed = destinations();
    if (listed.empty())
        throw PrintError(kNoPrinterInstalled);
    const QByteArray name = wanted.isEmpty() ? preselectedPrinter(listed, {}) : wanted;
    const auto exact = std::find_if(listed.begin(), listed.end(),
                                    [&](const Destination &d) { return d.name == name; });
    if (exact != listed.end())
        return *exact;
    // Queue names are told apart without regard to case, as the scheduler does.
    const auto alike = std::find_if(listed.begin(), listed.end(), [&](const Destination &d) {
        return d.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (alike != listed.end())
        return *alike;
    throw PrintError("There is no printer " + name.toStdString()
                     + "; lpstat -e lists the printers there are");
}

void PrintRun::prepare(const RunSettings &settings)
{
    const Destination destination = chosenDestination(settings.printer);
    const PrinterDetails &details = detailsOf(destination.name);
    const PropertyChoice choice =
        settings.properties.value_or(startingChoice(details, destination.options, std::nullopt));
    m_printer = destination.name;
    // The details are the fresher word on the printer's state.
    const PrinterState state = details.state.value_or(destination.state);
    m_printerPaused = state.activity == PrinterState::Activity::Paused;
    m_options = jobOptionsOf({destination.name, settings.copies, choice.paper, choice.resolution},
                             destination.options);
    m_layout = pageLayoutOf(details, choice.paper, localePaper());
    m_dotsPerInch = dotsPerInchOf(choice.resolution);
    // The printable area as the PDF writer lays it out.
    QBuffer scratch;
    scratch.open(QIODevice::WriteOnly);
    m_printable = SheetPdf(scratch, m_layout, m_dotsPerInch, 1).pageSize();
}

void PrintRun::start(const RunSettings &settings)
{
    if (m_phase != Phase::Choosing)
        return;
    m_phase = Phase::Printing;
    m_since = long(std::time(nullptr)) - kClockLeeway;
    m_printer = settings.printer;
    try {
        if (m_stop.stopRequested())
            throw PrintError(kPrintingStopped);
        prepare(settings);
    } catch (const PrintError &error) {
        if (!m_stop.stopRequested())
            m_failure = QString::fromUtf8(error.what());
        finish();
        return;
    }
    m_started = true;
    emit ready(m_printable, m_dotsPerInch);
    for (int i = 0; i < kSheetsAhead && m_phase == Phase::Printing; ++i)
        emit wantsSheet();
}

void PrintRun::addSheet(const Sheet &sheet)
{
    if (m_phase != Phase::Printing || m_noMoreSheets)
        return;
    m_queue.push_back(sheet);
    scheduleSend();
}

void PrintRun::endSheets()
{
    if (m_phase != Phase::Printing)
        return;
    m_noMoreSheets = true;
    if (!m_sending && m_queue.empty())
        finish();
}

void PrintRun::scheduleSend()
{
    if (m_sending)
        return;
    m_sending = true;
    // Queued, so that the calls that came meanwhile (a sheet, the end, a stop) are taken first.
    QMetaObject::invokeMethod(this, &PrintRun::sendNext, Qt::QueuedConnection);
}

QByteArray PrintRun::pdfOf(const Sheet &sheet)
{
    if (!m_lastPdf.isEmpty() && sheet == m_lastSheet)
        return m_lastPdf;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int pen = sheet.empty() ? 1 : sheet.front().pen;
    QRgb colour = DrawnLine().colour;
    SheetPdf pdf(buffer, m_layout, m_dotsPerInch, pen);
    for (const DrawnLine &line : sheet) {
        if (line.pen != pen)
            pdf.setPenWidth(pen = line.pen);
        if (line.colour != colour)
            pdf.setLineColour(colour = line.colour);
        pdf.drawLine(line.from, line.to);
    }
    pdf.finish();
    m_lastSheet = sheet;
    m_lastPdf = buffer.data();
    return m_lastPdf;
}

void PrintRun::sendNext()
{
    m_sending = false;
    if (m_phase != Phase::Printing)
        return;
    if (m_stop.stopRequested() || m_queue.empty()) {
        if (m_stop.stopRequested() || m_noMoreSheets)
            finish();
        return;
    }
    m_sending = true;
    const Sheet sheet = std::move(m_queue.front());
    m_queue.pop_front();
    int job = 0;
    try {
        const QByteArray pdf = pdfOf(sheet);
        job = scheduler().createJob(m_printer, m_options);
        m_highestJob = std::max(m_highestJob, job);
        // A stop that came while the job was created leaves it without its document.
        if (m_stop.stopRequested())
            throw PrintError(kPrintingStopped);
        scheduler().sendDocument(m_printer, job, pdf);
        ++m_sent;
        emit sheetSent(m_sent);
    } catch (const PrintError &error) {
        const bool unknown = error.outcome() == PrintError::Outcome::Unknown;
        if (job == 0)
            m_unsettled.jobMayExist = unknown;
        else
            m_unsettled = {job, unknown, false};
        if (!m_stop.stopRequested())
            m_failure = QString::fromUtf8(error.what());
        m_sending = false;
        finish();
        return;
    }
    m_sending = false;
    if (m_stop.stopRequested() || (m_noMoreSheets && m_queue.empty())) {
        finish();
        return;
    }
    if (!m_noMoreSheets)
        emit wantsSheet();
    if (!m_queue.empty())
        scheduleSend();
}

// Learns what became of the job the run left unsettled, cancelling it or counting its sheet;
// false when the scheduler did not answer by `limit`.
bool PrintRun::settle(Clock::time_point limit)
{
    CupsScheduler &cups = scheduler();
    cups.setCleanupLimit(limit);
    bool looked = false;
    while (m_unsettled.job != 0 || m_unsettled.jobMayExist) {
        if (Clock::now() >= limit || m_stop.abandoned()) {
            cups.clearCleanupLimit();
            return false;
        }
        try {
            if (m_unsettled.job != 0) {
                if (m_unsettled.documentMayBeIn) {
                    const CupsScheduler::JobState state = cups.jobState(m_printer, m_unsettled.job);
                    if (state == CupsScheduler::JobState::HasDocument)
                        ++m_sent;
                    else if (state == CupsScheduler::JobState::AwaitingDocument)
                        cups.cancelJob(m_printer, m_unsettled.job);
                } else {
                    cups.cancelJob(m_printer, m_unsettled.job);
                }
                m_unsettled.job = 0;
            }
            if (m_unsettled.jobMayExist) {
                const std::vector<int> jobs = cups.unheardJobs(m_printer, m_highestJob, m_since);
                for (int job : jobs)
                    cups.cancelJob(m_printer, job);
                if (!jobs.empty() || looked) {
                    m_unsettled.jobMayExist = false;
                } else {
                    looked = true;
                    pause(kSecondLook, m_stop);
                }
            }
        } catch (const PrintError &error) {
            if (error.cause() == PrintError::Cause::Answered) {
                // The scheduler answered, and said no: the job is past cancelling (done,
                // or gone). Nothing more can be learnt of it.
                m_unsettled = {};
                break;
            }
            pause(kRetryPause, m_stop);
        }
    }
    cups.clearCleanupLimit();
    return true;
}

void PrintRun::finish()
{
    if (m_phase == Phase::Finished)
        return;
    m_phase = Phase::Finished;
    m_queue.clear();
    if (m_unsettled.job != 0 || m_unsettled.jobMayExist) {
        const Clock::time_point limit = m_stop.stopRequested() ? m_stop.limit() + m_timing.stopWait / 3
                                                               : Clock::now() + m_timing.recovery;
        m_sheetMayBeWaiting = !settle(limit);
    }
    RunResult result;
    result.printer = m_printer;
    result.sheetsSent = m_sent;
    result.failure = m_failure;
    result.stopped = m_failure.isEmpty() && m_stop.stopRequested();
    result.sheetMayBeWaiting = m_sheetMayBeWaiting;
    result.printerPaused = m_printerPaused;
    result.started = m_started;
    emit finished(result);
}

PrintThread::PrintThread(PrintRun::Timing timing, std::shared_ptr<LoginPrompt> login)
    : m_thread(new QThread)
    , m_run(new PrintRun(timing, std::move(login)))
{
    m_thread->setObjectName(QStringLiteral("print"));
    m_run->moveToThread(m_thread);
    // The thread object goes once its thread has ended, whoever is waiting or not.
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

PrintThread::~PrintThread()
{
    release(std::chrono::milliseconds(0));
}

void PrintThread::release(std::chrono::milliseconds wait)
{
    if (!m_run)
        return;
    m_run->abandon();
    QMetaObject::invokeMethod(
        m_run,
        [run = m_run, thread = m_thread] {
            delete run;
            thread->quit();
        },
        Qt::QueuedConnection);
    m_run = nullptr;
    if (wait.count() > 0 && m_thread->wait(QDeadlineTimer(wait.count()))) {
        // Ended: no event loop may be left to take the deferred deletion.
        QObject::disconnect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        delete m_thread;
    }
    m_thread = nullptr;
}

} // namespace print
