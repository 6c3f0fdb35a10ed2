#include "print/ui/CupsPrintService.h"

#include "print/core/Destinations.h"
#include "print/core/PrintError.h"
#include "print/ui/PrintDialog.h"
#include "print/ui/SystemPrintService.h"
#include "print/ui/WindowLoginPrompt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace print {

CupsPrintService::CupsPrintService(PrintRun::Timing timing)
    : m_timing(timing)
    , m_loginPrompt(std::make_shared<WindowLoginPrompt>(*this, [this]() -> QWidget * {
        // Over the print dialog while it is open, else over the window that opened it.
        return m_dialog && m_dialog->isVisible() ? m_dialog.data() : m_window.data();
    }))
{
    // Qt's quit() sends QEvent::Quit to the application object: a run is stopped first.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

CupsPrintService::~CupsPrintService()
{
    delete m_dialog;
    // The program is ending: a run still going gets a moment to give up cleanly.
    if (m_run)
        m_run->release(std::chrono::milliseconds(1000));
}

bool CupsPrintService::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit || !running())
        return false;
    if (m_quitting) {
        // A second Quit: nothing more is waited for.
        m_run->abandon();
        return false;
    }
    // The program ends when the run has finished (runFinished quits again), and at the end of
    // the stop's wait in any case, whatever libcups is still waiting for.
    m_quitting = true;
    m_commandOpen = false;
    m_run->stop();
    QTimer::singleShot(m_timing.stopWait, this, [this] {
        if (m_quitting)
            QCoreApplication::quit();
    });
    return true;
}

PropertyChoice CupsPrintService::choiceFor(const QByteArray &printer, const PrinterDetails &details) const
{
    const auto saved = m_savedOptions.find(printer);
    const auto last = m_lastChoices.find(printer);
    return startingChoice(details, saved != m_savedOptions.end() ? saved->second : JobOptions(),
                          last != m_lastChoices.end() ? std::optional(last->second) : std::nullopt);
}

void CupsPrintService::showPrintDialog(QWidget *parent)
{
    if (m_dialog) {
        // The dialog of an earlier click is open: it is brought to the front, nothing more.
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    m_window = parent;
    m_dialogRun = std::make_unique<PrintThread>(m_timing, m_loginPrompt);
    m_dialogDetails.clear();
    PrintRun *run = &m_dialogRun->run();
    auto *dialog = new PrintDialog(parent);
    m_dialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setCopies(m_lastCopies);

    connect(run, &PrintRun::printersListed, dialog,
            [this, dialog](const Result<std::vector<Destination>> &printers) {
                if (!printers)
                    return dialog->failPrinters(printers.failure());
                if (printers->empty())
                    return dialog->failPrinters({PrintError::NoPrinter, QString::fromLatin1(kNoPrinterInstalled)});
                for (const Destination &destination : *printers)
                    m_savedOptions[destination.name] = destination.options;
                dialog->showPrinters(*printers, preselectedPrinter(*printers, m_lastPrinter));
            });
    connect(run, &PrintRun::printerFound, dialog, [this, dialog](const Destination &printer) {
        m_savedOptions[printer.name] = printer.options;
        dialog->addPrinter(printer);
    });
    connect(dialog, &PrintDialog::printerChosen, run, [run](const QByteArray &printer) {
        run->askDetails(printer);
    });
    connect(run, &PrintRun::detailsAnswered, dialog,
            [this, dialog](const QByteArray &printer, const Result<PrinterDetails> &details) {
                if (!details)
                    return dialog->failDetails(printer, details.failure().text);
                m_dialogDetails[printer] = *details;
                dialog->showDetails(printer, *details, choiceFor(printer, *details));
            });
    // Not modal, so that Quit and the window's close box work while the dialog waits for the
    // scheduler; a second Print meanwhile opens nothing more (above).
    connect(dialog, &QDialog::finished, this, &CupsPrintService::dialogClosed);
    m_dialogRun->listPrinters();
    dialog->show();
}

void CupsPrintService::dialogClosed(int result)
{
    PrintDialog &dialog = *m_dialog;
    std::unique_ptr<PrintThread> run = std::move(m_dialogRun);
    if (const std::optional<Failure> failure = dialog.failure()) {
        emit failed(*failure);
        return;
    }
    if (result != QDialog::Accepted) {
        emit dialogFinished(false);
        return;
    }
    if (running()) {
        // A run is under way: this dialog chose for nothing.
        emit failed({PrintError::InProgress, QString::fromLatin1(kInProgress)});
        return;
    }

    RunSettings settings{dialog.printer(), dialog.copies(), std::nullopt};
    m_lastPrinter = settings.printer;
    m_lastCopies = settings.copies;
    // The properties shown are the ones printed with; else the run chooses as the dialog would.
    if (m_dialogDetails.count(settings.printer)) {
        settings.properties = PropertyChoice{dialog.paper(), dialog.resolution()};
        m_lastChoices[settings.printer] = *settings.properties;
    }

    m_run = std::move(run);
    m_ready = false;
    m_sheetsWanted = 0;
    m_commandOpen = true;
    PrintRun *printing = &m_run->run();
    disconnect(printing, nullptr, nullptr, nullptr);
    connect(printing, &PrintRun::ready, this, &CupsPrintService::runReady);
    connect(printing, &PrintRun::wantsSheet, this, &CupsPrintService::runWantsSheet);
    connect(printing, &PrintRun::finished, this, &CupsPrintService::runFinished);
    m_run->start(settings);
    emit dialogFinished(true);
}

void CupsPrintService::runReady(QSize printable)
{
    m_printable = printable;
    m_ready = true;
}

void CupsPrintService::runWantsSheet()
{
    ++m_sheetsWanted;
    if (m_commandOpen && m_ready)
        emit readyForDocument();
}

void CupsPrintService::runFinished(const RunResult &result)
{
    std::unique_ptr<PrintThread> run = std::move(m_run);
    m_commandOpen = false;
    m_sheet.reset();
    if (m_quitting) {
        // No window is left to tell it in; the terminal the program was started from is told.
        if (result.sheetMayBeWaiting)
            qWarning("%s", qPrintable(result.message()));
        m_quitting = false;
        QCoreApplication::quit();
        return;
    }
    // A job the scheduler may still make, or hold without its sheet, is looked after while the
    // program runs.
    if (result.sheetMayBeWaiting && !result.stopped)
        lookAfter(std::move(run));
    if (!result.succeeded())
        emit failed(result.reported());
    else if (result.printerPaused)
        emit notice(result.message());
}

void CupsPrintService::lookAfter(std::unique_ptr<PrintThread> run)
{
    PrintRun *printing = &run->run();
    PrintThread *thread = run.get();
    disconnect(printing, nullptr, this, nullptr);
    m_lookouts.push_back(std::move(run));
    connect(printing, &PrintRun::lookedAfter, this, [this, thread] {
        std::erase_if(m_lookouts, [thread](const std::unique_ptr<PrintThread> &t) { return t.get() == thread; });
    });
    thread->keepLookingAfterTheJob();
}

void CupsPrintService::setPenWidth(int devicePixels)
{
    m_penWidth = devicePixels;
}

void CupsPrintService::beginDocument()
{
    if (m_sheet)
        throw PrintFailure(PrintError::InProgress, kInProgress);
    if (!m_commandOpen || !m_ready || m_sheetsWanted == 0)
        throw PrintFailure(PrintError::NotReady, kNotReady);
    --m_sheetsWanted;
    m_sheet.emplace();
}

QSize CupsPrintService::pageSize() const
{
    return m_sheet ? m_printable : QSize();
}

void CupsPrintService::moveAndDraw(QPoint from, QPoint to)
{
    if (!m_sheet)
        throw PrintFailure(PrintError::NotPrinting, kNotPrinting);
    m_sheet->push_back({from, to, m_penWidth});
}

void CupsPrintService::endDocument()
{
    if (!m_sheet)
        throw PrintFailure(PrintError::NotPrinting, kNotPrinting);
    m_run->addSheet(std::move(*m_sheet));
    m_sheet.reset();
}

void CupsPrintService::endPrintCommand()
{
    if (!m_commandOpen)
        return;
    m_commandOpen = false;
    m_run->endSheets();
}

std::unique_ptr<PrintService> makeSystemPrintService(PrintRun::Timing timing)
{
    return std::make_unique<CupsPrintService>(timing);
}

} // namespace print
