// The shell's program-group service: started by the session bus when a program first talks to it,
// it turns program-group commands into the user's desktop menu entries.
#include "dde/BusAddress.h"
#include "dde/ShellLink.h"
#include "progman/GSettingsAppFolders.h"
#include "progman/LauncherIcons.h"
#include "progman/MenuDirectories.h"
#include "progman/ProgmanService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

// The command line is read before the bus is touched, so --help and --version answer without one.
// Gives the exit code when the program is to end here.
std::optional<int> handleCommandLine(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Program-group service of the desktop menu. The D-Bus session bus starts it when an "
        "installer asks for a program group; it takes no arguments."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(app.arguments()) || !parser.positionalArguments().isEmpty()) {
        const QString error = parser.positionalArguments().isEmpty()
            ? parser.errorText()
            : QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
        std::fprintf(stderr, "ledgra-progman: %s\n%s", qPrintable(error), qPrintable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("ledgra-progman %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(LEDGRA_VERSION));
    if (const std::optional<int> exitCode = handleCommandLine(app))
        return *exitCode;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "ledgra-progman: no session bus\n");
        return 1;
    }
    progman::ProgramGroups groups(progman::MenuStore(progman::MenuDirectories::forUser()),
                                  dosfs::DosFileSystem(), progman::LauncherIcons::forUser(),
                                  progman::GSettingsAppFolders::create());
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
