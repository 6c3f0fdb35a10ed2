/*
 * Builds IPP messages by appending attributes to a single ipp_t through the functions of a
 * CupsLibrary. The deleter's reference to that library serves both to free the message and to
 * reach it from the adders, so the library must outlive each request. Calls append in the order
 * they are made, and IPP wants a group's attributes together with the operation's first, so those
 * adders belong before printerAttribute and jobOptions, which move on to other groups.
 */
#include "print/core/IppRequest.h"

#include "print/core/CupsLibrary.h"

#include <vector>

namespace print {

void IppDelete::operator()(ipp_t *ipp) const
{
    cups.ippDelete(ipp);
}

QByteArray queueUri(const CupsLibrary &cups, const QByteArray &queue)
{
    const char *server = cups.cupsServer();
    char uri[1024];
    // libcups gives a path instead of a host name when it uses a local socket, and a path cannot
    // stand in a URI, so the leading '/' selects "localhost". HTTP_URI_CODING_ALL escapes the
    // queue's name: "a b" becomes "a%20b".
    cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr,
                          server[0] == '/' ? "localhost" : server, cups.ippPort(), "/printers/%s",
                          queue.constData());
    return uri;
}

IppRequest::IppRequest(const CupsLibrary &cups, ipp_op_t operation)
    : m_ipp(cups.ippNewRequest(operation), IppDelete{cups})
{
}

IppRequest &IppRequest::queue(const QByteArray &queue)
{
    if (queue.isEmpty())
        return *this;
    return printerUri(queueUri(cups(), queue).constData());
}

IppRequest &IppRequest::printerUri(const char *uri)
{
    return add(IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", uri);
}

IppRequest &IppRequest::user()
{
    return name("requesting-user-name", cups().cupsUser());
}

IppRequest &IppRequest::jobId(int job)
{
    cups().ippAddInteger(get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    return *this;
}

IppRequest &IppRequest::requestedAttributes(std::span<const char *const> names)
{
    cups().ippAddStrings(get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(names.size()),
                         nullptr, names.data());
    return *this;
}

IppRequest &IppRequest::requestedAttributes(std::initializer_list<const char *> names)
{
    return requestedAttributes(std::span<const char *const>(names.begin(), names.size()));
}

IppRequest &IppRequest::jobOptions(const JobOptions &options)
{
    // These entries only point into the strings of `options`, which must stay unchanged until both
    // passes below are done. The casts are there because cups_option_t has non-const pointers.
    std::vector<cups_option_t> encoded;
    encoded.reserve(options.size());
    for (const auto &[name, value] : options)
        encoded.push_back({const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
    // Each pass is given the whole list, and libcups encodes just the options belonging to that
    // group. The operation's pass comes first to keep its attributes ahead of the job's.
    for (const ipp_tag_t group : {IPP_TAG_OPERATION, IPP_TAG_JOB})
        cups().cupsEncodeOptions2(get(), int(encoded.size()), encoded.empty() ? nullptr : encoded.data(), group);
    return *this;
}

IppRequest &IppRequest::name(const char *name, const char *value)
{
    return add(IPP_TAG_OPERATION, IPP_TAG_NAME, name, value);
}

IppRequest &IppRequest::keyword(const char *name, const char *value)
{
    return add(IPP_TAG_OPERATION, IPP_TAG_KEYWORD, name, value);
}

IppRequest &IppRequest::boolean(const char *name, bool value)
{
    cups().ippAddBoolean(get(), IPP_TAG_OPERATION, name, value ? 1 : 0);
    return *this;
}

IppRequest &IppRequest::printerAttribute(ipp_tag_t valueTag, const char *name, const char *value)
{
    return add(IPP_TAG_PRINTER, valueTag, name, value);
}

IppRequest &IppRequest::add(ipp_tag_t group, ipp_tag_t valueTag, const char *name, const char *value)
{
    cups().ippAddString(get(), group, valueTag, name, nullptr, value);
    return *this;
}

} // namespace print
