#pragma once

#include "PrintService.h"

#include <memory>

namespace print {

// The print service over the system's printers (Qt Print Support for the dialog and the
// drawing, libcups for submitting each document). Nothing talks to the printers, and libcups is
// not loaded, before its first use.
std::unique_ptr<PrintService> makeSystemPrintService();

} // namespace print
