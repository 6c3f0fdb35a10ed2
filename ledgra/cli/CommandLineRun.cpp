#include "ledgra/cli/CommandLineRun.h"

#include "ledgra/cli/CommandFailure.h"
#include "ledgra/cli/CommandLine.h"
#include "ledgra/cli/InterruptSignals.h"
#include "ledgra/cli/SheetDocument.h"
#include "ledgra/cli/SheetFile.h"
#include "ledgra/cli/SheetPrint.h"
#include "print/core/PrintError.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdio>

namespace ledgra {
namespace {

void write(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void say(const QString &message)
{
    write(stderr, QStringLiteral("ledgra: %1\n").arg(message));
}

// Says why the command line was refused, with the usage unless only a value was wrong.
int refuse(const CommandLineFailure &failure)
{
    say(failure.text);
    if (showsUsage(failure.code))
        write(stderr, usageText());
    return kCommandRefused;
}

// Says why a command did not do what it was asked; `signal` is the first signal that came.
int fail(const CommandFailed &failure, int signal)
{
    say(failure.text);
    switch (failure.code) {
    case CommandError::Failed:
        return kCommandFailed;
    case CommandError::Refused:
        return kCommandRefused;
    case CommandError::Stopped:
        return 128 + signal;
    }
    return kCommandFailed;
}

int runCommand(const CommandLineOptions &options, char *program)
{
    // Before the print worker's thread exists, so that the signals come to this one.
    InterruptSignals interrupts;
    // An event loop for the print worker's answers, and the user's locale; no display.
    int argc = 1;
    char *argv[] = {program, nullptr};
    const QCoreApplication application(argc, argv);
    try {
        if (options.mode == CommandMode::WriteFile) {
            // Systems that do not fit on the paper are refused before the file is touched.
            sheetRulingOf(sheetDocumentOf(options));
            writeSheetFile(options, interrupts);
        } else {
            say(printSheets(options, interrupts));
        }
        return 0;
    } catch (const CommandFailure &failure) {
        return fail(failure.failure(), interrupts.received());
    } catch (const print::PrintFailure &failure) {
        return fail({CommandError::Failed, failure.failure().text}, 0);
    }
}

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

std::optional<int> runBeforeWindows(int argc, char *argv[])
{
    const QStringList arguments = argumentsOf(argc, argv);
    const CommandLine commandLine = parseCommandLine(arguments);
    if (!commandLine)
        return refuse(commandLine.failure());
    const CommandLineOptions &options = *commandLine;
    switch (options.mode) {
    case CommandMode::Window:
        // Without a display the toolkit would abort; say what the user can do instead.
        if (!windowsHaveADisplay(arguments, QProcessEnvironment::systemEnvironment()))
            return fail({CommandError::Failed, noDisplayText()}, 0);
        return std::nullopt;
    case CommandMode::ShowHelp:
        write(stdout, usageText());
        return 0;
    case CommandMode::ShowVersion:
        write(stdout, versionText());
        return 0;
    case CommandMode::WriteFile:
    case CommandMode::Print:
        return runCommand(options, argv[0]);
    }
    return kCommandRefused;
}

} // namespace ledgra
