#include "InstallerWindows.h"
#include "Scaling.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The error report is titled with this name, as the program is called.
    QApplication::setApplicationName(QStringLiteral("install"));
    install::InstallerWindows windows(shared::primaryScreenWidth(), dosfs::DosFileSystem(), nullptr);
    return windows.exec();
}
