#pragma once

#include "PrintChoices.h"
#include "PrintService.h"
#include "PrintWorker.h"
#include "PrinterDetails.h"

#include <QObject>
#include <QPageLayout>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace print {

class PrintDialog;
class SheetPdf;
class SheetSender;

// The print service over the system's CUPS printers: our own print dialog, each sheet drawn
// into a one-page PDF in the printer's own dots (SheetPdf) and sent as a job of its own
// (SheetSender). Every request to the scheduler runs on the print worker, so the window's
// thread never waits for the scheduler: it only processes its events until the answer it
// needs has come, and each request gives up after its deadline.
//
// A sheet is drawn while the one before it is being sent. The last sheet of a run is still
// being sent when the print command returns; if it fails, the default error report says so
// once control is back in the event loop. Quitting lets a run go on while the scheduler
// answers and gives up any request it leaves unanswered for half a second.
//
// The printer, the copies and each printer's properties chosen last are kept for the
// program's run; nothing is saved.
class CupsPrintService final : public PrintService
{
public:
    // `deadline`: how long one request may wait for its answer.
    explicit CupsPrintService(std::chrono::milliseconds deadline = PrintWorker::kAnswerDeadline);
    ~CupsPrintService() override;
    CupsPrintService(const CupsPrintService &) = delete;
    CupsPrintService &operator=(const CupsPrintService &) = delete;

    bool showPrintDialog(QWidget *parent) override;
    void setPenWidth(int devicePixels) override;
    void beginDocument() override;
    QSize pageSize() const override;
    void moveAndDraw(QPoint from, QPoint to) override;
    void endDocument() override;

private:
    class QuitWatch;
    class CommandEndCheck;
    // A printer's details as asked for during one command.
    struct DetailsAnswer
    {
        bool pending = true;
        PrinterDetails details;
        QString failure;
    };
    using DetailsAnswers = std::map<QByteArray, DetailsAnswer>;
    // A sheet as drawn: each line with the pen width it was drawn with. A sheet drawn as the one
    // before it is sent as the same PDF, drawn once.
    struct DrawnLine
    {
        QPoint from;
        QPoint to;
        int pen = 1;
        bool operator==(const DrawnLine &) const = default;
    };

    struct Command
    {
        PrintSettings settings;
        bool propertiesChosen = false; // the dialog showed them; else they follow the details
        std::shared_ptr<DetailsAnswers> details;
    };

    void askForPrinters(PrintDialog &dialog);
    void askForDetails(const std::shared_ptr<DetailsAnswers> &answers, const QByteArray &printer,
                       PrintDialog *dialog);
    void offerDetails(PrintDialog &dialog, const DetailsAnswers &answers, const QByteArray &printer);
    PropertyChoice choiceFor(const QByteArray &printer, const PrinterDetails &details) const;
    template <typename Done>
    void waitUntil(Done done);
    void startRun();
    QByteArray drawPdf(const std::vector<DrawnLine> &sheet) const;
    void throwIfStopped();
    void commandMayHaveEnded();
    void tellLateFailure();
    void quitting();

    PrintWorker m_worker;
    QObject m_context; // receives the worker's answers on the window's thread
    std::unique_ptr<QuitWatch> m_quitWatch;

    // Kept for the program's run.
    QByteArray m_lastPrinter;
    int m_lastCopies = 1;
    std::map<QByteArray, PropertyChoice> m_lastChoices;
    std::map<QByteArray, JobOptions> m_savedOptions;

    bool m_dialogOpen = false;
    PrintDialog *m_openDialog = nullptr;
    bool m_commandActive = false; // from a confirmed dialog until the command has returned
    int m_waitDepth = 0;
    std::optional<Command> m_command;
    bool m_newRun = false;
    std::unique_ptr<SheetSender> m_sender;
    bool m_failureTold = false;
    QPageLayout m_layout;
    int m_dotsPerInch = kFallbackDotsPerInch;
    int m_penWidth = 1;
    std::optional<std::vector<DrawnLine>> m_sheet; // from beginDocument to endDocument
    std::vector<DrawnLine> m_lastSheet;
    QByteArray m_lastPdf;
    QSize m_pageSize;
};

} // namespace print
