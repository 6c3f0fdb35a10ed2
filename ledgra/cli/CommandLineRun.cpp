#include "CommandLineRun.h"

#include "CommandFailure.h"
#include "CommandLine.h"
#include "InterruptSignals.h"
#include "SheetDocument.h"
#include "SheetFile.h"
#include "SheetPrint.h"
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
        say(QString::fromStdString(failure.what()));
        return failure.exitCode();
    } catch (const print::PrintFailure &failure) {
        say(failure.failure().text);
        return kCommandFailed;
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
    if (const auto *error = std::get_if<CommandLineError>(&commandLine)) {
        say(error->message);
        if (error->showUsage)
            write(stderr, usageText());
        return kCommandRefused;
    }
    const auto &options = std::get<CommandLineOptions>(commandLine);
    switch (options.mode) {
    case CommandMode::Window:
        // Without a display the toolkit would abort; say what the user can do instead.
        if (!windowsHaveADisplay(arguments, QProcessEnvironment::systemEnvironment())) {
            say(noDisplayText());
            return kCommandFailed;
        }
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
