// The printer program's Print against the scheduler CUPS_SERVER names: how long after the click
// the dialog lists the printers (its list of printers filled, the scheduler's queues and their
// instances), and how many it lists.
//   print_dialog_fill_bench
#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/Startup.h"
#include "print/ui/PrintDialog.h"
#include "print/ui/SystemPrintService.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ledgra"));
    ledgra::Startup windows(640, print::makeSystemPrintService());

    QElapsedTimer clock;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            const auto *dialog = qobject_cast<print::PrintDialog *>(widget);
            if (dialog && dialog->printerList()->count() > 0) {
                std::printf("filled_ms %.1f printers %d\n", double(clock.nsecsElapsed()) / 1e6,
                            dialog->printerList()->count());
                std::fflush(stdout);
                _exit(0);
            }
        }
    });
    QTimer::singleShot(0, [&] {
        look.start();
        clock.start();
        QTest::mouseClick(ledgra::Form1->Button1, Qt::LeftButton);
    });
    QTimer::singleShot(30000, [] {
        std::printf("filled_ms -1 printers 0\n");
        std::fflush(stdout);
        _exit(1);
    });
    return QApplication::exec();
}
