#include "shared/ToolkitStartGuard.h"

#include <QString>

#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace shared {
namespace {

// Exit code of a program that could not do what it was started for.
constexpr int kFailed = 1;

QtMessageHandler previousHandler = nullptr;
// The line said, made before it is needed: the toolkit is failing when it is.
QByteArray failureStart;
QByteArray failureAdvice;

QByteArray displaySettings()
{
    QByteArray settings;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (const char *value = std::getenv(name); value && *value)
            settings += (settings.isEmpty() ? "" : ", ") + QByteArray(name) + '=' + value;
    }
    return settings.isEmpty() ? QByteArrayLiteral("DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset") : settings;
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        previousHandler(type, context, message);
        return;
    }
    // The toolkit's own warnings above this line say which plugin failed and why.
    const QByteArray line = failureStart + displaySettings() + ')' + failureAdvice + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), line.size());
    _exit(kFailed);
}

} // namespace

ToolkitStartGuard::ToolkitStartGuard(QByteArray program, QByteArray advice)
{
    failureStart = std::move(program) + ": the window could not open its display (";
    failureAdvice = advice.isEmpty() ? QByteArray() : "; " + advice;
    previousHandler = qInstallMessageHandler(handleMessage);
}

ToolkitStartGuard::~ToolkitStartGuard()
{
    disarm();
}

void ToolkitStartGuard::disarm()
{
    if (m_armed)
        qInstallMessageHandler(previousHandler);
    m_armed = false;
}

} // namespace shared
