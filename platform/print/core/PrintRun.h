#pragma once

#include "print/core/CupsScheduler.h"
#include "print/core/NetworkPrinterBrowser.h"
#include "print/core/PrintError.h"
#include "print/core/PrintOptions.h"
#include "print/core/PrinterDetails.h"
#include "print/core/Resolution.h"
#include "print/core/StopSignal.h"

#include <QByteArray>
#include <QColor>
#include <QThread>
#include <QObject>
#include <QPageLayout>
#include <QPoint>
#include <QSize>
#include <QString>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace print {

class LoginPrompt;

// One ruled line of a sheet as the program drew it, with the pen it was drawn with.
struct DrawnLine
{
    QPoint from;
    QPoint to;
    int pen = 1;
    QRgb colour = qRgb(0, 0, 0);

    bool operator==(const DrawnLine &) const = default;
};
using Sheet = std::vector<DrawnLine>;

// What a run prints on, and how.
struct RunSettings
{
    // A destination's name, matched as the scheduler does (letter case aside); empty: the one
    // the print dialog would start with.
    QByteArray printer;
    int copies = 1;
    // As chosen in the print dialog; otherwise from the user's saved options and the printer.
    std::optional<PropertyChoice> properties;
};

// How a run ended: the sheets that reached the printer, and why it stopped short if it did.
struct RunResult
{
    QByteArray printer;
    int sheetsSent = 0;
    // None when every sheet handed over was sent (or the run was stopped, see stopped).
    std::optional<Failure> failure;
    // Ended by stop() or abandon() rather than by its last sheet or a failure.
    bool stopped = false;
    // The printer was chosen and set up: sheets could be sent (the count is worth telling).
    bool started = false;
    // A sheet whose fate could not be learnt (the scheduler stopped answering) may still be
    // waiting in the queue.
    bool sheetMayBeWaiting = false;
    // The printer's queue is paused: the sheets sent wait in it until it is resumed.
    bool printerPaused = false;

    bool succeeded() const { return !failure && !stopped; }
    // In plain words, for the error report or standard error.
    QString message() const;
    // A run that did not succeed as the failure to report: the failure's code (Stopped for a
    // stopped run), in the words of message().
    Failure reported() const;
};

// A print run, in the Qt worker idiom: a QObject that lives on a thread of its own (see
// PrintThread, whose calls of the same names queue onto that thread), answering with signals.
// Every request to the scheduler is made here, so whoever drives the run never waits for the
// scheduler. Its methods run on its own thread (asserted in debug builds), but for stop() and
// abandon().
//
// It lists the printers and asks for a printer's details (for the print dialog), the queues as
// soon as the scheduler answers and printers found on the network (NetworkPrinterBrowser, in
// parallel) as they appear. Started on a printer named without such a list (the command line),
// it asks the scheduler for that printer alone, and looks for it on the network only when the
// scheduler has no such queue. Once started, it takes sheets one by one as the program draws them: it asks for a sheet with
// wantsSheet() whenever it can take one (one sent, one waiting), draws each as a one-page PDF
// (a sheet drawn the same as the one before is sent as the same PDF), and sends it as a job of
// its own. It counts the sheets sent (sheetSent), and reports finished() once the last sheet
// handed over is out, a failure has ended the run, or it was stopped.
//
// No run leaves a job behind: a job created without its document is cancelled; a job whose
// creation or document went unanswered is looked up once the scheduler answers again, and
// cancelled, or counted when its sheet did reach the printer. Where the scheduler never
// answers again within the cleanup's time, the result says that a sheet may still be waiting.
class PrintRun final : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        // How long one request waits for its whole answer.
        std::chrono::milliseconds deadline{10000};
        // How long a stop lets the request under way and the cleanup after it go on.
        std::chrono::milliseconds stopWait{3000};
        // How long, after a failure, the run tries to learn what became of a job that went
        // unanswered.
        std::chrono::milliseconds recovery{5000};
    };
    // Sheets taken and not yet sent: the one going out, and the next one drawn meanwhile.
    static constexpr int kSheetsAhead = 2;

    // `login`: asked when a print server wants a login; none: such a request fails, saying so.
    // `systemBus`: where avahi is asked for printers on the network.
    PrintRun(Timing timing, std::shared_ptr<LoginPrompt> login, SystemBus systemBus = theSystemBus);
    ~PrintRun() override;
    PrintRun(const PrintRun &) = delete;
    PrintRun &operator=(const PrintRun &) = delete;

    // From any thread: they only raise the stop signal (atomic, and waking whoever waits on
    // it) and queue the run's look at it. stop(): no further sheet is taken, the request under
    // way may go on for a while, then whatever it left unfinished is cancelled (Quit, a first
    // Ctrl+C). abandon(): everything is given up at once (a second one); nothing waits for
    // finished().
    void stop();
    void abandon();

    // On the run's own thread: through PrintThread's calls, or a connection from a signal.
    void listPrinters();
    void askDetails(const QByteArray &printer);
    // Chooses the printer and its paper and resolution; then ready() or finished().
    void start(const print::RunSettings &settings);
    void addSheet(const print::Sheet &sheet);
    // No sheet follows the ones handed over.
    void endSheets();
    // After a run that ended with a job it could not settle (RunResult::sheetMayBeWaiting):
    // goes on trying until the scheduler answers again and the job is cancelled or counted,
    // then reports lookedAfter(); it ends sooner only when the run is abandoned.
    void keepLookingAfterTheJob();

signals:
    // The scheduler's queues (with the network printers found by then, when it has none).
    void printersListed(const print::Result<std::vector<print::Destination>> &printers);
    // A printer found on the network after the list, printed to through a temporary queue.
    void printerFound(const print::Destination &printer);
    void detailsAnswered(const QByteArray &printer, const print::Result<print::PrinterDetails> &details);
    // The printable area of each sheet, in the printer's dots, and those dots to the inch.
    void ready(QSize printableArea, int dotsPerInch);
    void wantsSheet();
    void sheetSent(int sheetsSent);
    void finished(const print::RunResult &result);
    // keepLookingAfterTheJob() is done: the job was cancelled or counted.
    void lookedAfter();

private:
    // Seeking: started on a printer the scheduler has no queue for, the run looks for it on the
    // network (for a few seconds at most) before it prints.
    enum class Phase { Choosing, Seeking, Printing, Finished };
    // A job whose fate the run must learn before it ends.
    struct Unsettled
    {
        int job = 0;                  // a job the run knows of, its document not (surely) in
        bool documentMayBeIn = false; // the document went unanswered
        bool jobMayExist = false;     // a job creation went unanswered
    };

    // The calls above but stop() and abandon() come on the run's own thread only.
    void assertOwnThread() const;
    CupsScheduler &scheduler();
    const PrinterDetails &detailsOf(const QByteArray &printer);
    // The destination the run prints on, with its details cached; nothing when it is to be
    // looked for on the network first.
    std::optional<Destination> chosenDestination(const QByteArray &wanted);
    // False when the printer is to be looked for on the network first.
    bool prepare(const RunSettings &settings);
    void begin();
    void browse();
    void endBrowse();
    void networkPrinterFound(const NetworkPrinter &printer);
    void browseSettled();
    void scheduleSend();
    void sendNext();
    QByteArray pdfOf(const Sheet &sheet);
    void finish();
    bool settle(StopSignal::Clock::time_point limit);
    void stopRequested();

    Timing m_timing;
    std::shared_ptr<LoginPrompt> m_login;
    SystemBus m_systemBus;
    StopSignal m_stop;
    std::unique_ptr<CupsScheduler> m_scheduler;

    Phase m_phase = Phase::Choosing;
    // The printer list, once asked for (the print dialog's run), with the network printers added.
    std::optional<std::vector<Destination>> m_destinations;
    std::map<QByteArray, PrinterDetails> m_details;
    std::unique_ptr<NetworkPrinterBrowser> m_browser;
    bool m_listWaits = false;  // no queue: the list is told once a network printer is found or the browse settles
    RunSettings m_settings;    // while Seeking
    bool m_sought = false;     // the printer was looked for on the network

    QByteArray m_printer;
    JobOptions m_options;
    QPageLayout m_layout;
    int m_dotsPerInch = kFallbackDotsPerInch;
    QSize m_printable;

    std::deque<Sheet> m_queue;
    bool m_sending = false; // a send is scheduled or under way
    bool m_noMoreSheets = false;
    Sheet m_lastSheet;
    QByteArray m_lastPdf;

    int m_sent = 0;
    int m_highestJob = 0;
    long m_since = 0; // the run's start, in the scheduler's seconds, less some leeway
    Unsettled m_unsettled;
    std::optional<Failure> m_failure;
    bool m_sheetMayBeWaiting = false;
    bool m_printerPaused = false;
    bool m_started = false;
};

// Owns a PrintRun and the thread it lives on, and is the run's front: its calls may be made
// from any thread, and each is queued onto the run's thread, in the order made (so a sheet
// handed over before endSheets() is taken first). Once released they do nothing. run() is
// there for connecting to the run's signals.
//
// Going away, it abandons the run and lets the thread end on its own, waiting for it no longer
// than `wait` (nothing, by default: the window's thread never waits). A thread still held in
// libcups (a connection being made, a "100 Continue" that libcups waits for on its own) deletes
// its run when it comes back, and ends, at the latest, with the process.
class PrintThread final
{
public:
    explicit PrintThread(PrintRun::Timing timing, std::shared_ptr<LoginPrompt> login = {},
                         SystemBus systemBus = theSystemBus);
    ~PrintThread();
    PrintThread(const PrintThread &) = delete;
    PrintThread &operator=(const PrintThread &) = delete;

    PrintRun &run() const { return *m_run; }
    // Ends the run and its thread now, waiting up to `wait`; the object is then spent.
    void release(std::chrono::milliseconds wait);

    // PrintRun's calls of the same names, queued onto its thread.
    void listPrinters();
    void askDetails(const QByteArray &printer);
    void start(const RunSettings &settings);
    void addSheet(Sheet sheet);
    void endSheets();
    void keepLookingAfterTheJob();
    // At once, on the calling thread, as PrintRun's own are made.
    void stop();
    void abandon();

private:
    template <typename Call>
    void post(Call call);

    QThread *m_thread;
    PrintRun *m_run;
};

} // namespace print
