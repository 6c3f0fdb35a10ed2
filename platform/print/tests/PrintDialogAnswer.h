#pragma once

#include <QString>

#include <functional>

class QTimer;

namespace print {
class PrintDialog;
}

namespace print::testing {

// Runs `answer` on the next print dialog shown, once it lists its printers (the dialog waits
// for the scheduler in the event loop, so the answer has to be queued before Print is
// clicked). `answer` closes it; when it throws, the running test fails and the dialog is
// cancelled.
// The returned timer, until it has answered, may be deleted to withdraw the answer.
QTimer *answerNextPrintDialog(std::function<void(PrintDialog &)> answer);

// Answers the next print dialog by choosing the printer `queue` and confirming.
QTimer *confirmNextPrintDialogWith(const char *queue);

// Helpers for answers. Each waits, processing events, until the dialog shows what it asked
// for, and throws when it does not come within 30 s.
// Chooses the printer `queue` and waits for its properties.
void choosePrinter(PrintDialog &dialog, const char *queue);
// Waits until the chosen printer's properties are shown (or could not be had).
void waitForProperties(PrintDialog &dialog);
// Chooses the paper or resolution whose shown text is `text`.
void choosePaper(PrintDialog &dialog, const QString &text);
void chooseResolution(PrintDialog &dialog, const QString &text);

} // namespace print::testing
