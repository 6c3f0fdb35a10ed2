#pragma once

#include "print/core/PrintOptions.h"
#include "print/core/PrintRun.h"
#include "print/core/PrinterDetails.h"
#include "print/ui/PrintService.h"

#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace print {

class LoginPrompt;
class PrintDialog;

// The print service over the system's CUPS printers: a thin adapter of the six operations over
// a print run (PrintRun, on a thread of its own). The dialog is filled from the run's answers;
// each sheet drawn is handed to the run, which draws it as a PDF in the printer's dots and
// sends it as a job of its own. Nothing here waits for the scheduler.
//
// Quitting while a run goes on stops the run (the request under way may finish, for a few
// seconds at most, and what it leaves unfinished is cancelled); the program ends when the run
// has finished, at the end of the stop's wait at the latest, or at once on a second Quit. A run
// that ended leaving a job it could not settle (the scheduler stopped answering) goes on looking
// after it, in the background, until the scheduler answers again or the program ends.
//
// The printer, the copies and each printer's properties chosen last are kept for the program's
// run; nothing is saved.
class CupsPrintService final : public PrintService
{
    Q_OBJECT
public:
    explicit CupsPrintService(PrintRun::Timing timing = {});
    ~CupsPrintService() override;
    CupsPrintService(const CupsPrintService &) = delete;
    CupsPrintService &operator=(const CupsPrintService &) = delete;

    void showPrintDialog(QWidget *parent) override;
    void setPenWidth(int devicePixels) override;
    void beginDocument() override;
    QSize pageSize() const override;
    void moveAndDraw(QPoint from, QPoint to) override;
    void endDocument() override;
    void endPrintCommand() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dialogClosed(int result);
    void runReady(QSize printable);
    void runWantsSheet();
    void runFinished(const RunResult &result);
    void lookAfter(std::unique_ptr<PrintThread> run);
    PropertyChoice choiceFor(const QByteArray &printer, const PrinterDetails &details) const;
    bool running() const { return static_cast<bool>(m_run); }

    PrintRun::Timing m_timing;
    // Asks for a print server's login in a dialog of ours, for every run.
    std::shared_ptr<LoginPrompt> m_loginPrompt;

    // The open dialog and the run that answers it; the run prints once the dialog is confirmed.
    QPointer<PrintDialog> m_dialog;
    QPointer<QWidget> m_window; // the print dialog's parent
    std::unique_ptr<PrintThread> m_dialogRun;
    std::map<QByteArray, PrinterDetails> m_dialogDetails;
    std::map<QByteArray, JobOptions> m_savedOptions;

    std::unique_ptr<PrintThread> m_run;
    // Runs that ended and look after a job they left unsettled.
    std::vector<std::unique_ptr<PrintThread>> m_lookouts;
    bool m_ready = false;       // the run knows its printable area
    int m_sheetsWanted = 0;     // sheets the run can take now
    bool m_commandOpen = false; // the command may still hand over sheets
    bool m_quitting = false;
    QSize m_printable;
    int m_penWidth = 1;
    std::optional<Sheet> m_sheet; // from beginDocument to endDocument

    // Kept for the program's run.
    QByteArray m_lastPrinter;
    int m_lastCopies = 1;
    std::map<QByteArray, PropertyChoice> m_lastChoices;
};

} // namespace print
