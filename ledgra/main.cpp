/*
 * Lets the command-line run finish first, and only when it gives no exit code starts Qt, the
 * windows and the event loop.
 */
#include "ledgra/cli/CommandLineRun.h"
#include "ledgra/window/Startup.h"
#include "print/ui/SystemPrintService.h"
#include "shared/Scaling.h"
#include "shared/ToolkitStartGuard.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Decided before any application object exists: only the windows need a display.
    if (const std::optional<int> exitCode = ledgra::runBeforeWindows(argc, argv))
        return *exitCode;

    shared::ToolkitStartGuard displayFailure("ledgra", "without one, write sheets with --output or print them with --print");
    QApplication app(argc, argv);
    displayFailure.disarm();
    ledgra::identifyProgram();
    // Declared after app so that it is destroyed first: widgets must not outlive the QApplication.
    ledgra::Startup windows(shared::primaryScreenWidth(), print::makeSystemPrintService());
    QApplication::exec();
    return 0;
}
