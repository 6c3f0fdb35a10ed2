// The requests as they go on the wire: the URI a queue is named by on each kind of server, and
// the attributes in the order, groups and value tags the adders give them.
#include "print/core/CupsLibrary.h"
#include "print/core/IppRequest.h"

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace print;

namespace {

// Each attribute after the two every request starts with, as "group value-tag name=values".
std::vector<std::string> attributesOf(const IppRequest &request)
{
    // Walks the message from its first attribute to its last, across all groups, so the result
    // shows the order on the wire as well as the content.
    std::vector<std::string> shown;
    ipp_t *ipp = request.get();
    for (ipp_attribute_t *a = ippFirstAttribute(ipp); a; a = ippNextAttribute(ipp)) {
        const std::string name = ippGetName(a);
        if (name == "attributes-charset" || name == "attributes-natural-language")
            continue;
        // ippAttributeString joins several values with commas and cuts what doesn't fit: an
        // expectation whose values take more than 1023 bytes would not match.
        char values[1024];
        ippAttributeString(a, values, sizeof values);
        // An integer job-id of 42 among the operation's attributes becomes
        // "operation-attributes-tag integer job-id=42".
        shown.push_back(std::string(ippTagString(ippGetGroupTag(a))) + ' ' + ippTagString(ippGetValueTag(a)) + ' '
                        + name + '=' + values);
    }
    return shown;
}

// One row of the table: the libcups settings and queue that go in, and the lines attributesOf()
// must give back.
struct QueueCase
{
    const char *what;
    const char *server; // as client.conf or CUPS_SERVER names it
    int port;
    // UTF-8 and not yet escaped; empty for a request that names no queue.
    QByteArray queue;
    std::vector<std::string> attributes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// QueueCase; without it a failing row is printed as raw bytes.
void PrintTo(const QueueCase &c, std::ostream *out)
{
    *out << c.what;
}

class QueueRequest : public testing::TestWithParam<QueueCase>
{
protected:
    // libcups keeps the server and user beyond a test's end, so they go back to the defaults here,
    // even after a failed check.
    void TearDown() override
    {
        cupsSetServer(nullptr);
        cupsSetUser(nullptr);
    }
};

TEST_P(QueueRequest, NamesTheQueueAsTheSchedulerKnowsItAndTheUser)
{
    const QueueCase &c = GetParam();
    const CupsLibrary cups;
    // Server, port and user are set before the adders run, since the expected attributes depend on
    // them. A server starting with a slash is a socket path, which the URI must show as localhost.
    cupsSetServer(c.server);
    ippSetPort(c.port);
    cupsSetUser("ledgra-tester");
    IppRequest request(cups, IPP_OP_GET_PRINTER_ATTRIBUTES);
    request.queue(c.queue).user();
    EXPECT_EQ(ippGetOperation(request.get()), IPP_OP_GET_PRINTER_ATTRIBUTES) << c.what;
    // Compares whole lists, so an extra, missing or reordered attribute fails too.
    EXPECT_EQ(attributesOf(request), c.attributes) << c.what;
}

// Has to match the name given to cupsSetUser in the test above.
const std::string kUser = "operation-attributes-tag nameWithoutLanguage requesting-user-name=ledgra-tester";

// In the row with the escaped name, the two UTF-8 bytes c3 bc become %C3%BC and the space %20. The
// port stands in each URI, even when it is 631.
INSTANTIATE_TEST_SUITE_P(Table, QueueRequest, testing::Values(
    QueueCase{"the local socket is reached as localhost", "/run/ledgra-test/cups.sock", 631, "ledgra-600",
              {"operation-attributes-tag uri printer-uri=ipp://localhost:631/printers/ledgra-600", kUser}},
    QueueCase{"a server by name, on its own port", "printhost.example", 8631, "ledgra-600",
              {"operation-attributes-tag uri printer-uri=ipp://printhost.example:8631/printers/ledgra-600", kUser}},
    QueueCase{"a server by address", "192.0.2.7", 631, "office",
              {"operation-attributes-tag uri printer-uri=ipp://192.0.2.7:631/printers/office", kUser}},
    QueueCase{"a queue name with a space and a letter outside ASCII is escaped", "/run/ledgra-test/cups.sock", 631,
              "B\xc3\xbcro Drucker", {"operation-attributes-tag uri printer-uri=ipp://localhost:631/printers/B%C3%BCro%20Drucker", kUser}},
    QueueCase{"no queue: a request of the scheduler itself names none", "/run/ledgra-test/cups.sock", 631, "", {kUser}}));

// The adders each request is made of, in the order called.
TEST(IppRequest, AttributesGoInTheOrderAddedWithTheirGroupsAndValueTags)
{
    // Declared before the request, so that it is destroyed after it.
    const CupsLibrary cups;
    IppRequest request(cups, IPP_OP_GET_JOBS);
    request.printerUri("ipp://localhost/")
        .jobId(42)
        .boolean("my-jobs", true)
        .keyword("which-jobs", "not-completed")
        .name("job-name", "")
        .requestedAttributes({"job-id", "job-name"})
        .printerAttribute(IPP_TAG_URI, "device-uri", "ipp://printer.local/")
        .printerAttribute(IPP_TAG_TEXT, "printer-info", "Ledgra Net Printer");
    // An empty name still goes out, as an attribute with an empty value, and the two requested
    // attributes are two values of one attribute. The URI given to printerUri() appears unchanged,
    // with no port added.
    const std::vector<std::string> expected{
        "operation-attributes-tag uri printer-uri=ipp://localhost/",
        "operation-attributes-tag integer job-id=42",
        "operation-attributes-tag boolean my-jobs=true",
        "operation-attributes-tag keyword which-jobs=not-completed",
        "operation-attributes-tag nameWithoutLanguage job-name=",
        "operation-attributes-tag keyword requested-attributes=job-id,job-name",
        "printer-attributes-tag uri device-uri=ipp://printer.local/",
        "printer-attributes-tag textWithoutLanguage printer-info=Ledgra Net Printer",
    };
    EXPECT_EQ(attributesOf(request), expected);
}

// Options libcups puts among the operation's attributes come first, then the job's own.
TEST(IppRequest, JobOptionsGoFirstToTheOperationThenToTheJob)
{
    const CupsLibrary cups;
    IppRequest request(cups, IPP_OP_CREATE_JOB);
    request.name("job-name", "").jobOptions({{"copies", "2"}, {"job-password", "1234"}, {"media", "iso_a4_210x297mm"}});
    // The job-password, given second, moves ahead of copies because it belongs to the operation
    // group; copies and media keep their order in the job group. The text "2" goes out as an
    // integer.
    const std::vector<std::string> expected{
        "operation-attributes-tag nameWithoutLanguage job-name=",
        "operation-attributes-tag octetString job-password=1234",
        "job-attributes-tag integer copies=2",
        "job-attributes-tag keyword media=iso_a4_210x297mm",
    };
    EXPECT_EQ(attributesOf(request), expected);
}

} // namespace
