// A print run of the printer program as the user starts it (see WindowRun): the counter at
// COUNT, "Print" clicked, the dialog confirmed with the default printer. Prints the run's wall
// time and the process's processor time (user and system, all threads) from the confirmed
// dialog to the run's end, the process's peak memory, how long after the click the dialog was
// on the screen, and the notice that ended the run; with "stalls", the longest stall of the
// user-interface thread during the run instead of the times (its 10 ms timer wakes the thread
// far more often than the run itself does).
//   print_run_bench COUNT [stalls]
#include "ProcessCpu.h"
#include "TickGaps.h"
#include "WindowRun.h"

#include <QApplication>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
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
    WindowRun run(std::atoi(argv[1]));
    TickGaps stalls;
    double cpuRun = 0;
    double stallMs = -1;
    run.clickPrint(
        [&] {
            cpuRun = -processCpuMs();
            if (measureStalls)
                stalls.start();
        },
        [&] {
            cpuRun += processCpuMs();
            if (measureStalls)
                stallMs = stalls.longestStallMs();
        });
    QApplication::exec();
    if (run.runMs() < 0) {
        std::fprintf(stderr, "%s: the run did not end\n", argv[0]);
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (measureStalls)
        std::printf("run sheets %s stall_ms %.1f dialog_ms %.1f\n", argv[1], stallMs, run.dialogShownMs());
    else
        std::printf("run sheets %s ms %.1f cpu_ms %.1f peak_kib %ld dialog_ms %.1f\n", argv[1], run.runMs(), cpuRun,
                    usage.ru_maxrss, run.dialogShownMs());
    std::printf("end: %s\n", qPrintable(run.endText()));
    return 0;
}
