#include "SheetPrint.h"

#include "CommandFailure.h"
#include "CommandLine.h"
#include "InterruptSignals.h"
#include "PrintChoices.h"
#include "PrintError.h"
#include "PrintWorker.h"
#include "SheetDocument.h"
#include "SheetSender.h"
#include "TtyLoginPrompt.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace ledgra {
namespace {

using print::Destination;
using print::Outcome;
using print::PrintWorker;

// Sheets handed to the worker and not yet out: all carry the same document, so one waiting
// keeps the worker busy, and a signal stops the run after the sheet under way.
constexpr int kSheetsQueued = 2;

QString sentMessage(int sheets, const QByteArray &printer)
{
    const QString name = QString::fromUtf8(printer);
    if (sheets == 1)
        return QStringLiteral("1 sheet was sent to %1").arg(name);
    return QStringLiteral("%1 sheets were sent to %2").arg(sheets).arg(name);
}

class SheetPrint final
{
public:
    SheetPrint(const CommandLineOptions &options, InterruptSignals &interrupts)
        : m_options(options)
        , m_interrupts(interrupts)
        , m_signalNotifier(interrupts.descriptor(), QSocketNotifier::Read)
    {
        m_worker.setLoginPrompt(std::make_shared<TtyLoginPrompt>());
        // Only to wake the waits below; they look at the signal themselves.
        QObject::connect(&m_signalNotifier, &QSocketNotifier::activated, &m_context,
                         [this] { m_interrupts.received(); });
    }

    QString run()
    {
        const auto destinations = ask<std::vector<Destination>>(
            [](print::CupsScheduler &scheduler) { return scheduler.destinations(); });
        const Destination destination = chosen(destinations);
        const auto details = ask<print::PrinterDetails>(
            [name = destination.name](print::CupsScheduler &scheduler) { return scheduler.details(name); });

        const print::PropertyChoice choice = print::startingChoice(details, destination.options, std::nullopt);
        const print::PrintSettings settings{destination.name, m_options.copies, choice.paper, choice.resolution};
        // Every job carries the same sheet, drawn once.
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        writeSheetDocument(pdf, {print::pageLayoutOf(details, settings.paper, QLocale()),
                                 print::dotsPerInchOf(settings.resolution), m_options.staveWidth,
                                 m_options.kind, 1});

        print::SheetSender sender(m_worker, destination.name, print::jobOptionsOf(settings));
        for (int sheet = 0; sheet < m_options.sheets; ++sheet) {
            waitUntil([&] { return sender.inFlight() < kSheetsQueued || sender.stopped(); });
            if (sender.stopped() || interrupted())
                break;
            sender.send(pdf.data());
        }
        waitUntil([&] { return sender.inFlight() == 0; });
        if (sender.sent() == m_options.sheets)
            return sentMessage(sender.sent(), destination.name);
        const QString reason = sender.stopped() ? sender.failure() : QString::fromLatin1(print::kPrintingStopped);
        const int signal = interrupted();
        throw CommandFailure(print::stoppedRunMessage(reason, sender.sent()),
                             signal ? exitCodeOfSignal(signal) : kCommandFailed);
    }

private:
    int interrupted() { return m_interrupts.received(); }

    // Processes events until `done` says so. Once a signal has come, the worker gives up every
    // request that waits longer than its grace, and the wait ends at the latest when all are.
    template <typename Done>
    void waitUntil(Done done)
    {
        while (!done()) {
            if (interrupted()) {
                if (!m_quitting) {
                    m_quitting = true;
                    m_worker.quit();
                    QTimer::singleShot(PrintWorker::kQuitGrace, &m_context, [] {});
                }
                if (const auto givenUpBy = m_worker.allGivenUpBy();
                    givenUpBy && print::StopSignal::Clock::now() >= *givenUpBy)
                    return;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }

    // The answer of one request on the print worker.
    template <typename T, typename Request>
    T ask(Request request)
    {
        // Shared with the worker's answer, which may come after this has given up.
        auto answer = std::make_shared<std::optional<Outcome<T>>>();
        m_worker.post<T>(
            &m_context,
            [request](print::CupsScheduler &scheduler) {
                return print::attempt<T>([&] { return request(scheduler); });
            },
            [answer](const Outcome<T> &outcome) { *answer = outcome; });
        waitUntil([&answer] { return answer->has_value(); });
        if (const int signal = interrupted()) {
            throw CommandFailure(print::stoppedRunMessage(QString::fromLatin1(print::kPrintingStopped), 0),
                                 exitCodeOfSignal(signal));
        }
        if (!(*answer)->value)
            throw CommandFailure(print::stoppedRunMessage((*answer)->failure, 0), kCommandFailed);
        return std::move(*(*answer)->value);
    }

    Destination chosen(const std::vector<Destination> &destinations) const
    {
        if (destinations.empty())
            throw CommandFailure(QString::fromLatin1(print::kNoPrinterInstalled), kCommandFailed);
        if (!m_options.printer.isEmpty()) {
            const QByteArray wanted = m_options.printer.toUtf8();
            // Queue names are told apart without regard to case, as the scheduler does.
            const auto found = std::find_if(destinations.begin(), destinations.end(), [&](const Destination &d) {
                return d.name.compare(wanted, Qt::CaseInsensitive) == 0;
            });
            if (found == destinations.end())
                throw CommandFailure(QStringLiteral("There is no printer %1").arg(m_options.printer), kCommandFailed);
            return *found;
        }
        // As the print dialog starts without a last choice.
        const QByteArray preselected = print::preselectedPrinter(destinations, {});
        return *std::find_if(destinations.begin(), destinations.end(),
                             [&](const Destination &d) { return d.name == preselected; });
    }

    const CommandLineOptions &m_options;
    InterruptSignals &m_interrupts;
    PrintWorker m_worker;
    QObject m_context; // receives the worker's answers
    QSocketNotifier m_signalNotifier;
    bool m_quitting = false;
};

} // namespace

QString printSheets(const CommandLineOptions &options, InterruptSignals &interrupts)
{
    SheetPrint run(options, interrupts);
    return run.run();
}

} // namespace ledgra
