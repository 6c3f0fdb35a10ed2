#pragma once

#include "print/core/PrinterDetails.h"

#include <cups/ipp.h>

#include <QByteArray>

#include <initializer_list>
#include <memory>
#include <span>

namespace print {

class CupsLibrary;

// An IPP message of libcups', deleted through it.
struct IppDelete
{
    const CupsLibrary &cups;
    void operator()(ipp_t *ipp) const;
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// The printer's URI as the scheduler knows it, on the server's host (localhost for its local
// socket); the queue's name is escaped.
QByteArray queueUri(const CupsLibrary &cups, const QByteArray &queue);

// One request to the scheduler or a printer, put together in the order its attributes go on
// the wire: each adder appends one attribute (or a set) and returns the request, so that a
// request reads as the list of what it asks. The group (operation unless said) and value tag
// of each attribute are the adders'.
class IppRequest final
{
public:
    IppRequest(const CupsLibrary &cups, ipp_op_t operation);

    // printer-uri of the scheduler's queue (queueUri); none for an empty queue, which names
    // the scheduler itself.
    IppRequest &queue(const QByteArray &queue);
    // printer-uri as given.
    IppRequest &printerUri(const char *uri);
    // requesting-user-name: the user libcups sends requests as.
    IppRequest &user();
    IppRequest &jobId(int job);
    IppRequest &requestedAttributes(std::span<const char *const> names);
    IppRequest &requestedAttributes(std::initializer_list<const char *> names);
    // Options as libcups encodes them, first those that belong to the operation, then the
    // job's.
    IppRequest &jobOptions(const JobOptions &options);
    // Other operation attributes.
    IppRequest &name(const char *name, const char *value);
    IppRequest &keyword(const char *name, const char *value);
    IppRequest &boolean(const char *name, bool value);
    // An attribute of the printer's group, of one string.
    IppRequest &printerAttribute(ipp_tag_t valueTag, const char *name, const char *value);

    ipp_t *get() const { return m_ipp.get(); }

private:
    const CupsLibrary &cups() const { return m_ipp.get_deleter().cups; }
    IppRequest &add(ipp_tag_t group, ipp_tag_t valueTag, const char *name, const char *value);

    Ipp m_ipp;
};

} // namespace print
