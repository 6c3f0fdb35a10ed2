// The system print service where no scheduler is running: the dialog closes at once and says so.
#include "print/core/PrintError.h"
#include "print/tests/ServiceDriver.h"
#include "print/ui/SystemPrintService.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

using print::testing::ServiceDriver;

namespace {

bool loaded(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

class NoSchedulerTest final : public QObject
{
    Q_OBJECT

private slots:
    // Making the service loads nothing; libcups comes with the first Print, mapped from the
    // system's own library file, and no code is mapped from an anonymous file.
    void libcupsIsLoadedAtTheFirstPrintFromItsFile()
    {
        auto service = print::makeSystemPrintService();
        QVERIFY(!loaded("libcups.so"));
        ServiceDriver driver(*service);
        QVERIFY(!driver.showDialog());
        QVERIFY(loaded("/libcups.so.2"));
        QVERIFY(!loaded("memfd:"));
    }

    void theDialogClosesWithTheReason()
    {
        auto service = print::makeSystemPrintService();
        ServiceDriver driver(*service);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!driver.showDialog());
        // Naming the scheduler it looked for.
        QCOMPARE(driver.failures(),
                 QStringList{QString::fromStdString(print::cannotReach(qgetenv("CUPS_SERVER").toStdString(), true))});
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        QVERIFY(service->pageSize().isEmpty());
        // Without a confirmed dialog there is no printer to print on.
        QVERIFY_THROWS_EXCEPTION(print::PrintFailure, service->beginDocument());
    }
};

QTEST_MAIN(NoSchedulerTest)
#include "NoSchedulerTest.moc"
