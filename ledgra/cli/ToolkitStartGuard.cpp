/*
 * Installs a Qt message handler that answers a fatal message with one line and an exit, passes
 * other messages on to the handler it replaced, and is taken out again by disarm() or the
 * destructor.
 */
#include "ToolkitStartGuard.h"

#include "CommandFailure.h"

#include <QByteArray>
#include <QString>

#include <unistd.h>

#include <cstdlib>

namespace ledgra {
namespace {

QtMessageHandler previousHandler = nullptr;

QByteArray displaySettings()
{
    QByteArray settings;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (const char *value = std::getenv(name); value && *value)
            settings += (settings.isEmpty() ? "" : ", ") + QByteArray(name) + '=' + value;
    }
    return settings.isEmpty() ? QByteArrayLiteral("none set") : settings;
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        previousHandler(type, context, message);
        return;
    }
    // The toolkit's own warnings above this line say which plugin failed and why.
    const QByteArray line = "ledgra: the window could not open its display (" + displaySettings()
        + "); without one, write sheets with --output or print them with --print\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), line.size());
    // Returning from a fatal message would let Qt abort the program; _exit ends it here, without
    // running destructors or exit handlers.
    _exit(kCommandFailed);
}

} // namespace

ToolkitStartGuard::ToolkitStartGuard()
{
    previousHandler = qInstallMessageHandler(handleMessage);
}

ToolkitStartGuard::~ToolkitStartGuard()
{
    disarm();
}

void ToolkitStartGuard::disarm()
{
    // Without the flag, the destructor after an early disarm() would overwrite a handler installed
    // in between.
    if (m_armed)
        qInstallMessageHandler(previousHandler);
    m_armed = false;
}

} // namespace ledgra
