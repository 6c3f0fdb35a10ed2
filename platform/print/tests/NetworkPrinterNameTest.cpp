// What is made of a printer advertised over DNS-SD: its queue name as libcups makes it, what
// its TXT record says, and whether a queue already stands for it.
#include "print/core/NetworkPrinter.h"
#include "print/core/PrinterDetails.h"

#include <gtest/gtest.h>

using namespace print;

struct QueueNameCase
{
    QByteArray service;
    QByteArray queue;
};

class QueueName : public testing::TestWithParam<QueueNameCase>
{
};

TEST_P(QueueName, IsTheServiceNameAsLibcupsMakesAQueueNameOfIt)
{
    EXPECT_EQ(networkQueueName(GetParam().service), GetParam().queue) << GetParam().service.constData();
}

// A run of characters that a queue name cannot hold becomes a single underscore: the three in " @
// " give one, as do the two bytes of the accented letter with the space after it. Such a run is
// dropped at the end, yet a name made of nothing else still gives "_". Long names are cut to 127
// bytes.
INSTANTIATE_TEST_SUITE_P(Table, QueueName, testing::Values(
    QueueNameCase{"Ledgra Net Printer", "Ledgra_Net_Printer"},
    QueueNameCase{"HP LaserJet 400 @ office", "HP_LaserJet_400_office"},
    QueueNameCase{"  leading", "_leading"},
    QueueNameCase{"trailing !!", "trailing"},
    QueueNameCase{"Caf\xc3\xa9 Drucker", "Caf_Drucker"},
    QueueNameCase{"!!!", "_"},
    QueueNameCase{QByteArray(200, 'x'), QByteArray(127, 'x')}));

TEST(NetworkPrinter, TheTxtRecordSaysWhereItPrintsAndWhatItIs)
{
    NetworkPrinter printer;
    QByteArray pdl;
    // Covers entries that need changing (rp gains its leading slash, the UUID is lowered) and
    // malformed ones, "bogus" without a value and "=x" without a key, which must not disturb the
    // rest.
    readTxtRecord({"txtvers=1", "rp=ipp/print", "note=Room 12", "UUID=B101D4E2-AAAA", "pdl=application/octet-stream,image/urf",
                   "printer-type=0x809054", "bogus", "=x"},
                  printer, &pdl);
    EXPECT_EQ(printer.resource, "/ipp/print");
    EXPECT_EQ(printer.location, "Room 12");
    EXPECT_EQ(printer.uuid, "b101d4e2-aaaa");
    EXPECT_TRUE(printer.sharedQueue);
    EXPECT_EQ(pdl, "application/octet-stream,image/urf");

    NetworkPrinter bare;
    QByteArray none;
    readTxtRecord({}, bare, &none);
    EXPECT_EQ(bare.resource, "/");
    EXPECT_FALSE(bare.sharedQueue);
    // Null, not merely empty: printsPdf takes a null list as "not stated" and accepts the printer,
    // but refuses an empty list.
    EXPECT_TRUE(none.isNull());
}

TEST(NetworkPrinter, OnlyPrintersThatTakeWhatTheSchedulerMakesOfAPdfAreListed)
{
    EXPECT_TRUE(printsPdf(QByteArray())); // no pdl given
    EXPECT_TRUE(printsPdf("application/pdf"));
    // One suitable format is enough, whatever its case and with a space after the comma.
    EXPECT_TRUE(printsPdf("application/postscript, image/PWG-raster"));
    EXPECT_TRUE(printsPdf("image/urf"));
    // PostScript and PCL alone do not qualify a printer.
    EXPECT_FALSE(printsPdf("application/postscript,application/vnd.hp-PCL"));
    EXPECT_FALSE(printsPdf(""));
}

TEST(NetworkPrinter, AQueueStandsForThePrinterOfItsNameUuidOrService)
{
    NetworkPrinter printer;
    printer.name = "Ledgra_Net_Printer";
    printer.service = "Ledgra Net Printer";
    printer.uuid = "b101";
    Destination other;
    other.name = "office";
    EXPECT_FALSE(standsFor({other}, printer));
    // Each copy differs from `other` in one field, so each match can come from that field alone.
    // The name matches in spite of its case.
    Destination sameName = other;
    sameName.name = "ledgra_net_printer";
    Destination sameUuid = other;
    sameUuid.uuid = "b101";
    Destination sameService = other;
    sameService.service = "Ledgra Net Printer";
    // `other` stays first in the list, so a match must also be found behind a queue that does not
    // match.
    for (const Destination &queue : {sameName, sameUuid, sameService})
        EXPECT_TRUE(standsFor({other, queue}, printer)) << queue.name.constData();
    // A printer without a UUID is not taken for a queue without one.
    printer.uuid.clear();
    EXPECT_FALSE(standsFor({other}, printer));
}

TEST(NetworkPrinter, ItsDestinationIsDescribedByTheServiceName)
{
    NetworkPrinter printer;
    printer.name = "Ledgra_Net_Printer";
    printer.service = "Ledgra Net Printer";
    printer.location = "Hall";
    // The queue name serves as the name, while the readable service name becomes the description.
    const Destination destination = destinationOf(printer);
    EXPECT_EQ(destination.name, "Ledgra_Net_Printer");
    EXPECT_EQ(destination.description, "Ledgra Net Printer");
    EXPECT_EQ(destination.location, "Hall");
    EXPECT_FALSE(destination.isDefault);
    EXPECT_TRUE(destination.state.acceptingJobs);
}
