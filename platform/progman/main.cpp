// The shell's program-group service: started by the session bus when a program first talks to it,
// it turns program-group commands into the user's desktop menu entries.
#include "BusAddress.h"
#include "MenuDirectories.h"
#include "ProgmanService.h"
#include "ShellLink.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "ledgra-progman: no session bus\n");
        return 1;
    }
    progman::ProgramGroups groups(progman::MenuStore(progman::MenuDirectories::forUser()),
                                  dosfs::DosFileSystem());
    progman::ProgmanService service(groups);
    if (!service.watchDepartures(bus)) {
        std::fprintf(stderr, "ledgra-progman: cannot follow clients on the bus\n");
        return 1;
    }
    // The object before the name: a client may send as soon as the name has its owner.
    const dde::BusAddress address(QLatin1String(dde::kShellService), QLatin1String(dde::kShellTopic));
    if (!bus.registerObject(address.objectPath(), &service, QDBusConnection::ExportAllSlots)
        || !bus.registerService(address.busName())) {
        std::fprintf(stderr, "ledgra-progman: cannot take %s\n", qPrintable(address.busName()));
        return 1;
    }
    // The service lives as long as the session's bus; Qt has no signal for the bus going away.
    QTimer busWatch;
    QObject::connect(&busWatch, &QTimer::timeout, &app, [&bus] {
        if (!bus.isConnected())
            QCoreApplication::quit();
    });
    busWatch.start(1000);
    return app.exec();
}
