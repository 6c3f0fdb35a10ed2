#pragma once

#include "PrintService.h"

#include <memory>

namespace print {

// The system print service, from the module that the program carries inside itself: it is
// loaded on the first call (and stays loaded for the program's life), and a new service is made
// on each call. Throws print::PrintError when the module cannot be loaded.
std::unique_ptr<PrintService> loadSystemPrintService();

} // namespace print

// The module's entry point: a new system print service, owned by the caller.
extern "C" print::PrintService *ledgra_make_system_print_service();
