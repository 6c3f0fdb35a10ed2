#include "dde/DBusConversation.h"
#include "install/logic/Distribution.h"
#include "install/logic/InstallerCommandLine.h"
#include "install/window/InstallerWindows.h"
#include "shared/ProductIcon.h"
#include "shared/Scaling.h"
#include "shared/ToolkitStartGuard.h"

#include <QApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// The distribution is read from the working directory; started from elsewhere (a file manager,
// a shell in the folder above), the installer first goes to its own folder when that holds it.
void goToTheDistribution()
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path working = fs::current_path(error);
    const fs::path program(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    const fs::path distribution = install::distributionDirectory(working, program);
    if (distribution != working)
        fs::current_path(distribution, error);
}

// Says `text` on `stream` and gives `exitCode`.
int say(std::FILE *stream, const QString &text, int exitCode)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    return exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    // Decided before any application object exists: without a display the toolkit would abort.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    switch (install::installerStart(arguments, QProcessEnvironment::systemEnvironment())) {
    case install::InstallerStart::ShowHelp:
        return say(stdout, install::installerUsageText(), 0);
    case install::InstallerStart::ShowVersion:
        return say(stdout, install::installerVersionText(), 0);
    case install::InstallerStart::NoDisplay:
        return say(stderr, install::installerNoDisplayText(), 1);
    case install::InstallerStart::Windows:
        break;
    }

    shared::ToolkitStartGuard displayFailure("install", {});
    QApplication app(argc, argv);
    displayFailure.disarm();
    // The error report is titled with this name, as the program is called.
    QApplication::setApplicationName(QStringLiteral("install"));
    QApplication::setWindowIcon(shared::productIcon());
    goToTheDistribution();
    // The session bus is connected to, and waited on, off the window's thread (the program-group
    // question runs its conversation on a thread of its own).
    install::InstallerWindows windows(shared::primaryScreenWidth(), dosfs::DosFileSystem(),
                                      dde::DBusConversation::onSessionBus());
    return windows.exec();
}
