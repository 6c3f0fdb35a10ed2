// The entry point of the module that carries the CUPS print service.
#include "CupsPrintService.h"
#include "PrintModule.h"

print::PrintService *ledgra_make_system_print_service()
{
    return new print::CupsPrintService();
}
