#include "CupsSpooler.h"

#include "PrintError.h"
#include "Resolution.h"

#include <cups/cups.h>

#include <algorithm>
#include <string>

namespace print {
namespace {

// Small enough that events are processed often while a large document goes out.
constexpr qsizetype kChunk = 64 * 1024;

struct DestFree
{
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
struct DinfoFree
{
    void operator()(cups_dinfo_t *info) const { cupsFreeDestInfo(info); }
};

// "queue/instance" names the queue and a set of saved options; jobs go to the queue itself.
QByteArray queueOf(const QByteArray &destination)
{
    const qsizetype slash = destination.indexOf('/');
    return slash < 0 ? destination : destination.left(slash);
}

std::optional<QByteArray> instanceOf(const QByteArray &destination)
{
    const qsizetype slash = destination.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    return destination.mid(slash + 1);
}

// The scheduler's message, without the full stop that the error report adds itself.
std::string lastCupsError()
{
    std::string text = cupsLastErrorString() ? cupsLastErrorString() : "";
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    if (text.empty())
        text = "The print job was not accepted";
    return text;
}

} // namespace

void CupsSpooler::HttpClose::operator()(_http_s *http) const
{
    httpClose(http);
}

CupsSpooler::CupsSpooler() = default;
CupsSpooler::~CupsSpooler() = default;

_http_s *CupsSpooler::connection()
{
    if (!m_http) {
        m_http.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                  1, 30000, nullptr));
        if (!m_http)
            throw PrintError("The print spooler cannot be reached (" + lastCupsError() + ")");
    }
    return m_http.get();
}

int CupsSpooler::submit(const QByteArray &destination, const JobOptions &options,
                        QByteArrayView pdf, const std::function<void()> &whileSending)
{
    http_t *http = connection();
    const QByteArray queue = queueOf(destination);

    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    for (const auto &[name, value] : options)
        cupsOptions.push_back({const_cast<char *>(name.constData()),
                               const_cast<char *>(value.constData())});

    const int job = cupsCreateJob(http, queue.constData(), "", static_cast<int>(cupsOptions.size()),
                                  cupsOptions.empty() ? nullptr : cupsOptions.data());
    if (job == 0)
        throw PrintError(lastCupsError());

    // Anything that goes wrong after the job exists cancels it, so no half-sent job is left
    // waiting in the queue.
    const auto fail = [&]() -> int {
        const std::string reason = lastCupsError();
        cupsCancelJob2(http, queue.constData(), job, 0);
        throw PrintError(reason);
    };

    if (cupsStartDocument(http, queue.constData(), job, nullptr, CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        return fail();
    for (qsizetype sent = 0; sent < pdf.size(); sent += kChunk) {
        whileSending();
        const qsizetype length = std::min(kChunk, pdf.size() - sent);
        if (cupsWriteRequestData(http, pdf.data() + sent, static_cast<size_t>(length))
            != HTTP_STATUS_CONTINUE)
            return fail();
    }
    if (cupsFinishDocument(http, queue.constData()) > IPP_STATUS_OK_CONFLICTING)
        return fail();
    whileSending();
    return job;
}

std::optional<int> CupsSpooler::defaultResolution(
    const QByteArray &destination, std::optional<std::pair<QByteArray, QByteArray>> *option)
{
    http_t *http = connection();
    const QByteArray queue = queueOf(destination);
    const std::optional<QByteArray> instance = instanceOf(destination);
    const std::unique_ptr<cups_dest_t, DestFree> dest(
        cupsGetNamedDest(http, queue.constData(), instance ? instance->constData() : nullptr));
    if (!dest)
        throw PrintError("Printer selected is not valid (" + lastCupsError() + ")");

    for (const char *name : {"Resolution", "printer-resolution"}) {
        const char *value = cupsGetOption(name, dest->num_options, dest->options);
        if (!value)
            continue;
        if (const auto dpi = parseResolution(value)) {
            if (option)
                *option = std::make_pair(QByteArray(name), QByteArray(value));
            return dpi;
        }
    }

    const std::unique_ptr<cups_dinfo_t, DinfoFree> info(cupsCopyDestInfo(http, dest.get()));
    if (!info)
        return std::nullopt;
    ipp_attribute_t *attribute =
        cupsFindDestDefault(http, dest.get(), info.get(), "printer-resolution");
    if (!attribute || ippGetValueTag(attribute) != IPP_TAG_RESOLUTION)
        return std::nullopt;
    int vertical = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    ippGetResolution(attribute, 0, &vertical, &units);
    if (vertical <= 0)
        return std::nullopt;
    return units == IPP_RES_PER_CM ? (vertical * 254 + 50) / 100 : vertical;
}

} // namespace print
