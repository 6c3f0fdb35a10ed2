// The printer program's Print against a scheduler that answers each request after DELAY_MS
// (a stand-in in front of the scheduler CUPS_SERVER names), or never ("silent", a stand-in with
// nothing behind it): how long after the click the dialog is on the screen, and the longest
// stall of the user-interface thread during the first SECONDS after the click, with the dialog
// open and waiting for the printers and their details.
//   print_dialog_stall_bench DELAY_MS|silent SECONDS
#include "DialogShown.h"
#include "TickGaps.h"
#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/Startup.h"
#include "print/tests/StandInScheduler.h"
#include "print/ui/SystemPrintService.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ledgra"));
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DELAY_MS|silent SECONDS\n", argv[0]);
        return 2;
    }
    const bool silent = std::strcmp(argv[1], "silent") == 0;
    const QByteArray path = qgetenv("CUPS_SERVER") + ".stand-in";
    const print::testing::StandInScheduler scheduler(
        path, silent ? QByteArray() : qgetenv("CUPS_SERVER"),
        {silent ? 0 : INT_MAX, std::chrono::milliseconds(silent ? 0 : std::atoi(argv[1]))});
    if (!scheduler.listening()) {
        std::fprintf(stderr, "%s: cannot listen at %s\n", argv[0], path.constData());
        return 2;
    }
    qputenv("CUPS_SERVER", path);
    ledgra::Startup windows(640, print::makeSystemPrintService());

    TickGaps stalls;
    DialogShown dialogShown;
    QTimer::singleShot(0, [&] {
        stalls.start();
        dialogShown.start();
        QTest::mouseClick(ledgra::Form1->Button1, Qt::LeftButton);
    });
    QTimer::singleShot(std::atoi(argv[2]) * 1000, [&] {
        std::printf("scheduler %s first_s %s stall_ms %.1f dialog_ms %.1f requests %d\n", argv[1], argv[2],
                    stalls.longestStallMs(), dialogShown.shownAfterMs(), scheduler.requests());
        std::fflush(stdout);
        _exit(0); // only the first seconds are measured
    });
    return QApplication::exec();
}
