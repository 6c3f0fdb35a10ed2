// A print run of the printer program as the user starts it: the windows made by the start-up
// block with the real print service, the counter set to COUNT, "Print" clicked and its dialog
// confirmed with the default printer. Prints the run's time, the process's peak memory and the
// longest stall of the user-interface thread during the run.
//   print_run_bench COUNT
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

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ledgra"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s COUNT\n", argv[0]);
        return 2;
    }
    ledgra::Startup windows(640, print::makeSystemPrintService());
    ledgra::Form1->Label2->setText(QString::fromLatin1(argv[1]));

    std::chrono::steady_clock::time_point start;
    TickGaps stalls;
    print::testing::answerNextPrintDialog([&](QPrintDialog &dialog) {
        dialog.accept();
        start = std::chrono::steady_clock::now(); // the run proper, without the dialog
        stalls.start();
    });
    QTest::mouseClick(ledgra::Form1->Button1, Qt::LeftButton);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("run sheets %s ms %.1f peak_kib %ld stall_ms %.1f\n", argv[1], elapsed.count(),
                usage.ru_maxrss, stalls.longestStallMs());
    return 0;
}
