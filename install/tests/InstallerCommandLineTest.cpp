// The installer started from a shell: --help and --version answer without a display, and with
// no display it says so in one line instead of the toolkit's abort; the toolkit's options still
// reach the windows.
#include <QProcess>
#include <QtTest>

namespace {

// The test's own environment without the three display variables; the others stay, so the program
// still finds its libraries when they are located through the environment.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace

// Runs the built program as a child process and judges it by its exit code and both output
// streams, so that an abort ends the child and not the test. The cases expect either an answer on
// standard output with exit code 0, or a complaint on standard error with exit code 1.
class InstallerCommandLineTest final : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutTheToolkitsAbort_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, or none
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("standardOutput"); // what it begins with
        QTest::addColumn<QString>("standardError");  // its last line, whole
        const QString usage = QStringLiteral("Usage: install [TOOLKIT OPTIONS]");
        const QString noDisplay = QStringLiteral(
            "install: no display for the windows (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset); "
            "start it from a desktop session");
        QTest::newRow("no arguments") << QStringList() << QString() << 1 << QString() << noDisplay;
        QTest::newRow("the toolkit's options, no display among them")
            << QStringList{QStringLiteral("-style"), QStringLiteral("fusion")} << QString() << 1 << QString() << noDisplay;
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QString() << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << QString() << 0 << usage << QString();
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QString() << 0
                                   << QStringLiteral("install 4.0\n") << QString();
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << QString() << 0 << QStringLiteral("install 4.0\n")
                            << QString();
        // The toolkit takes -platform: its failure is told in one line of ours.
        QTest::newRow("-platform that cannot start")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("no-such-platform")} << QString() << 1 << QString()
            << QStringLiteral("install: the window could not open its display (DISPLAY, WAYLAND_DISPLAY and "
                              "QT_QPA_PLATFORM unset)");
        QTest::newRow("QT_QPA_PLATFORM that cannot start")
            << QStringList() << QStringLiteral("no-such-platform") << 1 << QString()
            << QStringLiteral("install: the window could not open its display (QT_QPA_PLATFORM=no-such-platform)");
    }

    void answersWithoutTheToolkitsAbort()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        QFETCH(int, exitCode);
        QFETCH(QString, standardOutput);
        QFETCH(QString, standardError);
        QProcessEnvironment environment = withoutDisplay();
        // An empty platform leaves the variable unset, which the program reports differently from
        // a platform that fails to load.
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(LEDGRA_INSTALL_PROGRAM), arguments);
        // A program that opened a window would wait for its user; the limit of 30 seconds turns
        // that into a failure.
        QVERIFY(process.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString error = QString::fromLocal8Bit(process.readAllStandardError());
        // An abort shows up as CrashExit. It is ruled out first, since the exit code means
        // something only after a normal exit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(process.exitCode()).arg(error)));
        // Any output starts with an empty string, so a case that expects none needs the comparison
        // below as well.
        QVERIFY2(output.startsWith(standardOutput), qPrintable(output));
        if (standardOutput.isEmpty())
            QCOMPARE(output, QString());
        if (standardError.isEmpty()) {
            QCOMPARE(error, QString());
        } else {
            // The toolkit may say above it which plugin failed; nothing follows.
            QVERIFY2(error.endsWith(u'\n'), qPrintable(error));
            // The closing line break is cut first; otherwise split() would yield an empty last
            // part instead of the last line.
            QCOMPARE(error.chopped(1).split(u'\n').last(), standardError);
            // With no platform named, neither by variable nor by option, the program's one line
            // must be the whole of standard error.
            if (platform.isEmpty() && !arguments.contains(QStringLiteral("-platform")))
                QCOMPARE(error, standardError + u'\n');
        }
    }
};

// Gives the test a QCoreApplication, so it runs without a display itself.
QTEST_GUILESS_MAIN(InstallerCommandLineTest)
#include "InstallerCommandLineTest.moc"
