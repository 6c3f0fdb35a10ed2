#pragma once

#include "print/core/PrinterDetails.h"

#include <QString>

// A printer's state in words, as the dialog shows it.
namespace print {

// Why a printer does not accept jobs, as it says: its message, else its reasons in words;
// empty when it gives none.
QString refusalReason(const PrinterState &state);
// What a printer that does not accept jobs is marked with: "Not accepting jobs", and its
// reason where it gives one.
QString refusalText(const PrinterState &state);
// What the dialog says about the chosen printer's state; empty when it prints as usual.
QString printerStateLine(const PrinterState &state);

} // namespace print
