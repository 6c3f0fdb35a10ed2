#pragma once

#include "print/core/PrintRun.h"
#include "print/ui/PrintService.h"

#include <memory>

namespace print {

// The print service over the system's printers (our print dialog, sheets drawn as PDF and
// sent to CUPS). Nothing talks to the printers, and libcups is not loaded, before the first
// Print. `timing`: how long requests may wait, and a stop and a cleanup may take.
std::unique_ptr<PrintService> makeSystemPrintService(PrintRun::Timing timing = {});

} // namespace print
