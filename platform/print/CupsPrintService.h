#pragma once

#include "CupsSpooler.h"
#include "PrintService.h"
#include "WorkerThread.h"

#include <memory>
#include <optional>
#include <utility>

class QPrinter;
class QPrintDialog;

namespace print {

// The print service over the system's printers: Qt Print Support for the dialog, the printer's
// settings and the drawing, libcups for handing each document to the scheduler.
//
// Each document is drawn into a one-page PDF in the printer's own device pixels (the resolution
// it will print at, not Qt's PDF scale) and submitted as a CUPS job whose result is checked.
// Every call that waits for the scheduler runs on a worker thread while the user interface keeps
// processing its events, so the windows stay live however long the scheduler takes, and a
// document once begun is sent whatever modal boxes are opened meanwhile.
class CupsPrintService final : public PrintService
{
public:
    CupsPrintService();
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
    class Document;

    void createPrinter();
    void checkScheduler();
    void checkPrinter() const;
    void chooseResolution();
    JobOptions jobOptions() const;
    // Runs `work` on the worker and gives it up once it has waited for the scheduler too long;
    // with `quitCutsShort`, a request to quit cuts it short as well.
    template <typename Work>
    auto ask(Work work, bool quitCutsShort);
    static void configure(QPrintDialog &dialog);

    // Created at the first use, since asking CUPS for the default printer can take a while;
    // kept so that the printer and settings chosen last stay.
    std::unique_ptr<QPrinter> m_printer;
    CupsSpooler m_spooler; // used on m_worker only
    WorkerThread m_worker; // after the spooler, so that it ends first
    int m_resolution = 0; // 0 until worked out for the printer chosen
    std::optional<std::pair<QByteArray, QByteArray>> m_resolutionOption;
    int m_penWidth = 1;
    bool m_choosing = false; // within the print dialog's command, until it returns
    std::unique_ptr<Document> m_document; // from beginDocument until endDocument returns
};

} // namespace print
