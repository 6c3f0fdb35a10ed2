/*
 * Checks that the CUPS scheduler answers, sends it PDF jobs and asks it for a printer's
 * resolution, over one HTTP connection that is opened at first need and kept between calls. Each
 * such request holds a Call while it runs, and a second thread can meanwhile shut the socket down,
 * so that the blocked libcups call returns with an error. The mutex covers the socket number and
 * the two flags; the library and the connection are used without it and so belong to the
 * requesting thread. Failures that may have spoiled the connection go through fail(), which drops
 * it, and the next request connects afresh.
 */
#include "CupsSpooler.h"

#include "CupsLibrary.h"
#include "PrintError.h"
#include "Resolution.h"

#include <sys/socket.h>

#include <cerrno>

namespace print {
namespace {

constexpr const char *kNotAnswering = "The print spooler does not answer";
constexpr const char *kNoPrinter = "There is no printer installed";

// "queue/instance" names the queue and a set of saved options; jobs go to the queue itself.
QByteArray queueOf(const QByteArray &destination)
{
    const qsizetype slash = destination.indexOf('/');
    return slash < 0 ? destination : destination.left(slash);
}

// "office/draft" gives "draft" and "office" gives no value, while "office/" gives an instance that
// is present but empty.
std::optional<QByteArray> instanceOf(const QByteArray &destination)
{
    const qsizetype slash = destination.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    return destination.mid(slash + 1);
}

} // namespace

// Calls into the library, so the connection must be closed while the CupsLibrary it points to
// still exists.
void CupsSpooler::HttpClose::operator()(_http_s *http) const
{
    cups->httpClose(http);
}

CupsSpooler::CupsSpooler() = default;

CupsSpooler::~CupsSpooler()
{
    closeConnection(); // before the library goes
}

void CupsSpooler::closeConnection()
{
    {
        // The number is withdrawn before the descriptor is closed. Otherwise interrupt() or
        // giveUp() could shut down an unrelated socket that had been given the same number.
        const std::lock_guard lock(m_socketMutex);
        m_socket = -1;
    }
    m_http.reset();
}

// Marks the span in which giveUp() has an effect. Starting one also clears m_gaveUp, so an earlier
// request that was given up does not make this one look timed out.
class CupsSpooler::Call final
{
public:
    explicit Call(CupsSpooler &spooler)
        : m_spooler(spooler)
    {
        const std::lock_guard lock(m_spooler.m_socketMutex);
        m_spooler.m_calling = true;
        m_spooler.m_gaveUp = false;
    }
    ~Call()
    {
        const std::lock_guard lock(m_spooler.m_socketMutex);
        m_spooler.m_calling = false;
    }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

private:
    CupsSpooler &m_spooler;
};

// Works with or without a Call in progress and leaves m_gaveUp alone. The socket is shut down, not
// closed, because the descriptor still belongs to libcups.
void CupsSpooler::interrupt()
{
    const std::lock_guard lock(m_socketMutex);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

void CupsSpooler::giveUp()
{
    const std::lock_guard lock(m_socketMutex);
    // With no request running, a late call must not cut the idle connection kept for the next one.
    if (!m_calling)
        return;
    // Set before the shutdown and under the same lock, so the thread it wakes finds the flag in
    // timedOut().
    m_gaveUp = true;
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

const CupsLibrary &CupsSpooler::cups()
{
    if (!m_cups)
        m_cups = std::make_unique<CupsLibrary>();
    return *m_cups;
}

http_t *CupsSpooler::connection()
{
    if (!m_http) {
        const CupsLibrary &lib = cups();
        http_t *http = lib.httpConnect2(lib.cupsServer(), lib.ippPort(), nullptr, AF_UNSPEC,
                                        lib.cupsEncryption(), 1, kAnswerTimeoutMs, nullptr);
        if (!http)
            throw PrintError(kNoPrinter);
        // No libcups time-out: with one, libcups polls before every read of an answer, which it
        // reads a byte or two at a time, and that doubled the cost of each sheet. The waiting
        // thread bounds the wait instead (giveUp).
        m_http = std::unique_ptr<_http_s, HttpClose>(http, HttpClose{&lib});
        // Until this point m_socket is -1 and neither interrupt() nor giveUp() can cut the
        // attempt; kAnswerTimeoutMs bounds the connecting itself.
        const std::lock_guard lock(m_socketMutex);
        m_socket = lib.httpGetFd(http);
    }
    return m_http.get();
}

// The scheduler's message, without the full stop that the error report adds itself.
std::string CupsSpooler::lastError() const
{
    const char *message = m_cups ? m_cups->cupsLastErrorString() : nullptr;
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    if (text.empty())
        text = "The print job was not accepted";
    return text;
}

// Has to be asked before fail() closes the connection, whose error it reads. The flag comes first
// because a socket shut down by giveUp() need not report ETIMEDOUT.
bool CupsSpooler::timedOut()
{
    {
        const std::lock_guard lock(m_socketMutex);
        if (m_gaveUp)
            return true;
    }
    return m_http && m_cups->httpError(m_http.get()) == ETIMEDOUT;
}

// Never returns, and callers rely on that: submit() would otherwise go on with job 0.
void CupsSpooler::fail(const std::string &reason)
{
    closeConnection();
    throw PrintError(reason);
}

void CupsSpooler::checkScheduler()
{
    const Call call(*this);
    http_t *http = connection();
    const CupsLibrary &lib = cups();
    // The cheapest question that needs an answer: the name of one printer.
    ipp_t *request = lib.ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                     "printer-name");
    lib.ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "limit", 1);
    // cupsDoRequest frees the request whatever the outcome, so only the answer is left to delete.
    ipp_t *response = lib.cupsDoRequest(http, request, "/");
    if (response) {
        lib.ippDelete(response);
        return;
    }
    // Thrown directly instead of through fail(), which keeps the connection open, since the
    // scheduler did answer on it.
    if (lib.cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        throw PrintError(kNoPrinter); // it answered: no printer
    fail(timedOut() ? kNotAnswering : kNoPrinter);
}

int CupsSpooler::submit(const QByteArray &destination, const JobOptions &options,
                        QByteArrayView pdf)
{
    const Call call(*this);
    http_t *http = connection();
    const CupsLibrary &lib = cups();
    const QByteArray queue = queueOf(destination);

    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    // These entries only point into the strings of `options`, which must stay unchanged until the
    // job is created. The casts are there because cups_option_t has non-const fields.
    for (const auto &[name, value] : options)
        cupsOptions.push_back({const_cast<char *>(name.constData()),
                               const_cast<char *>(value.constData())});

    const int job = lib.cupsCreateJob(http, queue.constData(), "",
                                      static_cast<int>(cupsOptions.size()),
                                      cupsOptions.empty() ? nullptr : cupsOptions.data());
    if (job == 0)
        fail(timedOut() ? kNotAnswering : lastError());

    // Anything that goes wrong after the job exists cancels it, so no half-sent job is left
    // waiting in the queue.
    const auto cancelAndFail = [&] {
        if (timedOut())
            fail(kNotAnswering); // asking it to cancel would only wait as long again
        // Copied before cancelling, because the cancel request replaces libcups's last error.
        const std::string reason = lastError();
        lib.cupsCancelJob2(http, queue.constData(), job, 0);
        fail(reason);
    };
    // The final 1 marks this as the job's last document, so the scheduler does not wait for more.
    if (lib.cupsStartDocument(http, queue.constData(), job, nullptr, CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        cancelAndFail();
    if (lib.cupsWriteRequestData(http, pdf.data(), static_cast<size_t>(pdf.size()))
        != HTTP_STATUS_CONTINUE)
        cancelAndFail();
    // Statuses up to this one are successes, including those where the scheduler ignored or
    // replaced some options, so the job stands.
    if (lib.cupsFinishDocument(http, queue.constData()) > IPP_STATUS_OK_CONFLICTING)
        cancelAndFail();
    return job;
}

// Saved options of the destination win over the printer's own default. `option` is filled only
// when a saved option supplied the answer, and is otherwise left untouched.
std::optional<int> CupsSpooler::defaultResolution(
    const QByteArray &destination, std::optional<std::pair<QByteArray, QByteArray>> *option)
{
    const Call call(*this);
    http_t *http = connection();
    const CupsLibrary &lib = cups();
    const QByteArray queue = queueOf(destination);
    const std::optional<QByteArray> instance = instanceOf(destination);

    struct DestFree
    {
        const CupsLibrary &lib;
        void operator()(cups_dest_t *dest) const { lib.cupsFreeDests(1, dest); }
    };
    struct DinfoFree
    {
        const CupsLibrary &lib;
        void operator()(cups_dinfo_t *info) const { lib.cupsFreeDestInfo(info); }
    };

    const std::unique_ptr<cups_dest_t, DestFree> dest(
        lib.cupsGetNamedDest(http, queue.constData(), instance ? instance->constData() : nullptr),
        DestFree{lib});
    if (!dest) {
        if (lib.cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
            fail("Printer selected is not valid (" + lastError() + ")");
        fail(timedOut() ? kNotAnswering : lastError());
    }

    for (const char *name : {"Resolution", "printer-resolution"}) {
        const char *value = lib.cupsGetOption(name, dest->num_options, dest->options);
        if (!value)
            continue;
        // A value that cannot be parsed is passed over, and the search goes on with the next name
        // and then the printer's default.
        if (const auto dpi = parseResolution(value)) {
            if (option)
                *option = std::make_pair(QByteArray(name), QByteArray(value));
            return dpi;
        }
    }

    const std::unique_ptr<cups_dinfo_t, DinfoFree> info(lib.cupsCopyDestInfo(http, dest.get()),
                                                        DinfoFree{lib});
    if (!info) {
        // Only a time-out is an error here; without details the resolution is merely unknown, and
        // the connection stays open.
        if (timedOut())
            fail(kNotAnswering);
        return std::nullopt;
    }
    ipp_attribute_t *attribute =
        lib.cupsFindDestDefault(http, dest.get(), info.get(), "printer-resolution");
    if (!attribute || lib.ippGetValueTag(attribute) != IPP_TAG_RESOLUTION)
        return std::nullopt;
    int vertical = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    // The horizontal value is the ignored return value, so 600 by 1200 dpi counts as 1200.
    lib.ippGetResolution(attribute, 0, &vertical, &units);
    if (vertical <= 0)
        return std::nullopt;
    // An inch is 2.54 cm, and adding 50 rounds to the nearest whole number: 118 per cm gives 30022
    // / 100 = 300, where plain division would give 299.
    return units == IPP_RES_PER_CM ? (vertical * 254 + 50) / 100 : vertical;
}

} // namespace print
