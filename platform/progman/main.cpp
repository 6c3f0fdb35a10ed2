// The shell's program-group service: started by the session bus when a program first talks to it,
// it turns program-group commands into the user's desktop menu entries.
#include "BusAddress.h"
#include "GSettingsAppFolders.h"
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
                                  dosfs::DosFileSystem(), progman::GSettingsAppFolders::create());
    progman::ProgmanService service(groups);
    if (!service.watchDepartures(bus)) {
        std::fprintf(stderr, "ledgra-progman: cannot follow clients on the bus\n");
        return 1;
    }
    const dde::BusAddress address(QLatin1String(dde::kShellService), QLatin1String(dde::kShellTopic));
    if (!bus.registerObject(address.objectPath(), &service, QDBusConnection::ExportAllSlots)) {
        std::fprintf(stderr, "ledgra-progman: cannot export %s\n", qPrintable(address.objectPath()));
        return 1;
    }
    // The name is taken from inside the event loop, not before it. A client sends its commands
    // as soon as the name has an owner (the bus answers StartServiceByName then), and calls that
    // reach the session bus connection before its event loop runs are held back by Qt and were
    // seen handled out of order once the loop started: an AddItem before its CreateGroup met "no
    // current group". Qt lets those calls through as soon as the loop runs, with an event posted
    // when the connection was made; this one comes after it.
    QMetaObject::invokeMethod(
        &app,
        [&bus, &address] {
            if (!bus.registerService(address.busName())) {
                std::fprintf(stderr, "ledgra-progman: cannot take %s\n",
                             qPrintable(address.busName()));
                QCoreApplication::exit(1);
            }
        },
        Qt::QueuedConnection);
    // The service lives as long as the session's bus; Qt has no signal for the bus going away.
    QTimer busWatch;
    QObject::connect(&busWatch, &QTimer::timeout, &app, [&bus] {
        if (!bus.isConnected())
            QCoreApplication::quit();
    });
    busWatch.start(1000);
    return app.exec();
}
