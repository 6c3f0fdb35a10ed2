// A print run of the printer program as the user starts it: the windows made by the start-up
// block with the real print service, the counter set to COUNT, "Print" clicked and its dialog
// confirmed with the default printer. Prints the run's time and the process's peak memory; with
// "stalls", the longest stall of the user-interface thread during the run instead of the time
// (its 10 ms timer wakes the thread far more often than the run itself does).
//   print_run_bench COUNT [stalls]
#include "Ledgra1.h"
#include "PrintDialogAnswer.h"
#include "Startup.h"
#include "SystemPrintService.h"
#include "TickGaps.h"

#include <QApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ledgra"));
    const bool measureStalls = argc == 3 && std::strcmp(argv[2], "stalls") == 0;
    if (argc != 2 && !measureStalls) {
        std::fprintf(stderr, "usage: %s COUNT [stalls]\n", argv[0]);
        return 2;
    }
    ledgra::Startup windows(640, print::makeSystemPrintService());
    ledgra::Form1->Label2->setText(QString::fromLatin1(argv[1]));

    std::chrono::steady_clock::time_point start;
    TickGaps stalls;
    print::testing::answerNextPrintDialog([&](QPrintDialog &dialog) {
        dialog.accept();
        start = std::chrono::steady_clock::now(); // the run proper, without the dialog
        if (measureStalls)
            stalls.start();
    });
    QTest::mouseClick(ledgra::Form1->Button1, Qt::LeftButton);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (measureStalls)
        std::printf("run sheets %s stall_ms %.1f\n", argv[1], stalls.longestStallMs());
    else
        std::printf("run sheets %s ms %.1f peak_kib %ld\n", argv[1], elapsed.count(), usage.ru_maxrss);
    return 0;
}
