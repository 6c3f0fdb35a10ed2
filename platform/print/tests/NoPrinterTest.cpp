// The system print service where no printer can be found: its scheduler is not there.
#include "PrintError.h"
#include "SystemPrintService.h"

#include <QtTest>

class NoPrinterTest final : public QObject
{
    Q_OBJECT

private slots:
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
