// Quit in the middle of a print run of the printer program (see WindowRun): the counter at
// COUNT, "Print" confirmed, and "Quit" clicked once AFTER sheets have been handed to the print
// service. Prints the time from the click to the end of the program's event loop (the run
// stops after the request under way and cancels what it leaves unfinished). With DELAY_MS, the
// scheduler is reached through a stand-in that holds back every answer for that long.
//   print_quit_bench COUNT AFTER [DELAY_MS]
#include "WindowRun.h"
#include "ledgra/window/Ledgra1.h"
#include "print/tests/StandInScheduler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ledgra"));
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s COUNT AFTER [DELAY_MS]\n", argv[0]);
        return 2;
    }
    const int after = std::atoi(argv[2]);
    const int delayMs = argc == 4 ? std::atoi(argv[3]) : 0;
    std::unique_ptr<print::testing::StandInScheduler> standIn;
    if (delayMs > 0) {
        const QByteArray path = qgetenv("CUPS_SERVER") + ".stand-in";
        standIn = std::make_unique<print::testing::StandInScheduler>(
            path, qgetenv("CUPS_SERVER"),
            print::testing::StandInScheduler::Behaviour{.delay = std::chrono::milliseconds(delayMs)});
        if (!standIn->listening()) {
            std::fprintf(stderr, "%s: cannot listen at %s\n", argv[0], path.constData());
            return 2;
        }
        qputenv("CUPS_SERVER", path);
    }

    WindowRun run(std::atoi(argv[1]));
    int handedOver = 0;
    QElapsedTimer sinceQuit;
    // The window draws a sheet at each readyForDocument, before this (connected later) runs.
    QObject::connect(&run.service(), &print::PrintService::readyForDocument, &run, [&] {
        if (++handedOver == after) {
            QTimer::singleShot(0, [&] {
                sinceQuit.start();
                QTest::mouseClick(ledgra::Form1->Button2, Qt::LeftButton);
            });
        }
    });
    run.clickPrint([] {}, [] {});
    QApplication::exec();
    if (!sinceQuit.isValid()) {
        std::fprintf(stderr, "%s: the run ended before Quit (%s)\n", argv[0], qPrintable(run.endText()));
        return 1;
    }
    std::printf("quit after_sheets %d quit_ms %.1f delay_ms %d\n", handedOver, double(sinceQuit.nsecsElapsed()) / 1e6,
                delayMs);
    return 0;
}
