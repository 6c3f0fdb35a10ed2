#pragma once

#include <QString>

#include <functional>

class QPrintDialog;

namespace print::testing {

// Runs `answer` on the next print dialog that becomes modal (the dialog runs its own event loop,
// so the answer has to be queued before the dialog is opened). `answer` closes it; when it
// throws, the running test fails and the dialog is cancelled.
void answerNextPrintDialog(std::function<void(QPrintDialog &)> answer);

// Helpers for answers: pick a printer in the dialog's printer list, set the copies.
void choosePrinter(QPrintDialog &dialog, const char *queue);
void setCopies(QPrintDialog &dialog, int copies);
// Chooses `choice` (its text, as the printer's driver names it) among the driver options of
// the printer's properties dialog, opened from the print dialog's Properties button.
void chooseInPrinterProperties(QPrintDialog &dialog, const char *choice);
// The printer and copies the dialog shows.
QString shownPrinter(QPrintDialog &dialog);
int shownCopies(QPrintDialog &dialog);

} // namespace print::testing
