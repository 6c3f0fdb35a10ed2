#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <initializer_list>

// The printer program run as a command from a shell, for the command-line tests.
namespace ledgra::testing {

// Arguments as a shell passes them.
QStringList arguments(std::initializer_list<const char *> list);

// The environment of a shell with no display at all: the test's own, less DISPLAY,
// WAYLAND_DISPLAY and QT_QPA_PLATFORM (which the test registration sets for test programs).
QProcessEnvironment environmentWithoutDisplay();

// The printer program, not yet started, with `arguments`, in `environment`.
void prepareLedgra(QProcess &process, const QStringList &arguments,
                   const QProcessEnvironment &environment = environmentWithoutDisplay());

struct CommandRun
{
    bool finished = false; // false when it did not end within the time given
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

// Waits up to `timeoutMs` for a started program to end and gives what it did; kills it when
// it does not.
CommandRun finishRun(QProcess &process, int timeoutMs = 60000);

// Runs the printer program to its end.
CommandRun runLedgra(const QStringList &arguments,
                     const QProcessEnvironment &environment = environmentWithoutDisplay());

} // namespace ledgra::testing
