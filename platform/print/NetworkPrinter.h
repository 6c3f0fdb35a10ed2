#pragma once

#include <QByteArray>

#include <optional>

struct _ipp_s;
struct cups_dest_s;

namespace print {

class CupsLibrary;

// A printer libcups found on the network (over DNS-SD) that the scheduler has no queue for.
// Printing to it goes through a temporary queue that the scheduler sets up on request
// (CUPS-Create-Local-Printer, as libcups' destination calls ask for it), named as libcups
// lists the printer, so that from then on it is asked and printed to as any queue.
struct NetworkPrinter
{
    QByteArray name;      // as libcups lists it, and the name of its temporary queue
    QByteArray deviceUri; // where it was found, such as "ipps://Name._ipps._tcp.local/"
    QByteArray info;      // its description, if any
};

// The printer `dest` stands for when it is one of those: one libcups discovered, with no
// printer URI of the scheduler's.
std::optional<NetworkPrinter> networkPrinterOf(const CupsLibrary &cups, const cups_dest_s &dest);

// The request that has the scheduler set up the temporary queue of `printer`; its answer
// carries the queue's printer-uri-supported and printer-state.
_ipp_s *temporaryQueueRequest(const CupsLibrary &cups, const NetworkPrinter &printer);

// The request of the state of the queue at `printerUri`.
_ipp_s *queueStateRequest(const CupsLibrary &cups, const QByteArray &printerUri);

// The printer-state in `answer` (IPP_PSTATE_STOPPED when it has none): a temporary queue is
// stopped until the scheduler has asked the printer what it can do.
int printerStateIn(const CupsLibrary &cups, _ipp_s *answer);

} // namespace print
