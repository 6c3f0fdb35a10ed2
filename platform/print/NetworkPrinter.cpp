/*
 * Recognises discovered printers that have no queue and builds the IPP requests that set one up
 * and ask for its state. networkPrinterOf() copies the needed values out of a libcups destination,
 * temporaryQueueRequest() puts them into a request, and printerStateIn() reads the state from an
 * answer. Nothing here sends anything: each request is returned new, for the caller to send or
 * delete.
 */
#include "NetworkPrinter.h"

#include "CupsLibrary.h"

namespace print {

std::optional<NetworkPrinter> networkPrinterOf(const CupsLibrary &cups, const cups_dest_t &dest)
{
    const char *type = cups.cupsGetOption("printer-type", dest.num_options, dest.options);
    // The type is a bit mask written as a decimal number; a missing or unreadable one counts as
    // not discovered.
    const bool discovered = type && (QByteArray(type).toLongLong() & CUPS_PRINTER_DISCOVERED);
    const char *queueUri = cups.cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
    const char *deviceUri = cups.cupsGetOption("device-uri", dest.num_options, dest.options);
    // An instance is a user's saved variant of a destination, so it is not taken for a newly found
    // printer.
    if (!discovered || queueUri || !deviceUri || dest.instance)
        return std::nullopt;
    const char *info = cups.cupsGetOption("printer-info", dest.num_options, dest.options);
    return NetworkPrinter{dest.name, deviceUri, info ? QByteArray(info) : QByteArray()};
}

ipp_t *temporaryQueueRequest(const CupsLibrary &cups, const NetworkPrinter &printer)
{
    ipp_t *ask = cups.ippNewRequest(IPP_OP_CUPS_CREATE_LOCAL_PRINTER);
    cups.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    cups.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups.cupsUser());
    // Attributes of the queue to be made go in the printer group, which follows the operation
    // group in an IPP request.
    cups.ippAddString(ask, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, printer.deviceUri.constData());
    cups.ippAddString(ask, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, printer.name.constData());
    if (!printer.info.isEmpty())
        cups.ippAddString(ask, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, printer.info.constData());
    return ask;
}

ipp_t *queueStateRequest(const CupsLibrary &cups, const QByteArray &printerUri)
{
    ipp_t *ask = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.constData());
    cups.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups.cupsUser());
    static const char *const wanted[] = {"printer-state", "printer-state-message"};
    cups.ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       int(std::size(wanted)), nullptr, wanted);
    return ask;
}

int printerStateIn(const CupsLibrary &cups, ipp_t *answer)
{
    ipp_attribute_t *state = cups.ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM);
    // An answer without the state must not pass for a queue that is ready.
    return state ? cups.ippGetInteger(state, 0) : IPP_PSTATE_STOPPED;
}

} // namespace print
