/*
 * Turns what DNS-SD tells of a printer into the queue name, list entry and IPP requests used to
 * print to it. These are plain functions without shared state: readTxtRecord fills in a
 * NetworkPrinter that its caller has begun, printsPdf judges the formats it hands back, and
 * temporaryQueueRequest relies on the name, service, domain, ipps and sharedQueue being set by
 * then. The requests are built here, not sent.
 */
#include "print/core/NetworkPrinter.h"

#include "print/core/CupsLibrary.h"
#include "print/core/IppRequest.h"
#include "print/core/PrinterDetails.h"

#include <algorithm>

namespace print {
namespace {

constexpr qsizetype kLongestQueueName = 127;

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

// Works on bytes, so a letter outside ASCII becomes one '_' however many UTF-8 bytes it has: "Büro
// (2)" gives "B_ro_2". An empty service gives an empty name, which NetworkPrinterBrowser does not
// report.
QByteArray networkQueueName(const QByteArray &service)
{
    QByteArray name;
    for (const char c : service) {
        if (name.size() == kLongestQueueName)
            break;
        if (isAsciiLetterOrDigit(c))
            name += c;
        else if (name.isEmpty() || !name.endsWith('_'))
            name += '_';
    }
    // Runs are already one '_', so a single chop is enough; the size test keeps a name that is
    // just "_" from becoming empty.
    if (name.size() > 1 && name.endsWith('_'))
        name.chop(1);
    return name;
}

Destination destinationOf(const NetworkPrinter &printer)
{
    Destination destination;
    destination.name = printer.name;
    destination.description = printer.service;
    destination.location = printer.location;
    // The UUID and the service let standsFor recognise this printer in a list even under another
    // queue name.
    destination.uuid = printer.uuid;
    destination.service = printer.service;
    return destination;
}

bool standsFor(const std::vector<Destination> &queues, const NetworkPrinter &printer)
{
    return std::any_of(queues.begin(), queues.end(), [&](const Destination &queue) {
        // Without the tests for empty, two printers that give no UUID would pass for one.
        return queue.name.compare(printer.name, Qt::CaseInsensitive) == 0
               || (!printer.uuid.isEmpty() && queue.uuid == printer.uuid)
               || (!queue.service.isEmpty() && queue.service == printer.service);
    });
}

bool printsPdf(const QByteArray &pdl)
{
    // Null means there was no pdl entry; readTxtRecord makes an empty value non-null, so "pdl="
    // ends in false here.
    if (pdl.isNull())
        return true;
    for (const QByteArray &format : pdl.split(',')) {
        const QByteArray type = format.trimmed().toLower();
        if (type == "application/pdf" || type == "image/pwg-raster" || type == "image/urf")
            return true;
    }
    return false;
}

void readTxtRecord(const QByteArrayList &entries, NetworkPrinter &printer, QByteArray *pdl)
{
    for (const QByteArray &entry : entries) {
        const qsizetype equals = entry.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = entry.left(equals).toLower();
        // An "rp" of "ipp/print" becomes "/ipp/print"; for "printer-type" the presence of the key
        // decides, not its value.
        const QByteArray value = entry.mid(equals + 1);
        if (key == "rp")
            printer.resource = '/' + value;
        else if (key == "note")
            printer.location = value;
        else if (key == "uuid")
            printer.uuid = value.toLower();
        else if (key == "printer-type")
            printer.sharedQueue = true;
        else if (key == "pdl" && pdl)
            *pdl = value.isNull() ? QByteArray("") : value;
    }
    if (printer.resource.isEmpty())
        printer.resource = "/";
}

IppRequest temporaryQueueRequest(const CupsLibrary &cups, const NetworkPrinter &printer)
{
    // The name the scheduler resolves itself, as libcups gives it: where the printer is found
    // now, whatever its address was when it was seen.
    // IPPS where it offers it, as libcups prefers.
    const QByteArray host = printer.service + (printer.ipps ? "._ipps._tcp." : "._ipp._tcp.") + printer.domain;
    char deviceUri[1024];
    // Percent-encodes the service name, which may hold spaces; port 0 leaves the port out of the
    // URI.
    cups.httpAssembleURI(HTTP_URI_CODING_ALL, deviceUri, sizeof deviceUri, printer.ipps ? "ipps" : "ipp", nullptr,
                         host.constData(), 0, printer.sharedQueue ? "/cups" : "/");
    IppRequest ask(cups, IPP_OP_CUPS_CREATE_LOCAL_PRINTER);
    ask.printerUri("ipp://localhost/")
        .user()
        .printerAttribute(IPP_TAG_URI, "device-uri", deviceUri)
        .printerAttribute(IPP_TAG_NAME, "printer-name", printer.name.constData())
        .printerAttribute(IPP_TAG_TEXT, "printer-info", printer.service.constData());
    return ask;
}

IppRequest queueStateRequest(const CupsLibrary &cups, const QByteArray &printerUri)
{
    IppRequest ask(cups, IPP_OP_GET_PRINTER_ATTRIBUTES);
    ask.printerUri(printerUri.constData()).user().requestedAttributes({"printer-state", "printer-state-message"});
    return ask;
}

int printerStateIn(const CupsLibrary &cups, ipp_t *answer)
{
    ipp_attribute_t *state = cups.ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM);
    return state ? cups.ippGetInteger(state, 0) : IPP_PSTATE_STOPPED;
}

} // namespace print
