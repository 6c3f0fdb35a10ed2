// The printer program's start-up exactly as its main() does it, ending at the first shown window.
#include "FirstShow.h"
#include "ledgra/window/Startup.h"
#include "print/ui/SystemPrintService.h"
#include "shared/Scaling.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    exitAtFirstShownWindow(app);
    ledgra::identifyProgram();
    ledgra::Startup windows(shared::primaryScreenWidth(), print::makeSystemPrintService());
    return QApplication::exec();
}
