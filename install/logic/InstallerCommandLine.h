#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace install {

// What the installer is started for, decided from its arguments and environment before any
// application object exists (the toolkit aborts without a display).
enum class InstallerStart {
    Windows,     // the installation: every argument goes to the toolkit, as it always has
    ShowHelp,    // -h or --help among the arguments
    ShowVersion, // -v or --version among them
    NoDisplay,   // the windows would have no display to open
};

// The windows have a display when DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set, or a
// toolkit option names one (-platform NAME, -display NAME).
InstallerStart installerStart(const QStringList &arguments, const QProcessEnvironment &environment);

// The text of --help, of --version, and the one line said without a display.
QString installerUsageText();
QString installerVersionText();
QString installerNoDisplayText();

} // namespace install
