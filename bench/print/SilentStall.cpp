// The printer program's Print against a scheduler that accepts connections and never answers
// (a socket of its own, where CUPS_SERVER points): the longest stall of the user-interface
// thread during the first 10 s after "Print" is clicked.
//   print_silent_stall_bench
#include "Ledgra1.h"
#include "SilentScheduler.h"
#include "Startup.h"
#include "SystemPrintService.h"
#include "TickGaps.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ledgra"));
    const print::testing::SilentScheduler scheduler(qgetenv("CUPS_SERVER"));
    if (!scheduler.listening()) {
        std::fprintf(stderr, "%s: cannot listen at CUPS_SERVER\n", argv[0]);
        return 2;
    }
    ledgra::Startup windows(640, print::makeSystemPrintService());

    TickGaps stalls;
    QTimer::singleShot(0, [&stalls] {
        stalls.start();
        QTest::mouseClick(ledgra::Form1->Button1, Qt::LeftButton);
    });
    QTimer::singleShot(10000, [&stalls] {
        std::printf("silent scheduler first_ms 10000 stall_ms %.1f\n", stalls.longestStallMs());
        std::fflush(stdout);
        _exit(0); // the print command is still waiting; only its first 10 s are measured
    });
    return QApplication::exec();
}
