// The browse for printers on the network, on a bus of the test's own (dbus-run-session's) that
// has no avahi: it settles at once, finding nothing, so that nothing waits for it.
#include "print/core/NetworkPrinterBrowser.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using print::NetworkPrinterBrowser;

class NetworkPrinterBrowserTest final : public QObject
{
    Q_OBJECT

private slots:
    void withoutAvahiOnTheBusItSettlesAtOnce()
    {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "run through ctest: dbus-run-session gives the test a bus of its own");
        NetworkPrinterBrowser browser(bus);
        QSignalSpy found(&browser, &NetworkPrinterBrowser::found);
        QSignalSpy settled(&browser, &NetworkPrinterBrowser::settled);
        QElapsedTimer clock;
        clock.start();
        browser.start();
        QVERIFY(settled.wait(int(NetworkPrinterBrowser::kSettleTime.count()) * 2));
        // Told by the bus that there is no avahi, not after the time to settle.
        QVERIFY2(clock.elapsed() < NetworkPrinterBrowser::kSettleTime.count() / 2, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(found.count(), 0);
        QVERIFY(browser.hasSettled());
    }
};

QTEST_GUILESS_MAIN(NetworkPrinterBrowserTest)
#include "NetworkPrinterBrowserTest.moc"
