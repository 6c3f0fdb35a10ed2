#include "ledgra/tests/RecordingPrintService.h"
#include "ledgra/window/Ledgra1.h"
#include "ledgra/window/Startup.h"
#include "ledgra/window/ledgra6.h"
#include "tests/support/OpenWindows.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using ledgra::Form1;
using ledgra::Form6;

// Runs the event loop as the program does and reports how it ended.
class StartupTest final : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { LEDGRA_VERIFY_NO_WINDOW_LEFT_OPEN(); }

    void endingTheMainWindowEndsTheLoop_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Quit") << "quit";
        QTest::newRow("close box") << "close";
    }
    void endingTheMainWindowEndsTheLoop()
    {
        QFETCH(QString, how);
        ledgra::Startup windows(640, std::make_unique<RecordingPrintService>(
                                         std::make_shared<RecordingPrintService::Log>()));
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form6->isVisible());

        // Once the loop runs.
        QTimer::singleShot(0, Form1, [how] {
            if (how == QLatin1String("quit")) {
                QTest::mouseClick(Form1->Button2, Qt::LeftButton);
            } else {
                Form1->close();
            }
        });
        // A loop that nothing ends fails the test instead of hanging it.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(10000);

        const int code = QApplication::exec();
        QCOMPARE(code, 0);
        // The window stays as it was until the program ends.
        QVERIFY(Form1->isVisible());
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
