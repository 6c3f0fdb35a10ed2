#include "print/core/PrintRun.h"

#include "print/core/Destinations.h"
#include "print/core/LocalePaper.h"
#include "print/core/LoginPrompt.h"
#include "print/core/Papers.h"
#include "print/core/PrintError.h"
#include "print/core/RunMessage.h"
#include "print/core/SheetPdf.h"
#include "print/core/ShownText.h"

#include <QBuffer>
#include <QMetaObject>

#include <algorithm>
#include <ctime>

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

// A stop's cleanup ends this long before the stop's wait is over, for the run to end and be
// told within it (a cancel takes the scheduler a few milliseconds).
constexpr std::chrono::milliseconds kStopMargin{500};

// Sleeps on the run's thread until `limit` at the latest, waking early when the run is
// abandoned.
void pause(std::chrono::milliseconds length, const StopSignal &stop, Clock::time_point limit = Clock::time_point::max())
{
    stop.waitUntil(std::min(limit, Clock::now() + length), StopSignal::Wake::OnAbandon);
}

} // namespace

QString RunResult::message() const
{
    const QString name = QString::fromUtf8(shownText(printer));
    if (succeeded()) {
        const QString sent = sheetsSent == 1 ? QStringLiteral("1 sheet was sent to %1").arg(name)
                                             : QStringLiteral("%1 sheets were sent to %2").arg(sheetsSent).arg(name);
        if (!printerPaused)
            return sent;
        return sent + QStringLiteral("; the printer is paused: the sheets wait in its queue until it is resumed");
    }
    const QString reason = failure ? failure->text : QString::fromLatin1(kPrintingStopped);
    if (!started)
        return reason;
    QString text = stoppedRunMessage(reason, sheetsSent);
    if (sheetMayBeWaiting && name.isEmpty())
        text += QStringLiteral("; one more sheet may still be waiting in the printer's queue");
    else if (sheetMayBeWaiting)
        text += QStringLiteral("; one more sheet may still be waiting in the queue of %1").arg(name);
    return text;
}

Failure RunResult::reported() const
{
    return {failure ? failure->code : PrintError::Stopped, message()};
}

PrintRun::PrintRun(Timing timing, std::shared_ptr<LoginPrompt> login, SystemBus systemBus)
    : m_timing(timing)
    , m_login(std::move(login))
    , m_systemBus(std::move(systemBus))
{
}

PrintRun::~PrintRun() = default;

void PrintRun::assertOwnThread() const
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "PrintRun", "called off the run's own thread");
}

CupsScheduler &PrintRun::scheduler()
{
    assertOwnThread();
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
    // The request under way gets half the wait, the cleanup after it the rest but a margin: each
    // request of a scheduler that has frozen costs a second of libcups' own that nothing cuts
    // (the wait for its "100 Continue"), so the cleanup's first request must begin by then.
    m_stop.stopBy(Clock::now() + m_timing.stopWait / 2);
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
    assertOwnThread();
    // A run waiting for its next sheet, or for a printer on the network, ends now; one sending
    // ends when the send comes back.
    if ((m_phase == Phase::Printing && !m_sending) || m_phase == Phase::Seeking)
        finish();
}

void PrintRun::browse()
{
    if (m_browser)
        return;
    m_browser = std::make_unique<NetworkPrinterBrowser>(m_systemBus());
    connect(m_browser.get(), &NetworkPrinterBrowser::found, this, &PrintRun::networkPrinterFound);
    connect(m_browser.get(), &NetworkPrinterBrowser::settled, this, &PrintRun::browseSettled);
    m_browser->start();
}

void PrintRun::endBrowse()
{
    // Perhaps from one of its own signals: it goes once that has returned.
    if (!m_browser)
        return;
    m_browser->disconnect(this);
    m_browser.release()->deleteLater();
}

void PrintRun::networkPrinterFound(const NetworkPrinter &printer)
{
    assertOwnThread();
    if (m_phase == Phase::Seeking) {
        if (printer.name.compare(m_settings.printer, Qt::CaseInsensitive) != 0)
            return;
        endBrowse();
        scheduler().addNetworkPrinter(printer);
        m_settings.printer = printer.name;
        m_phase = Phase::Choosing;
        start(m_settings);
        return;
    }
    // Only beside a list, and only what no queue of it prints to already.
    if (!m_destinations || m_phase != Phase::Choosing || standsFor(*m_destinations, printer))
        return;
    scheduler().addNetworkPrinter(printer);
    Destination found = destinationOf(printer);
    found.options = scheduler().savedOptions(found.name);
    m_destinations->push_back(std::move(found));
    if (m_listWaits) {
        m_listWaits = false;
        emit printersListed(*m_destinations);
    } else {
        emit printerFound(m_destinations->back());
    }
}

void PrintRun::browseSettled()
{
    assertOwnThread();
    if (m_listWaits) {
        m_listWaits = false;
        emit printersListed(*m_destinations);
    }
    if (m_phase == Phase::Seeking) {
        endBrowse();
        m_failure = Failure{PrintError::NoSuchPrinter,
                            QStringLiteral("There is no printer %1; lpstat -e lists the printers there are")
                                .arg(QString::fromUtf8(shownText(m_settings.printer)))};
        finish();
    }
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
    assertOwnThread();
    if (m_destinations)
        return;
    // Looked for in parallel: what the browse finds is taken once the queues are in.
    browse();
    try {
        m_destinations = scheduler().destinations();
    } catch (const PrintFailure &failure) {
        endBrowse();
        emit printersListed(failure.failure());
        return;
    }
    // With no queue, what the network has is all there is to list.
    if (m_destinations->empty() && !m_browser->hasSettled()) {
        m_listWaits = true;
        return;
    }
    emit printersListed(*m_destinations);
}

void PrintRun::askDetails(const QByteArray &printer)
{
    assertOwnThread();
    try {
        emit detailsAnswered(printer, detailsOf(printer));
    } catch (const PrintFailure &failure) {
        emit detailsAnswered(printer, failure.failure());
    }
}

std::optional<Destination> PrintRun::chosenDestination(const QByteArray &wanted)
{
    if (!m_destinations) {
        // No list: the printer is asked for alone, however many the scheduler has.
        std::optional<CupsScheduler::Printer> printer;
        if (wanted.isEmpty())
            printer = scheduler().defaultPrinter();
        else
            printer = scheduler().printer(wanted);
        if (!printer) {
            if (m_sought)
                throw PrintFailure(PrintError::NoSuchPrinter, "There is no printer " + shownText(wanted).toStdString()
                                                                  + "; lpstat -e lists the printers there are");
            return std::nullopt;
        }
        m_details[printer->destination.name] = printer->details;
        return printer->destination;
    }
    const std::vector<Destination> &listed = *m_destinations;
    if (listed.empty())
        throw PrintFailure(PrintError::NoPrinter, kNoPrinterInstalled);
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
    throw PrintFailure(PrintError::NoSuchPrinter,
                       "There is no printer " + shownText(name).toStdString() + "; lpstat -e lists the printers there are");
}

bool PrintRun::prepare(const RunSettings &settings)
{
    const std::optional<Destination> chosen = chosenDestination(settings.printer);
    if (!chosen)
        return false;
    const Destination &destination = *chosen;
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
    return true;
}

void PrintRun::start(const RunSettings &settings)
{
    assertOwnThread();
    if (m_phase != Phase::Choosing)
        return;
    m_phase = Phase::Printing;
    if (!m_sought)
        m_since = long(std::time(nullptr)) - kClockLeeway;
    m_printer = settings.printer;
    // What the dialog's browse would still find is of no use now.
    endBrowse();
    // A run stopped before it began ends at once.
    if (m_stop.stopRequested()) {
        finish();
        return;
    }
    try {
        if (!prepare(settings)) {
            // Not a queue: perhaps a printer on the network, which the run waits for.
            m_phase = Phase::Seeking;
            m_sought = true;
            m_settings = settings;
            browse();
            return;
        }
    } catch (const PrintFailure &failure) {
        if (!m_stop.stopRequested())
            m_failure = failure.failure();
        finish();
        return;
    }
    begin();
}

void PrintRun::begin()
{
    m_started = true;
    emit ready(m_printable, m_dotsPerInch);
    for (int i = 0; i < kSheetsAhead && m_phase == Phase::Printing; ++i)
        emit wantsSheet();
}

void PrintRun::addSheet(const Sheet &sheet)
{
    assertOwnThread();
    if (m_phase != Phase::Printing || m_noMoreSheets)
        return;
    m_queue.push_back(sheet);
    scheduleSend();
}

void PrintRun::endSheets()
{
    assertOwnThread();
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
    assertOwnThread();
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
        // A stop that came while the job was created leaves it without its document, to be
        // cancelled.
        if (m_stop.stopRequested()) {
            m_unsettled = {job, false, false};
            m_sending = false;
            finish();
            return;
        }
        scheduler().sendDocument(m_printer, job, pdf);
        ++m_sent;
        emit sheetSent(m_sent);
    } catch (const PrintFailure &failure) {
        const bool unknown = failure.effect() == PrintFailure::Effect::Unknown;
        if (job == 0)
            m_unsettled.jobMayExist = unknown;
        else
            m_unsettled = {job, unknown, false};
        if (!m_stop.stopRequested())
            m_failure = failure.failure();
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
                    pause(kSecondLook, m_stop, limit);
                }
            }
        } catch (const PrintFailure &failure) {
            if (!answerMissing(failure.code())) {
                // The scheduler answered, and said no: the job is past cancelling (done,
                // or gone). Nothing more can be learnt of it.
                m_unsettled = {};
                break;
            }
            pause(kRetryPause, m_stop, limit);
        }
    }
    cups.clearCleanupLimit();
    return true;
}

void PrintRun::keepLookingAfterTheJob()
{
    assertOwnThread();
    if (m_phase != Phase::Finished)
        return;
    // Each try has its request's deadline; between tries the run pauses. Only abandoning the
    // run (the program ending) ends it sooner.
    if (settle(Clock::time_point::max()) && !m_stop.abandoned())
        emit lookedAfter();
}

void PrintRun::finish()
{
    assertOwnThread();
    if (m_phase == Phase::Finished)
        return;
    m_phase = Phase::Finished;
    m_queue.clear();
    if (m_unsettled.job != 0 || m_unsettled.jobMayExist) {
        const Clock::time_point limit = m_stop.stopRequested()
                                            ? m_stop.limit() + m_timing.stopWait / 2 - kStopMargin
                                            : Clock::now() + m_timing.recovery;
        m_sheetMayBeWaiting = !settle(limit);
    }
    RunResult result;
    result.printer = m_printer;
    result.sheetsSent = m_sent;
    result.failure = m_failure;
    result.stopped = !m_failure && m_stop.stopRequested();
    result.sheetMayBeWaiting = m_sheetMayBeWaiting;
    result.printerPaused = m_printerPaused;
    result.started = m_started;
    emit finished(result);
}

PrintThread::PrintThread(PrintRun::Timing timing, std::shared_ptr<LoginPrompt> login, SystemBus systemBus)
    : m_thread(new QThread)
    , m_run(new PrintRun(timing, std::move(login), std::move(systemBus)))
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

template <typename Call>
void PrintThread::post(Call call)
{
    if (m_run)
        QMetaObject::invokeMethod(m_run, [run = m_run, call = std::move(call)] { call(*run); }, Qt::QueuedConnection);
}

void PrintThread::listPrinters()
{
    post([](PrintRun &run) { run.listPrinters(); });
}

void PrintThread::askDetails(const QByteArray &printer)
{
    post([printer](PrintRun &run) { run.askDetails(printer); });
}

void PrintThread::start(const RunSettings &settings)
{
    post([settings](PrintRun &run) { run.start(settings); });
}

void PrintThread::addSheet(Sheet sheet)
{
    post([sheet = std::move(sheet)](PrintRun &run) { run.addSheet(sheet); });
}

void PrintThread::endSheets()
{
    post([](PrintRun &run) { run.endSheets(); });
}

void PrintThread::keepLookingAfterTheJob()
{
    post([](PrintRun &run) { run.keepLookingAfterTheJob(); });
}

void PrintThread::stop()
{
    if (m_run)
        m_run->stop();
}

void PrintThread::abandon()
{
    if (m_run)
        m_run->abandon();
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
