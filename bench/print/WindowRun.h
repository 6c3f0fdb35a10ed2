#pragma once

#include "DialogShown.h"
#include "ledgra/window/Startup.h"
#include "print/ui/PrintService.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QMessageBox;

// A print run of the printer program as the user starts it: the start-up block's windows with
// the real print service, the counter set to `sheets`, "Print" clicked and its dialog confirmed
// with the default printer once it shows that printer's properties.
//
// The run's end: the service tells a finished run to the window only through a notice or an
// error report (into a stopped queue, the notice that the sheets wait in it), each a message
// box. The first message box shown after the dialog was confirmed ends the run: its text is
// kept, the box is closed and the event loop ends.
class WindowRun final : public QObject
{
public:
    explicit WindowRun(int sheets);

    // The service the window drives (its signals show the command's progress).
    print::PrintService &service() const { return *m_service; }
    // Clicks "Print"; `confirmed` runs right after the dialog is confirmed, `ended` at the
    // run's end, before its message box is closed.
    void clickPrint(std::function<void()> confirmed, std::function<void()> ended);
    // Milliseconds from the click to the dialog's first showing (-1: never shown).
    double dialogShownMs() const { return m_dialogShown.shownAfterMs(); }
    // Milliseconds from the confirmed dialog to the run's end (-1: it has not ended).
    double runMs() const { return m_runMs; }
    // The text of the message box that ended the run.
    const QString &endText() const { return m_endText; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    print::PrintService *m_service = nullptr;
    std::optional<ledgra::Startup> m_windows;
    DialogShown m_dialogShown;
    QElapsedTimer m_runClock;
    std::function<void()> m_ended;
    double m_runMs = -1;
    QString m_endText;
};
