#include "ledgra/cli/SheetPrint.h"

#include "ledgra/cli/CommandFailure.h"
#include "ledgra/cli/CommandLine.h"
#include "ledgra/cli/InterruptSignals.h"
#include "ledgra/cli/SheetRuling.h"
#include "ledgra/cli/TtyLoginPrompt.h"
#include "print/core/PrintRun.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <optional>

namespace ledgra {
namespace {

// The print run of the command line: the same job as the window's Print, driven from the
// program's event loop until it has finished.
class SheetPrint final
{
public:
    SheetPrint(const CommandLineOptions &options, InterruptSignals &interrupts)
        : m_options(options)
        , m_interrupts(interrupts)
        , m_thread(print::PrintRun::Timing{}, std::make_shared<TtyLoginPrompt>())
        , m_signals(interrupts.descriptor(), QSocketNotifier::Read)
    {
        print::PrintRun *run = &m_thread.run();
        QObject::connect(&m_signals, &QSocketNotifier::activated, &m_context, [this] { interrupted(); });
        QObject::connect(run, &print::PrintRun::ready, &m_context,
                         [this](QSize printable, int dotsPerInch) { ruleSheet(printable, dotsPerInch); });
        QObject::connect(run, &print::PrintRun::wantsSheet, &m_context, [this] { handOver(); });
        QObject::connect(run, &print::PrintRun::sheetSent, &m_context, [this](int sent) { m_sent = sent; });
        QObject::connect(run, &print::PrintRun::finished, &m_context, [this](const print::RunResult &result) {
            m_result = result;
            QCoreApplication::exit(0);
        });
    }

    QString run()
    {
        m_thread.start({m_options.printer.toUtf8(), m_options.copies, std::nullopt});
        QCoreApplication::exec();
        // An idle thread ends at once; one still held in libcups after a second signal does not
        // hold up the exit.
        m_thread.release(std::chrono::milliseconds(m_abandoned ? 0 : 2000));

        if (!m_result) {
            // Left at a second signal: whatever was under way may have reached the queue.
            print::RunResult left;
            left.printer = m_options.printer.toUtf8();
            left.sheetsSent = m_sent;
            left.stopped = true;
            left.started = !m_sheet.empty();
            left.sheetMayBeWaiting = true;
            m_result = left;
        }
        if (m_refusal)
            throw *m_refusal;
        if (m_result->succeeded())
            return m_result->message();
        const CommandError ended = m_interrupts.received() ? CommandError::Stopped : CommandError::Failed;
        throw CommandFailure({ended, m_result->message()});
    }

private:
    void ruleSheet(QSize printable, int dotsPerInch)
    {
        m_sheet.clear();
        try {
            const SheetRuling ruling = sheetRuling(m_options.kind, m_options.systems, printable, dotsPerInch,
                                                   QStringLiteral("on the printer's paper"));
            drawSheet(printable.width(), printable.height(), ruling, [this](int x1, int y1, int x2, int y2) {
                m_sheet.push_back({QPoint(x1, y1), QPoint(x2, y2), m_options.staveWidth, m_options.lineColour});
            });
        } catch (const CommandFailure &refusal) {
            // Before the first sheet, so before any job: the run ends with nothing sent.
            m_refusal = refusal;
            m_thread.endSheets();
        }
    }

    void handOver()
    {
        if (m_refusal || m_handedOver >= m_options.sheets || m_interrupts.received())
            return;
        m_thread.addSheet(m_sheet);
        if (++m_handedOver == m_options.sheets)
            m_thread.endSheets();
    }

    // A first Ctrl+C or SIGTERM stops the run after the request under way (for a few seconds
    // at most) and cancels what it leaves unfinished; a second one, or the end of the stop's
    // wait, leaves at once.
    void interrupted()
    {
        const int count = m_interrupts.count();
        if (count == 0 || m_abandoned)
            return;
        if (!m_stopping) {
            m_stopping = true;
            m_thread.stop();
            // The stop's wait is the most it takes, whatever libcups still waits for.
            QTimer::singleShot(print::PrintRun::Timing{}.stopWait, &m_context, [this] {
                if (!m_result)
                    leave();
            });
        }
        if (count >= 2)
            leave();
    }

    void leave()
    {
        if (m_abandoned)
            return;
        m_abandoned = true;
        m_thread.abandon();
        QCoreApplication::exit(0);
    }

    const CommandLineOptions &m_options;
    InterruptSignals &m_interrupts;
    print::PrintThread m_thread;
    QObject m_context; // receives the run's signals on this thread
    QSocketNotifier m_signals;
    print::Sheet m_sheet;
    int m_handedOver = 0;
    int m_sent = 0;
    bool m_stopping = false;
    bool m_abandoned = false;
    std::optional<print::RunResult> m_result;
    std::optional<CommandFailure> m_refusal; // the systems do not fit on the printer's paper
};

} // namespace

QString printSheets(const CommandLineOptions &options, InterruptSignals &interrupts)
{
    SheetPrint run(options, interrupts);
    return run.run();
}

} // namespace ledgra
