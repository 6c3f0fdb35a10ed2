#include "CommandLineRun.h"
#include "ProductIcon.h"
#include "Scaling.h"
#include "Startup.h"
#include "SystemPrintService.h"
#include "ToolkitStartGuard.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Decided before any application object exists: only the windows need a display.
    if (const std::optional<int> exitCode = ledgra::runBeforeWindows(argc, argv))
        return *exitCode;

    shared::ToolkitStartGuard displayFailure("ledgra", "without one, write sheets with --output or print them with --print");
    QApplication app(argc, argv);
    displayFailure.disarm();
    // Also the display name: window titles and the error report's title.
    QApplication::setApplicationName(QStringLiteral("Ledgra"));
    // Docks and task switchers tie the windows to the launcher by these: the desktop file name is
    // the Wayland app id; the X11 class is the application name, the entry's StartupWMClass.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ledgra.Ledgra"));
    QApplication::setWindowIcon(shared::productIcon());
    ledgra::Startup windows(shared::primaryScreenWidth(), print::makeSystemPrintService());
    QApplication::exec();
    return 0;
}
