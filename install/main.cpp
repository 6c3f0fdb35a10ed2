#include "DBusConversation.h"
#include "Distribution.h"
#include "InstallerWindows.h"
#include "OffThreadConversation.h"
#include "ProductIcon.h"
#include "Scaling.h"

#include <QApplication>
#include <QFile>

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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The error report is titled with this name, as the program is called.
    QApplication::setApplicationName(QStringLiteral("install"));
    QApplication::setWindowIcon(shared::productIcon());
    goToTheDistribution();
    // The session bus is connected to, and waited on, off the window's thread.
    install::InstallerWindows windows(shared::primaryScreenWidth(), dosfs::DosFileSystem(),
                                      std::make_unique<dde::OffThreadConversation>(dde::DBusConversation::onSessionBus()));
    return windows.exec();
}
