#include "DBusConversation.h"
#include "InstallerWindows.h"
#include "Scaling.h"

#include <QApplication>
#include <QDBusConnection>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The error report is titled with this name, as the program is called.
    QApplication::setApplicationName(QStringLiteral("install"));
    install::InstallerWindows windows(shared::primaryScreenWidth(), dosfs::DosFileSystem(),
                                      std::make_unique<dde::DBusConversation>(QDBusConnection::sessionBus()));
    return windows.exec();
}
