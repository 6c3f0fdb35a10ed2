#include "CommandLineRun.h"

#include "CommandFailure.h"
#include "InterruptSignals.h"
#include "PrintError.h"
#include "SheetFile.h"
#include "SheetPrint.h"

#include <QCoreApplication>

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
        if (options.mode == CommandMode::WriteFile)
            writeSheetFile(options, interrupts);
        else
            say(printSheets(options, interrupts));
        return 0;
    } catch (const CommandFailure &failure) {
        say(QString::fromStdString(failure.what()));
        return failure.exitCode();
    } catch (const print::PrintError &error) {
        say(QString::fromStdString(error.what()));
        return kCommandFailed;
    }
}

} // namespace

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

bool opensWindows(const CommandLine &commandLine)
{
    const auto *options = std::get_if<CommandLineOptions>(&commandLine);
    return options && options->mode == CommandMode::Window;
}

int runWithoutWindows(const CommandLine &commandLine, char *program)
{
    if (const auto *error = std::get_if<CommandLineError>(&commandLine)) {
        say(error->message);
        if (error->showUsage)
            write(stderr, usageText());
        return kCommandRefused;
    }
    const auto &options = std::get<CommandLineOptions>(commandLine);
    switch (options.mode) {
    case CommandMode::ShowHelp:
        write(stdout, usageText());
        return 0;
    case CommandMode::ShowVersion:
        write(stdout, versionText());
        return 0;
    case CommandMode::WriteFile:
    case CommandMode::Print:
        return runCommand(options, program);
    case CommandMode::Window:
        break;
    }
    return kCommandRefused;
}

} // namespace ledgra
