// The system print service where no printer can be found: its scheduler is not there.
#include "PrintError.h"
#include "SystemPrintService.h"

#include <QFile>
#include <QtTest>

namespace {

bool loaded(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

class NoPrinterTest final : public QObject
{
    Q_OBJECT

private slots:
    // Start-up makes the service; libcups comes only with its first use, mapped from the
    // system's own library file, and no code is mapped from an anonymous file. (First in this
    // file, so nothing has loaded libcups yet.)
    void libcupsIsLoadedAtTheFirstUseFromItsFile()
    {
        auto service = print::makeSystemPrintService();
        QVERIFY(!loaded("libcups.so"));
        QVERIFY_THROWS_EXCEPTION(print::PrintError, service->showPrintDialog(nullptr));
        QVERIFY(loaded("/libcups.so.2"));
        QVERIFY(!loaded("memfd:"));
    }

    void everyEntryReportsThatThereIsNoPrinter_data()
    {
        QTest::addColumn<int>("entry");
        QTest::newRow("print dialog") << 0;
        QTest::newRow("document without a dialog") << 1;
    }

    void everyEntryReportsThatThereIsNoPrinter()
    {
        QFETCH(int, entry);
        auto service = print::makeSystemPrintService();
        try {
            if (entry == 0)
                service->showPrintDialog(nullptr);
            else
                service->beginDocument();
            QFAIL("no error was reported");
        } catch (const print::PrintError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("There is no printer installed"));
        }
        QVERIFY(service->pageSize().isEmpty());
    }
};

QTEST_MAIN(NoPrinterTest)
#include "NoPrinterTest.moc"
