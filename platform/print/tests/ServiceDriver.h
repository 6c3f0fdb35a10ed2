#pragma once

#include "ledgra/layout/SheetLayout.h"
#include "print/ui/PrintService.h"

#include <QObject>
#include <QSize>
#include <QStringList>

namespace print::testing {

// Drives a print service as the window's print command does, for tests of the service itself:
// opens the dialog (answer it with answerNextPrintDialog first), then draws a sheet each time
// the service is ready for one, and ends the command after the last. The waits here are a
// test's own; the service never waits.
class ServiceDriver final : public QObject
{
    Q_OBJECT
public:
    explicit ServiceDriver(PrintService &service);

    // Opens the dialog and waits until it has been closed: whether it was confirmed.
    bool showDialog();
    // Prints `sheets` sheets of `kind` with a pen `pen` dots wide after the dialog was
    // confirmed; returns once the last one has been handed over, or the command failed.
    void printSheets(int sheets, ledgra::ScoreKind kind, int pen);
    // The printable area of the sheets drawn last.
    QSize pageSize() const { return m_pageSize; }
    // What the service reported as failed, in order.
    const QStringList &failures() const { return m_failures; }
    // Waits until the service reports a failure; the message, or nothing within `ms`.
    QString nextFailure(int ms = 30000);

private:
    void drawSheet();

    PrintService &m_service;
    int m_dialogResults = 0;
    bool m_confirmed = false;
    int m_sheetsLeft = 0;
    int m_readyUnanswered = 0;
    ledgra::ScoreKind m_kind = ledgra::ScoreKind::Full;
    QSize m_pageSize;
    QStringList m_failures;
    int m_failuresTaken = 0;
};

} // namespace print::testing
