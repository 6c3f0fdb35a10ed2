#pragma once

#include "PrinterDetails.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace print {

class PrintWorker;

// Sends a run of sheets to one destination through the print worker, each sheet a job of its
// own with one document, in the order handed over. Counts the sheets sent; the first failure
// stops the run, and a job it leaves created but not complete is cancelled right after,
// under a deadline of its own, so that no half-sent job waits in the queue. Needs no window:
// it works on any event loop.
class SheetSender final : public QObject
{
    Q_OBJECT
public:
    SheetSender(PrintWorker &worker, QByteArray destination, JobOptions options);

    // Hands a sheet's PDF over; after the run has stopped it is dropped.
    void send(QByteArray pdf);

    // Sheets handed over and not yet sent or failed.
    int inFlight() const { return m_inFlight; }
    int sent() const { return m_sent; }
    bool stopped() const { return !m_failure.isEmpty(); }
    // Why the run stopped; empty while it goes on.
    const QString &failure() const { return m_failure; }

signals:
    // A sheet was sent, or the run stopped.
    void progressed();

private:
    PrintWorker &m_worker;
    QByteArray m_destination;
    JobOptions m_options;
    int m_inFlight = 0;
    int m_sent = 0;
    QString m_failure;
    std::shared_ptr<std::atomic<bool>> m_halted; // set on the worker by the first failure
};

} // namespace print
