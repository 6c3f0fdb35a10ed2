#pragma once

#include "PrintService.h"

#include <chrono>
#include <memory>

namespace print {

// The print service over the system's printers (our print dialog, sheets drawn as PDF and
// sent to CUPS). Nothing talks to the printers, and libcups is not loaded, before the first
// Print. `deadline`: how long one request to the scheduler may wait for its answer.
std::unique_ptr<PrintService> makeSystemPrintService(
    std::chrono::milliseconds deadline = std::chrono::milliseconds(10000));

} // namespace print
