// A print run of the printer program as the user starts it: the windows made by the start-up
// block with the real print service, the counter set to COUNT, "Print" clicked and its dialog
// confirmed with the default printer. Prints the run's time (from the confirmed dialog until
// the last sheet is in the scheduler's hands and the program has ended), the process's peak
// memory and how long after the click the dialog was on the screen; with "stalls", the longest
// stall of the user-interface thread during the run instead of the time (its 10 ms timer wakes
// the thread far more often than the run itself does).
//   print_run_bench COUNT [stalls]
#include "DialogShown.h"
#include "Ledgra1.h"
#include "PrintDialog.h"
#include "PrintDialogAnswer.h"
#include "Startup.h"
#include "SystemPrintService.h"
#include "TickGaps.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ledgra"));
    const bool measureStalls = argc == 3 && std::strcmp(argv[2], "stalls") == 0;
    if (argc != 2 && !measureStalls) {
        std::fprintf(stderr, "usage: %s COUNT [stalls]\n", argv[0]);
        return 2;
    }
    std::optional<ledgra::Startup> windows;
    windows.emplace(640, print::makeSystemPrintService());
    ledgra::Form1->Label2->setText(QString::fromLatin1(argv[1]));

    std::chrono::steady_clock::time_point start;
    TickGaps stalls;
    DialogShown dialogShown;
    print::testing::answerNextPrintDialog([&](print::PrintDialog &dialog) {
        print::testing::waitForProperties(dialog);
        dialog.accept();
        start = std::chrono::steady_clock::now(); // the run proper, without the dialog
        if (measureStalls)
            stalls.start();
    });
    dialogShown.start();
    QTest::mouseClick(ledgra::Form1->Button1, Qt::LeftButton);
    // The last sheet goes out as the service ends.
    windows.reset();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (measureStalls)
        std::printf("run sheets %s stall_ms %.1f dialog_ms %.1f\n", argv[1], stalls.longestStallMs(),
                    dialogShown.shownAfterMs());
    else
        std::printf("run sheets %s ms %.1f peak_kib %ld dialog_ms %.1f\n", argv[1], elapsed.count(),
                    usage.ru_maxrss, dialogShown.shownAfterMs());
    return 0;
}
