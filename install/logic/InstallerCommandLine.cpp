/*
 * Decides from arguments and environment alone whether the installer opens its windows, prints a
 * text or gives up. installerStart scans the arguments first, where help or version ends the
 * decision at once, then the environment. The remaining functions supply the texts for the
 * outcomes without windows.
 */
#include "install/logic/InstallerCommandLine.h"

namespace install {

namespace {

// An option as the toolkit reads it: one dash or two.
bool isOption(const QString &argument, QStringView name)
{
    // Strips two dashes or one: "--help" and "-help" both leave "help", while "---help" leaves
    // "-help" and matches nothing.
    const QStringView typed = argument.startsWith(u"--") ? QStringView(argument).mid(2)
                                                         : QStringView(argument).mid(1);
    // The dash test is needed because a character was cut off in any case: "xhelp" also leaves
    // "help".
    return argument.startsWith(u'-') && typed == name;
}

} // namespace

InstallerStart installerStart(const QStringList &arguments, const QProcessEnvironment &environment)
{
    bool displayNamed = false;
    // Help and version win at any position, the earlier of the two first, even after a display
    // option: "-platform x -h" shows the help.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (isOption(argument, u"h") || isOption(argument, u"help"))
            return InstallerStart::ShowHelp;
        if (isOption(argument, u"v") || isOption(argument, u"version"))
            return InstallerStart::ShowVersion;
        // An option that comes last, or is followed by an empty argument, names no display.
        if ((isOption(argument, u"platform") || isOption(argument, u"display")) && i + 1 < arguments.size()
            && !arguments.at(i + 1).isEmpty())
            displayNamed = true;
    }
    // A variable set to an empty string counts as unset.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!environment.value(QString::fromLatin1(name)).isEmpty())
            displayNamed = true;
    }
    return displayNamed ? InstallerStart::Windows : InstallerStart::NoDisplay;
}

QString installerUsageText()
{
    return QStringLiteral(
        "Usage: install [TOOLKIT OPTIONS]   install Ledgra from the folder this program is in\n"
        "       install -h | --help | -v | --version\n"
        "\n"
        "The installer shows the licence, asks for the target folder (C:\\Ledgra, which is\n"
        "~/Ledgra: drive C: is your home folder), copies the program and its texts into it,\n"
        "asking before it replaces a file, and offers a program group in the desktop menu.\n"
        "It needs a display. The toolkit's options (-platform, -display ...) go to its\n"
        "windows.\n");
}

QString installerVersionText()
{
    return QStringLiteral("install %1\n").arg(QLatin1String(LEDGRA_VERSION));
}

QString installerNoDisplayText()
{
    return QStringLiteral("install: no display for the windows (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM "
                          "are unset); start it from a desktop session\n");
}

} // namespace install
