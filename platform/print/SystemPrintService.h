#pragma once

#include "PrintService.h"

#include <memory>

namespace print {

// The print service over the system's printers (Qt Print Support for the dialog and the
// drawing, libcups for submitting each document). What it needs is loaded at its first use, not
// at start-up.
std::unique_ptr<PrintService> makeSystemPrintService();

} // namespace print
