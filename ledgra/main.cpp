#include "Scaling.h"
#include "Startup.h"
#include "SystemPrintService.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Also the display name: window titles and the error report's title.
    QApplication::setApplicationName(QStringLiteral("Ledgra"));
    ledgra::Startup windows(shared::primaryScreenWidth(), print::makeSystemPrintService());
    QApplication::exec();
    return 0;
}
