/*
 * Runs the program at LEDGRA_PROGRAM as a child process and collects its exit code and output.
 * runLedgra takes the steps in order: prepareLedgra, start, then finishRun; a test that has to act
 * while the program runs can take the same steps itself.
 */
#include "ledgra/tests/LedgraCommand.h"

namespace ledgra::testing {

QStringList arguments(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *argument : list)
        result << QString::fromLatin1(argument);
    return result;
}

QProcessEnvironment environmentWithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

void prepareLedgra(QProcess &process, const QStringList &arguments, const QProcessEnvironment &environment)
{
    process.setProgram(QStringLiteral(LEDGRA_PROGRAM));
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
}

CommandRun finishRun(QProcess &process, int timeoutMs)
{
    CommandRun run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        // Waits for the killed process to be gone, so that its exit status and output are final
        // when read below.
        process.waitForFinished();
    }
    // After a crash or a kill the exit code means nothing, so -1 is given instead.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

CommandRun runLedgra(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    prepareLedgra(process, arguments, environment);
    process.start();
    return finishRun(process);
}

} // namespace ledgra::testing
