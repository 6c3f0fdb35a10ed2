#include "CupsPrintService.h"

#include "PrintError.h"
#include "Resolution.h"
#include "SystemPrintService.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopedValueRollback>
#include <QTimer>

namespace print {
namespace {

// Used when neither the printer's settings nor the scheduler name a resolution.
constexpr int kFallbackResolution = 300;

// The engine property where Qt's printer-properties dialog keeps the driver options chosen
// (name, value, name, value, ...); Qt reserves this key for CUPS options.
constexpr auto kCupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QStringList chosenDriverOptions(QPrinter &printer)
{
    return printer.printEngine()->property(kCupsOptionsProperty).toStringList();
}

// Qt's print dialog applies a printer picked in its list to the QPrinter at once, even when the
// dialog is then cancelled; a cancelled dialog puts back what was there before.
class PrinterSettings final
{
public:
    explicit PrinterSettings(QPrinter &printer)
        : m_name(printer.printerName())
        , m_layout(printer.pageLayout())
        , m_copies(printer.copyCount())
        , m_collate(printer.collateCopies())
        , m_duplex(printer.duplex())
        , m_colorMode(printer.colorMode())
        , m_pageOrder(printer.pageOrder())
        , m_driverOptions(printer.printEngine()->property(kCupsOptionsProperty))
    {
    }

    void restore(QPrinter &printer) const
    {
        printer.setPrinterName(m_name); // first: it resets the settings that depend on it
        printer.setPageLayout(m_layout);
        printer.setCopyCount(m_copies);
        printer.setCollateCopies(m_collate);
        printer.setDuplex(m_duplex);
        printer.setColorMode(m_colorMode);
        printer.setPageOrder(m_pageOrder);
        printer.printEngine()->setProperty(kCupsOptionsProperty, m_driverOptions);
    }

private:
    QString m_name;
    QPageLayout m_layout;
    int m_copies;
    bool m_collate;
    QPrinter::DuplexMode m_duplex;
    QPrinter::ColorMode m_colorMode;
    QPrinter::PageOrder m_pageOrder;
    QVariant m_driverOptions;
};

} // namespace

// One sheet being drawn: a one-page PDF in memory.
class CupsPrintService::Document final
{
public:
    explicit Document(const QPageLayout &layout, int resolution, int penWidth)
        : m_writer(&m_buffer)
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.setResolution(resolution);
        if (!m_writer.setPageLayout(layout) || !m_painter.begin(&m_writer))
            throw PrintError("Printer cannot be opened");
        // Without it Qt takes a pen one pixel wide for a cosmetic pen, which its PDF output
        // draws a tenth of a pixel thin.
        m_painter.setRenderHint(QPainter::Antialiasing);
        setPenWidth(penWidth);
    }

    void setPenWidth(int width)
    {
        m_painter.setPen(QPen(Qt::black, width, Qt::SolidLine));
    }

    QSize size() const { return {m_writer.width(), m_writer.height()}; }
    void drawLine(QPoint from, QPoint to) { m_painter.drawLine(from, to); }

    const QByteArray &finish()
    {
        m_painter.end();
        return m_buffer.data();
    }

private:
    QBuffer m_buffer;
    QPdfWriter m_writer;
    QPainter m_painter;
};

CupsPrintService::CupsPrintService() = default;
CupsPrintService::~CupsPrintService() = default;

void CupsPrintService::configure(QPrintDialog &dialog)
{
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
}

template <typename Work>
auto CupsPrintService::ask(Work work, bool quitCutsShort)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [this] { m_spooler.giveUp(); });
    deadline.start(CupsSpooler::kAnswerTimeoutMs);
    std::function<void()> onQuit;
    if (quitCutsShort)
        onQuit = [this] { m_spooler.interrupt(); };
    return m_worker.run(std::move(work), std::move(onQuit));
}

void CupsPrintService::createPrinter()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
}

void CupsPrintService::checkScheduler()
{
    // Qt's printer support asks the scheduler from this thread, with no bound on the wait; it is
    // only let do so once the scheduler has just answered.
    // Nothing has been printed yet: a request to quit need not wait for the scheduler.
    ask([this] { m_spooler.checkScheduler(); }, true);
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        throw PrintError("There is no printer installed");
}

void CupsPrintService::checkPrinter() const
{
    if (m_printer->outputFormat() != QPrinter::NativeFormat || m_printer->printerName().isEmpty()
        || !m_printer->isValid())
        throw PrintError("Printer selected is not valid");
}

bool CupsPrintService::showPrintDialog(QWidget *parent)
{
    if (m_document || m_choosing) {
        // A run is under way, or about to start with the printer just chosen: it keeps its
        // printer and settings. The dialog works on a copy, and confirming it is refused.
        QPrinter scratch(QPrinter::HighResolution);
        if (m_printer)
            scratch.setPrinterName(m_printer->printerName());
        QPrintDialog dialog(&scratch, parent);
        configure(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        throw PrintError("Printing in progress");
    }

    // Events are processed while the scheduler is asked, before and after the dialog.
    const QScopedValueRollback choosing(m_choosing, true);
    checkScheduler();
    createPrinter();
    const PrinterSettings before(*m_printer);
    QPrintDialog dialog(m_printer.get(), parent);
    configure(dialog);
    if (dialog.exec() != QDialog::Accepted) {
        before.restore(*m_printer);
        return false;
    }
    m_printer->setPrintRange(QPrinter::AllPages);
    checkPrinter();
    chooseResolution();
    return true;
}

void CupsPrintService::chooseResolution()
{
    m_resolution = 0;
    m_resolutionOption.reset();

    // A resolution chosen in the printer's properties comes first; it travels with the job among
    // the driver options.
    const QStringList options = chosenDriverOptions(*m_printer);
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        if (options.at(i) == QLatin1String("Resolution")) {
            if (const auto dpi = parseResolution(options.at(i + 1).toStdString())) {
                m_resolution = *dpi;
                return;
            }
        }
    }
    const QByteArray destination = m_printer->printerName().toLocal8Bit();
    std::optional<std::pair<QByteArray, QByteArray>> option;
    const auto dpi =
        ask([&] { return m_spooler.defaultResolution(destination, &option); }, true);
    m_resolutionOption = option;
    m_resolution = dpi.value_or(kFallbackResolution);
}

JobOptions CupsPrintService::jobOptions() const
{
    JobOptions options;
    options.emplace_back("media", m_printer->pageLayout().pageSize().key().toLocal8Bit());
    const int copies = m_printer->copyCount();
    if (copies > 1) {
        options.emplace_back("copies", QByteArray::number(copies));
        if (m_printer->collateCopies())
            options.emplace_back("Collate", "True");
    }
    if (m_resolutionOption)
        options.push_back(*m_resolutionOption);
    const QStringList chosen = chosenDriverOptions(*m_printer);
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        options.emplace_back(chosen.at(i).toLocal8Bit(), chosen.at(i + 1).toLocal8Bit());
    return options;
}

void CupsPrintService::setPenWidth(int devicePixels)
{
    m_penWidth = devicePixels;
    if (m_document)
        m_document->setPenWidth(devicePixels);
}

void CupsPrintService::beginDocument()
{
    if (m_document)
        throw PrintError("Printing in progress");
    if (!m_printer) {
        checkScheduler();
        createPrinter();
    }
    checkPrinter();
    if (m_resolution == 0)
        chooseResolution();
    m_document = std::make_unique<Document>(m_printer->pageLayout(), m_resolution, m_penWidth);
}

QSize CupsPrintService::pageSize() const
{
    if (m_document)
        return m_document->size();
    if (!m_printer || m_resolution == 0)
        return {};
    return m_printer->pageLayout().paintRectPixels(m_resolution).size();
}

void CupsPrintService::moveAndDraw(QPoint from, QPoint to)
{
    if (!m_document)
        throw PrintError("Printer is not currently printing");
    m_document->drawLine(from, to);
}

void CupsPrintService::endDocument()
{
    if (!m_document)
        throw PrintError("Printer is not currently printing");
    // The document stays open (so a second one is refused) until it is in the spooler's hands
    // or has failed; either way it is over afterwards, and the next one starts afresh.
    struct Close
    {
        std::unique_ptr<Document> &document;
        ~Close() { document.reset(); }
    } close{m_document};

    const QByteArray &pdf = m_document->finish();
    const QByteArray destination = m_printer->printerName().toLocal8Bit();
    const JobOptions options = jobOptions();
    ask([&] { m_spooler.submit(destination, options, pdf); }, false);
}

std::unique_ptr<PrintService> makeSystemPrintService()
{
    return std::make_unique<CupsPrintService>();
}

} // namespace print
