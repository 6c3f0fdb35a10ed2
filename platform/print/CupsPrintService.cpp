#include "CupsPrintService.h"

#include "ErrorReport.h"
#include "PrintDialog.h"
#include "PrintError.h"
#include "SheetPdf.h"
#include "SheetSender.h"
#include "SystemPrintService.h"
#include "WindowLoginPrompt.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLocale>
#include <QScopedValueRollback>
#include <QTimer>

namespace print {
namespace {

constexpr const char *kInProgress = "Printing in progress";
// Sheets handed to the worker and not yet out: one at a time, so that a failed sheet is told
// at the next one.
constexpr int kSheetsQueued = 1;

} // namespace

// Tells the service when the application is asked to quit (Qt's quit() sends QEvent::Quit to
// the application object).
class CupsPrintService::QuitWatch final : public QObject
{
public:
    explicit QuitWatch(CupsPrintService &service)
        : m_service(service)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
            m_service.quitting();
        return false;
    }

private:
    CupsPrintService &m_service;
};

CupsPrintService::CupsPrintService(std::chrono::milliseconds deadline)
    : m_worker(deadline)
{
    m_worker.setLoginPrompt(std::make_shared<WindowLoginPrompt>(m_context));
    if (QCoreApplication::instance())
        m_quitWatch = std::make_unique<QuitWatch>(*this);
}

CupsPrintService::~CupsPrintService()
{
    m_quitWatch.reset();
    m_sheet.reset();
    // Sheets on their way go out while the scheduler answers, within the quit grace; anything
    // else is given up at once.
    if (m_sender && m_sender->inFlight() > 0)
        m_worker.quit();
    else
        m_worker.stop();
}

void CupsPrintService::quitting()
{
    m_worker.quit();
    // Wakes a wait once the worker has given up every request.
    QTimer::singleShot(PrintWorker::kQuitGrace, &m_context, [] {});
}

template <typename Done>
void CupsPrintService::waitUntil(Done done)
{
    const QScopedValueRollback depth(m_waitDepth, m_waitDepth + 1);
    // Every answer of the worker is a queued call, so this never sleeps past it. Once the
    // program is quitting, it waits no longer than the worker's grace, even where libcups
    // is slow to notice it was given up.
    while (!done()) {
        if (const auto givenUpBy = m_worker.allGivenUpBy(); givenUpBy && StopSignal::Clock::now() >= *givenUpBy)
            throw PrintError(kPrintingStopped);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

PropertyChoice CupsPrintService::choiceFor(const QByteArray &printer, const PrinterDetails &details) const
{
    const auto saved = m_savedOptions.find(printer);
    const auto last = m_lastChoices.find(printer);
    return startingChoice(details, saved != m_savedOptions.end() ? saved->second : JobOptions(),
                          last != m_lastChoices.end() ? std::optional(last->second) : std::nullopt);
}

void CupsPrintService::askForPrinters(PrintDialog &dialog)
{
    m_worker.post<std::vector<Destination>>(
        &dialog,
        [](CupsScheduler &scheduler) {
            return attempt<std::vector<Destination>>([&] { return scheduler.destinations(); });
        },
        [this, &dialog](const Outcome<std::vector<Destination>> &outcome) {
            if (!outcome.value) {
                dialog.failPrinters(outcome.failure);
                return;
            }
            if (outcome.value->empty()) {
                dialog.failPrinters(QString::fromLatin1(kNoPrinterInstalled));
                return;
            }
            for (const Destination &destination : *outcome.value)
                m_savedOptions[destination.name] = destination.options;
            dialog.showPrinters(*outcome.value, preselectedPrinter(*outcome.value, m_lastPrinter));
        });
}

void CupsPrintService::askForDetails(const std::shared_ptr<DetailsAnswers> &answers,
                                     const QByteArray &printer, PrintDialog *dialog)
{
    if (answers->count(printer)) {
        if (dialog)
            offerDetails(*dialog, *answers, printer);
        return;
    }
    (*answers)[printer] = DetailsAnswer{};
    const QPointer<PrintDialog> shown(dialog);
    m_worker.post<PrinterDetails>(
        &m_context,
        [printer](CupsScheduler &scheduler) {
            return attempt<PrinterDetails>([&] { return scheduler.details(printer); });
        },
        [this, answers, printer, shown](const Outcome<PrinterDetails> &outcome) {
            DetailsAnswer &answer = (*answers)[printer];
            answer.pending = false;
            if (outcome.value)
                answer.details = *outcome.value;
            else
                answer.failure = outcome.failure;
            if (shown)
                offerDetails(*shown, *answers, printer);
        });
}

void CupsPrintService::offerDetails(PrintDialog &dialog, const DetailsAnswers &answers,
                                    const QByteArray &printer)
{
    const DetailsAnswer &answer = answers.at(printer);
    if (answer.pending)
        return;
    if (!answer.failure.isEmpty())
        dialog.failDetails(printer, answer.failure);
    else
        dialog.showDetails(printer, answer.details, choiceFor(printer, answer.details));
}

bool CupsPrintService::showPrintDialog(QWidget *parent)
{
    if (m_dialogOpen) {
        // The dialog of an earlier click is open: it is brought to the front, nothing more.
        if (m_openDialog) {
            m_openDialog->raise();
            m_openDialog->activateWindow();
        }
        return false;
    }
    const QScopedValueRollback open(m_dialogOpen, true);
    // A click is handled during a run only while the run waits for the scheduler; that
    // dialog chooses for nothing, and confirming it is refused.
    const bool duringRun = m_waitDepth > 0 || m_sheet;
    if (!duringRun)
        commandMayHaveEnded();

    PrintDialog dialog(parent);
    const QScopedValueRollback shown(m_openDialog, &dialog);
    dialog.setCopies(m_lastCopies);
    auto answers = std::make_shared<DetailsAnswers>();
    QObject::connect(&dialog, &PrintDialog::printerChosen, &dialog,
                     [this, answers, &dialog](const QByteArray &printer) {
                         askForDetails(answers, printer, &dialog);
                     });
    askForPrinters(dialog);

    // Not modal, so that Quit and the window's close box work while the dialog waits for the
    // scheduler; a second Print meanwhile opens nothing more (above).
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec();
    if (dialog.isVisible())
        dialog.reject(); // the application is quitting

    if (!dialog.failure().isEmpty())
        throw PrintError(dialog.failure().toStdString());
    if (dialog.result() != QDialog::Accepted)
        return false;
    if (duringRun)
        throw PrintError(kInProgress);

    Command command;
    command.settings = {dialog.printer(), dialog.copies(), dialog.paper(), dialog.resolution()};
    const auto answer = answers->find(command.settings.printer);
    command.propertiesChosen =
        answer != answers->end() && !answer->second.pending && answer->second.failure.isEmpty();
    command.details = answers;
    m_lastPrinter = command.settings.printer;
    m_lastCopies = command.settings.copies;
    if (command.propertiesChosen)
        m_lastChoices[command.settings.printer] = {command.settings.paper, command.settings.resolution};
    m_command = std::move(command);
    m_commandActive = true;
    m_newRun = true;
    return true;
}

void CupsPrintService::startRun()
{
    // What the previous command still had on its way goes out first.
    if (m_sender)
        waitUntil([this] { return m_sender->inFlight() == 0; });

    // The printer is asked about once a command: the dialog's answer, or one asked for now.
    const QByteArray printer = m_command->settings.printer;
    askForDetails(m_command->details, printer, nullptr);
    waitUntil([this, &printer] { return !m_command->details->at(printer).pending; });
    const DetailsAnswer &answer = m_command->details->at(printer);
    if (!answer.failure.isEmpty())
        throw PrintError(answer.failure.toStdString());
    PrintSettings &settings = m_command->settings;
    if (!m_command->propertiesChosen) {
        const PropertyChoice choice = choiceFor(printer, answer.details);
        settings.paper = choice.paper;
        settings.resolution = choice.resolution;
    }
    m_layout = pageLayoutOf(answer.details, settings.paper, QLocale());
    m_dotsPerInch = dotsPerInchOf(settings.resolution);
    {
        // The printable area as the PDF writer lays it out.
        QBuffer scratch;
        scratch.open(QIODevice::WriteOnly);
        m_pageSize = SheetPdf(scratch, m_layout, m_dotsPerInch, m_penWidth).pageSize();
    }
    m_lastSheet.clear();
    m_lastPdf.clear();

    m_sender = std::make_unique<SheetSender>(m_worker, printer, jobOptionsOf(settings));
    QObject::connect(m_sender.get(), &SheetSender::progressed, &m_context, [this] { tellLateFailure(); });
    m_failureTold = false;
    m_newRun = false;
}

void CupsPrintService::throwIfStopped()
{
    if (!m_sender || !m_sender->stopped())
        return;
    m_failureTold = true;
    throw PrintError(stoppedRunMessage(m_sender->failure(), m_sender->sent()).toStdString());
}

// Looks, once control is back in the event loop after the call it guards, whether the print
// command has returned.
class CupsPrintService::CommandEndCheck final
{
public:
    explicit CommandEndCheck(CupsPrintService &service)
        : m_service(service)
    {
    }
    ~CommandEndCheck()
    {
        QTimer::singleShot(0, &m_service.m_context, [&service = m_service] { service.commandMayHaveEnded(); });
    }
    CommandEndCheck(const CommandEndCheck &) = delete;
    CommandEndCheck &operator=(const CommandEndCheck &) = delete;

private:
    CupsPrintService &m_service;
};

void CupsPrintService::commandMayHaveEnded()
{
    // Run from the event loop: outside every wait of the command, with no sheet open, the print
    // command has returned.
    if (m_waitDepth > 0 || m_sheet || !m_commandActive)
        return;
    m_commandActive = false;
    tellLateFailure();
}

void CupsPrintService::tellLateFailure()
{
    if (m_commandActive || !m_sender || !m_sender->stopped() || m_failureTold)
        return;
    m_failureTold = true;
    const std::string message = stoppedRunMessage(m_sender->failure(), m_sender->sent()).toStdString();
    QTimer::singleShot(0, &m_context, shared::guarded([message] { throw PrintError(message); }));
}

QByteArray CupsPrintService::drawPdf(const std::vector<DrawnLine> &sheet) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SheetPdf pdf(buffer, m_layout, m_dotsPerInch, m_penWidth);
    int pen = m_penWidth;
    for (const DrawnLine &line : sheet) {
        if (line.pen != pen)
            pdf.setPenWidth(pen = line.pen);
        pdf.drawLine(line.from, line.to);
    }
    pdf.finish();
    return buffer.data();
}

void CupsPrintService::setPenWidth(int devicePixels)
{
    m_penWidth = devicePixels;
}

void CupsPrintService::beginDocument()
{
    if (m_sheet)
        throw PrintError(kInProgress);
    if (!m_command)
        throw PrintError("No printer has been chosen");
    const CommandEndCheck check(*this);
    if (m_newRun)
        startRun();
    throwIfStopped();
    m_sheet.emplace();
}

QSize CupsPrintService::pageSize() const
{
    return m_sheet ? m_pageSize : QSize();
}

void CupsPrintService::moveAndDraw(QPoint from, QPoint to)
{
    if (!m_sheet)
        throw PrintError("Printer is not currently printing");
    m_sheet->push_back({from, to, m_penWidth});
}

void CupsPrintService::endDocument()
{
    if (!m_sheet)
        throw PrintError("Printer is not currently printing");
    std::vector<DrawnLine> sheet = std::move(*m_sheet);
    m_sheet.reset();
    if (m_lastPdf.isEmpty() || sheet != m_lastSheet) {
        m_lastPdf = drawPdf(sheet);
        m_lastSheet = std::move(sheet);
    }
    QByteArray pdf = m_lastPdf;
    const CommandEndCheck check(*this);

    // This sheet was drawn while the one before went out.
    waitUntil([this] { return m_sender->inFlight() < kSheetsQueued || m_sender->stopped(); });
    throwIfStopped();
    m_sender->send(std::move(pdf));
}

std::unique_ptr<PrintService> makeSystemPrintService(std::chrono::milliseconds deadline)
{
    return std::make_unique<CupsPrintService>(deadline);
}

} // namespace print
