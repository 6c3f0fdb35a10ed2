#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QMetaType>

struct _ipp_s;

namespace print {

class CupsLibrary;
class IppRequest;
struct Destination;

// A printer advertised over DNS-SD (IPP or IPPS) that the scheduler has no queue for, as found
// and resolved (see NetworkPrinterBrowser). Printing to it goes through a temporary queue that
// the scheduler sets up on request (CUPS-Create-Local-Printer), named as libcups names such a
// printer, so that from then on it is asked and printed to as any queue.
struct NetworkPrinter
{
    QByteArray name;     // the queue name made of the service's name (networkQueueName)
    QByteArray service;  // the service's own name, "Ledgra Net Printer"
    QByteArray domain;   // "local"
    // Advertised over IPP, over IPPS, or both.
    bool ipp = false;
    bool ipps = false;
    // Where it answers, as resolved: an address (with its interface for a link-local one), the
    // port and the resource of its printer URI ("/ipp/print").
    QByteArray address;
    int port = 0;
    QByteArray resource;
    // From its TXT record: its location (note), UUID (lower case), and whether it is a queue
    // another CUPS scheduler shares (printer-type).
    QByteArray location;
    QByteArray uuid;
    bool sharedQueue = false;

    bool operator==(const NetworkPrinter &) const = default;
};

// The queue name of a service as libcups makes it: every run of characters other than ASCII
// letters and digits one '_', none at the end (unless that is all), at most 127 bytes.
QByteArray networkQueueName(const QByteArray &service);

// What the dialog lists for it: its service name as description, its location.
Destination destinationOf(const NetworkPrinter &printer);

// Whether `printer` is what one of `queues` already prints to: the same queue name (letter case
// aside), the same UUID, or a queue whose device URI names its service.
bool standsFor(const std::vector<Destination> &queues, const NetworkPrinter &printer);

// Whether a TXT record's document formats (pdl) include one the scheduler can print a PDF as
// (PDF itself, PWG raster, Apple raster); a printer that gives none is taken to.
bool printsPdf(const QByteArray &pdl);

// The printer's TXT record (key=value entries) read into `printer`.
void readTxtRecord(const QByteArrayList &entries, NetworkPrinter &printer, QByteArray *pdl);

// The request that has the scheduler set up the temporary queue of `printer`, printing to its
// DNS-SD name ("ipps://Ledgra%20Net%20Printer._ipps._tcp.local/"); its answer carries the
// queue's printer-uri-supported and printer-state.
IppRequest temporaryQueueRequest(const CupsLibrary &cups, const NetworkPrinter &printer);

// The request of the state of the queue at `printerUri`.
IppRequest queueStateRequest(const CupsLibrary &cups, const QByteArray &printerUri);

// The printer-state in `answer` (IPP_PSTATE_STOPPED when it has none): a temporary queue is
// stopped until the scheduler has asked the printer what it can do.
int printerStateIn(const CupsLibrary &cups, _ipp_s *answer);

} // namespace print

Q_DECLARE_METATYPE(print::NetworkPrinter)
