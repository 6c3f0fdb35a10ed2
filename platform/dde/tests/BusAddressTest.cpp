/*
 * Checks how a service and topic pair becomes a D-Bus name and object path: a table of inputs with
 * the expected strings, then the empty names that make an address invalid.
 */
#include "dde/BusAddress.h"

#include <QDBusObjectPath>
#include <QTest>

class BusAddressTest final : public QObject
{
    Q_OBJECT
private slots:
    void mapping_data();
    void mapping();
    void emptyNamesAreInvalid();
};

void BusAddressTest::mapping_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("busName");
    QTest::addColumn<QString>("path");

    QTest::newRow("shell") << "PROGMAN" << "PROGMAN" << "org.ledgra.dde.progman"
                           << "/org/ledgra/dde/progman";
    QTest::newRow("case folded") << "ProgMan" << "progman" << "org.ledgra.dde.progman"
                                 << "/org/ledgra/dde/progman";
    // A digit in first place is escaped although digits are legal further on: "3" is byte 0x33, so
    // "3D" gives "_33d".
    QTest::newRow("leading digit") << "3D" << "9" << "org.ledgra.dde._33d" << "/org/ledgra/dde/_39";
    QTest::newRow("underscore escaped, not passed") << "a_b" << "a_b" << "org.ledgra.dde.a_5fb"
                                                    << "/org/ledgra/dde/a_5fb";
    QTest::newRow("dot, blank, slash") << "a.b c" << "x/y" << "org.ledgra.dde.a_2eb_20c"
                                       << "/org/ledgra/dde/x_2fy";
    // Folding comes before encoding: "Ä" becomes "ä", whose UTF-8 bytes are c3 a4; unfolded it
    // would give c3 84.
    QTest::newRow("non-ASCII as UTF-8 bytes") << QString::fromUtf8("Ä") << "t"
                                              << "org.ledgra.dde._c3_a4" << "/org/ledgra/dde/t";
}

void BusAddressTest::mapping()
{
    QFETCH(QString, service);
    QFETCH(QString, topic);
    QFETCH(QString, busName);
    QFETCH(QString, path);

    const dde::BusAddress address(service, topic);
    QVERIFY(address.isValid());
    QCOMPARE(address.busName(), busName);
    QCOMPARE(address.objectPath(), path);
    // What the bus itself would accept, not just what this table says.
    QVERIFY(QDBusObjectPath(address.objectPath()).path() == address.objectPath());
}

void BusAddressTest::emptyNamesAreInvalid()
{
    // One empty half is enough to make the address invalid, so each is tried with the other half
    // filled.
    QVERIFY(!dde::BusAddress(QString(), QStringLiteral("t")).isValid());
    QVERIFY(!dde::BusAddress(QStringLiteral("s"), QString()).isValid());
}

QTEST_GUILESS_MAIN(BusAddressTest)
#include "BusAddressTest.moc"
