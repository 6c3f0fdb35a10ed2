#include "CupsScheduler.h"

#include "CupsLibrary.h"
#include "LoginPrompt.h"
#include "PrintChoices.h"
#include "PrintError.h"
#include "SchedulerConnection.h"
#include "SchedulerLogin.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace print {
namespace {

constexpr const char *kNotAnswering = "The print spooler does not answer";
constexpr const char *kClosed = "The print spooler closed the connection";
// Logins sent for one request before it is refused for good: each one the user gives goes out
// twice (libcups sends a refused one once more), and libcups' own (local certificate,
// Kerberos) come first.
constexpr int kLoginResends = kLoginAttempts * 2 + 2;
// A network printer's temporary queue is stopped until the scheduler has asked the printer
// what it can do: asked again this often, for this long at most.
constexpr std::chrono::milliseconds kQueueSetUpPoll{250};
constexpr std::chrono::seconds kQueueSetUpTime{30};

// "queue/instance" names the queue and a set of saved options; requests go to the queue.
QByteArray queueOf(const QByteArray &destination)
{
    const qsizetype slash = destination.indexOf('/');
    return slash < 0 ? destination : destination.left(slash);
}

struct IppDelete
{
    const CupsLibrary &cups;
    void operator()(ipp_t *ipp) const { cups.ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// The printer's URI as the scheduler knows it, on the server's host (localhost for its local
// socket); the queue's name is escaped.
QByteArray printerUri(const CupsLibrary &cups, const QByteArray &queue)
{
    const char *server = cups.cupsServer();
    char uri[1024];
    cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr,
                          server[0] == '/' ? "localhost" : server, cups.ippPort(), "/printers/%s",
                          queue.constData());
    return uri;
}

int integerIn(const CupsLibrary &cups, ipp_t *collection, const char *name)
{
    ipp_attribute_t *attribute = cups.ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attribute ? cups.ippGetInteger(attribute, 0) : 0;
}

std::optional<Dots> dotsOf(const CupsLibrary &cups, ipp_attribute_t *attribute, int element)
{
    int down = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int across = cups.ippGetResolution(attribute, element, &down, &units);
    if (across <= 0 || down <= 0)
        return std::nullopt;
    if (units == IPP_RES_PER_CM)
        return Dots{(across * 254 + 50) / 100, (down * 254 + 50) / 100};
    return Dots{across, down};
}

} // namespace

CupsScheduler::CupsScheduler(std::chrono::milliseconds deadline, const StopSignal &stop)
    : m_deadline(deadline)
    , m_stop(stop)
    , m_login(std::make_unique<SchedulerLogin>(stop))
{
    m_login->setAnswered([this] {
        if (m_connection)
            m_connection->restartDeadline();
    });
}

void CupsScheduler::setLoginPrompt(LoginPrompt *prompt)
{
    m_login->setPrompt(prompt);
}

CupsScheduler::~CupsScheduler()
{
    m_connection.reset(); // before the library goes
}

const CupsLibrary &CupsScheduler::cups()
{
    if (!m_cups)
        m_cups = std::make_unique<CupsLibrary>();
    return *m_cups;
}

QByteArray CupsScheduler::lastError() const
{
    const char *message = m_cups->cupsLastErrorString();
    QByteArray text = message ? QByteArray(message) : QByteArray();
    while (text.endsWith('.') || text.endsWith(' '))
        text.chop(1);
    return text;
}

// A failed call: the scheduler did not get to answer (the connection failed or was cut), or
// it answered with a refusal.
void CupsScheduler::failed() const
{
    const ipp_status_t status = m_cups->cupsLastError();
    // Only a client or server error is an answer; libcups reports a connection that failed as
    // one that the service is unavailable or had an internal error, or leaves the status as
    // it was.
    if (m_connection->cut() != SchedulerConnection::Cut::None || status < IPP_STATUS_ERROR_BAD_REQUEST
        || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
        throw TransportFailure{};
    throw PrintError(lastError().isEmpty() ? "The print spooler refused the request"
                                           : lastError().toStdString());
}

// The answer to a request libcups has sent, read here rather than by libcups: once the start
// of an answer has come, libcups gives the rest of it only the connection's poll interval and
// asks no one, so an answer held up for a moment under load would be lost after the scheduler
// had acted on the request. Read here, every wait is the connection's, with its deadline.
ipp_t *CupsScheduler::answer(http_t *http, Body body)
{
    const CupsLibrary &lib = *m_cups;
    if (body == Body::Chunked && lib.httpWrite2(http, "", 0) < 0)
        throw TransportFailure{};
    http_status_t status = HTTP_STATUS_CONTINUE;
    while (status == HTTP_STATUS_CONTINUE)
        status = lib.httpUpdate(http);
    if (status != HTTP_STATUS_OK) {
        // What is left of a refusal is read away; a broken connection is dropped anyway.
        if (status != HTTP_STATUS_ERROR)
            lib.httpFlush(http);
        if (status == HTTP_STATUS_UNAUTHORIZED && m_connection->cut() == SchedulerConnection::Cut::None)
            throw Unauthorized{};
        notTaken(status);
    }
    QByteArray bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = lib.httpRead2(http, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    // Whole only once the connection is ready for the next request.
    if (got < 0 || lib.httpGetState(http) != HTTP_STATE_WAITING
        || m_connection->cut() != SchedulerConnection::Cut::None)
        throw TransportFailure{};
    Ipp parsed(lib.ippNew(), IppDelete{lib});
    QByteArrayView unread(bytes);
    const ipp_iocb_t read = [](void *source, ipp_uchar_t *to, size_t length) -> ssize_t {
        auto &rest = *static_cast<QByteArrayView *>(source);
        const auto count = std::min(qsizetype(length), rest.size());
        std::memcpy(to, rest.data(), size_t(count));
        rest = rest.sliced(count);
        return count;
    };
    if (lib.ippReadIO(&unread, read, 1, nullptr, parsed.get()) != IPP_STATE_DATA)
        throw PrintError("The print spooler gave an answer that cannot be read");
    return parsed.release();
}

template <typename Send>
ipp_t *CupsScheduler::withLogin(http_t *http, const char *resource, Send send)
{
    // A refusal for want of a login means the scheduler did nothing: sending the request
    // again is safe even for a job or a sheet. libcups answers one it reads itself.
    for (int resend = 0;; ++resend) {
        try {
            return send();
        } catch (const Unauthorized &) {
            if (resend == kLoginResends)
                notTaken(HTTP_STATUS_UNAUTHORIZED);
            m_login->authenticate(http, resource);
        }
    }
}

ipp_t *CupsScheduler::exchange(http_t *http, ipp_t *ask, const char *resource)
{
    const CupsLibrary &lib = *m_cups;
    const Ipp request(ask, IppDelete{lib});
    return withLogin(http, resource, [&] {
        const http_status_t status = lib.cupsSendRequest(http, ask, resource, lib.ippLength(ask));
        if (status != HTTP_STATUS_CONTINUE && status != HTTP_STATUS_OK)
            notTaken(status);
        return answer(http, Body::Sized);
    });
}

// The scheduler took no request: the connection failed or was cut, or it refused at the HTTP level.
void CupsScheduler::notTaken(int httpStatus) const
{
    if (httpStatus == HTTP_STATUS_ERROR || httpStatus == HTTP_STATUS_SERVICE_UNAVAILABLE
        || m_connection->cut() != SchedulerConnection::Cut::None)
        throw TransportFailure{};
    throw PrintError(std::string("The print spooler refused the request (")
                     + m_cups->httpStatus(http_status_t(httpStatus)) + ")");
}

// An answer that says no, in the scheduler's words.
void CupsScheduler::refusedIn(ipp_t *answer, const QByteArray &prefix) const
{
    const CupsLibrary &lib = *m_cups;
    ipp_attribute_t *message = lib.ippFindAttribute(answer, "status-message", IPP_TAG_TEXT);
    const char *text = message ? lib.ippGetString(message, 0, nullptr) : nullptr;
    if (!text)
        text = lib.ippErrorString(lib.ippGetStatusCode(answer));
    throw PrintError(prefix.toStdString() + " (" + text + ")");
}

template <typename Request>
auto CupsScheduler::request(Resend resend, Request request)
{
    for (int attempt = 0;; ++attempt) {
        if (m_stop.stopped())
            throw PrintError(kPrintingStopped);
        // One closed while it lay idle is left before anything is sent on it.
        if (m_connection && m_connection->closedByScheduler())
            m_connection.reset();
        if (!m_connection)
            m_connection = std::make_unique<SchedulerConnection>(cups(), m_deadline, m_stop);
        SchedulerConnection &connection = *m_connection;
        connection.beginRequest();
        const SchedulerLogin::Scope login(*m_login, *m_cups);
        try {
            auto result = request(connection.http());
            // A call may shrug off a request that was cut (cupsGetDests2 does, for the
            // default printer); the answer is then incomplete.
            if (connection.cut() != SchedulerConnection::Cut::None)
                throw TransportFailure{};
            return result;
        } catch (const PrintError &) {
            m_login->throwIfRefused();
            throw;
        } catch (const TransportFailure &) {
            m_login->throwIfRefused();
            const SchedulerConnection::Cut cut = connection.cut();
            const bool reused = connection.reused();
            m_connection.reset();
            if (cut == SchedulerConnection::Cut::Deadline)
                throw PrintError(kNotAnswering);
            if (cut == SchedulerConnection::Cut::Stopped)
                throw PrintError(kPrintingStopped);
            // Closed just as it was taken up again after lying idle: no failure of the
            // scheduler's own, and a question may be asked again.
            if (attempt == 0 && reused && resend == Resend::Allowed)
                continue;
            throw PrintError(kClosed);
        }
    }
}

void CupsScheduler::setUpNetworkPrinter(const QByteArray &destination)
{
    const auto found = m_networkPrinters.find(queueOf(destination));
    if (found == m_networkPrinters.end())
        return;
    const NetworkPrinter printer = found->second;
    const auto start = StopSignal::Clock::now();
    try {
        QByteArray uri;
        // Each request with its deadline, made afresh if it is sent again; the answer's status
        // message says why not.
        const auto ask = [this, &uri](auto makeRequest) {
            return this->request(Resend::Allowed, [this, &makeRequest, &uri](http_t *http) {
                const CupsLibrary &lib = *m_cups;
                const Ipp answer(exchange(http, makeRequest(), "/"), IppDelete{lib});
                if (lib.ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING) {
                    ipp_attribute_t *message = lib.ippFindAttribute(answer.get(), "status-message", IPP_TAG_TEXT);
                    const char *text = message ? lib.ippGetString(message, 0, nullptr) : nullptr;
                    throw PrintError(text ? text : lib.ippErrorString(lib.ippGetStatusCode(answer.get())));
                }
                if (ipp_attribute_t *a = lib.ippFindAttribute(answer.get(), "printer-uri-supported", IPP_TAG_URI))
                    uri = lib.ippGetString(a, 0, nullptr);
                return printerStateIn(lib, answer.get());
            });
        };
        int state = ask([this, &printer] { return temporaryQueueRequest(*m_cups, printer); });
        if (uri.isEmpty())
            throw PrintError("the print spooler made no queue for it");
        while (state == IPP_PSTATE_STOPPED) {
            if (StopSignal::Clock::now() - start >= kQueueSetUpTime)
                throw PrintError("it did not become ready within " + std::to_string(kQueueSetUpTime.count()) + " s");
            for (const auto until = StopSignal::Clock::now() + kQueueSetUpPoll; StopSignal::Clock::now() < until;) {
                if (m_stop.stopped() || m_stop.allGivenUpBy())
                    throw PrintError(kPrintingStopped);
                std::this_thread::sleep_for(kQueueSetUpPoll / 5);
            }
            state = ask([this, &uri] { return queueStateRequest(*m_cups, uri); });
        }
    } catch (const PrintError &error) {
        if (std::strcmp(error.what(), kPrintingStopped) == 0)
            throw;
        throw PrintError("The network printer " + printer.name.toStdString() + " cannot be set up ("
                         + error.what() + ")");
    }
    m_networkPrinters.erase(printer.name);
}

std::vector<Destination> CupsScheduler::destinations()
{
    return request(Resend::Allowed, [this](http_t *http) {
        const CupsLibrary &lib = *m_cups;
        cups_dest_t *dests = nullptr;
        const int count = lib.cupsGetDests2(http, &dests);
        std::vector<Destination> list;
        for (int i = 0; i < count; ++i) {
            const cups_dest_t &dest = dests[i];
            Destination destination;
            destination.name = dest.name;
            if (dest.instance)
                destination.name += '/' + QByteArray(dest.instance);
            destination.isDefault = dest.is_default != 0;
            if (const auto printer = networkPrinterOf(lib, dest))
                m_networkPrinters[destination.name] = *printer;
            for (int o = 0; o < dest.num_options; ++o)
                destination.options.emplace_back(dest.options[o].name, dest.options[o].value);
            list.push_back(std::move(destination));
        }
        lib.cupsFreeDests(count, dests);
        if (count == 0) {
            const ipp_status_t status = lib.cupsLastError();
            // An answer without printers.
            if (status != IPP_STATUS_OK && status != IPP_STATUS_ERROR_NOT_FOUND)
                failed();
        }
        return list;
    });
}

PrinterDetails CupsScheduler::details(const QByteArray &destination)
{
    setUpNetworkPrinter(destination);
    const QByteArray queue = queueOf(destination);
    return request(Resend::Allowed, [this, &queue, &destination](http_t *http) {
        const CupsLibrary &lib = *m_cups;
        ipp_t *ask = lib.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                         printerUri(lib, queue).constData());
        static const char *const wanted[] = {"media-supported", "media-default",
                                             "media-col-database", "printer-resolution-supported",
                                             "printer-resolution-default"};
        lib.ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                          int(std::size(wanted)), nullptr, wanted);
        const Ipp answer(exchange(http, ask, "/"), IppDelete{lib});
        if (lib.ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), "The printer " + destination + " cannot be asked for its details");

        PrinterDetails details;
        std::vector<QByteArray> supported;
        if (ipp_attribute_t *a = lib.ippFindAttribute(answer.get(), "media-supported", IPP_TAG_ZERO)) {
            for (int i = 0; i < lib.ippGetCount(a); ++i) {
                if (const char *name = lib.ippGetString(a, i, nullptr))
                    supported.emplace_back(name);
            }
        }
        std::vector<Paper> described;
        if (ipp_attribute_t *a =
                lib.ippFindAttribute(answer.get(), "media-col-database", IPP_TAG_BEGIN_COLLECTION)) {
            for (int i = 0; i < lib.ippGetCount(a); ++i) {
                ipp_t *media = lib.ippGetCollection(a, i);
                ipp_attribute_t *size = lib.ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION);
                if (!size)
                    continue;
                ipp_t *dimensions = lib.ippGetCollection(size, 0);
                described.push_back({QByteArray(), integerIn(lib, dimensions, "x-dimension"),
                                     integerIn(lib, dimensions, "y-dimension"),
                                     integerIn(lib, media, "media-left-margin"),
                                     integerIn(lib, media, "media-top-margin"),
                                     integerIn(lib, media, "media-right-margin"),
                                     integerIn(lib, media, "media-bottom-margin")});
            }
        }
        details.papers = papersOf(supported, described);
        if (ipp_attribute_t *a = lib.ippFindAttribute(answer.get(), "media-default", IPP_TAG_ZERO)) {
            if (const char *name = lib.ippGetString(a, 0, nullptr))
                details.defaultPaper = name;
        }
        if (ipp_attribute_t *a = lib.ippFindAttribute(answer.get(), "printer-resolution-supported",
                                                      IPP_TAG_RESOLUTION)) {
            for (int i = 0; i < lib.ippGetCount(a); ++i) {
                if (const auto dots = dotsOf(lib, a, i))
                    details.resolutions.push_back(*dots);
            }
        }
        if (ipp_attribute_t *a = lib.ippFindAttribute(answer.get(), "printer-resolution-default",
                                                      IPP_TAG_RESOLUTION))
            details.defaultResolution = dotsOf(lib, a, 0);
        return details;
    });
}

int CupsScheduler::createJob(const QByteArray &destination, const JobOptions &options)
{
    setUpNetworkPrinter(destination);
    const QByteArray queue = queueOf(destination);
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    for (const auto &[name, value] : options)
        cupsOptions.push_back({const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
    return request(Resend::Never, [&](http_t *http) {
        // Made here rather than with cupsCreateJob, which asks for the printer's attributes
        // twice before every job.
        const CupsLibrary &lib = *m_cups;
        ipp_t *ask = lib.ippNewRequest(IPP_OP_CREATE_JOB);
        const QByteArray uri = printerUri(lib, queue);
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                         lib.cupsUser());
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "");
        lib.cupsEncodeOptions2(ask, int(cupsOptions.size()), cupsOptions.empty() ? nullptr : cupsOptions.data(),
                               IPP_TAG_OPERATION);
        lib.cupsEncodeOptions2(ask, int(cupsOptions.size()), cupsOptions.empty() ? nullptr : cupsOptions.data(),
                               IPP_TAG_JOB);
        const QByteArray resource = "/printers/" + queue;
        const Ipp answer(exchange(http, ask, resource.constData()), IppDelete{lib});
        ipp_attribute_t *id = lib.ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER);
        if (lib.ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING || !id)
            refusedIn(answer.get(), "The printer refused the job");
        return lib.ippGetInteger(id, 0);
    });
}

void CupsScheduler::sendDocument(const QByteArray &destination, int job, QByteArrayView pdf)
{
    const QByteArray queue = queueOf(destination);
    const QByteArray resource = "/printers/" + queue;
    request(Resend::Never, [&](http_t *http) {
        const CupsLibrary &lib = *m_cups;
        const Ipp answer(withLogin(http, resource.constData(), [&] {
                             if (lib.cupsStartDocument(http, queue.constData(), job, nullptr, CUPS_FORMAT_PDF, 1)
                                     != HTTP_STATUS_CONTINUE
                                 || lib.cupsWriteRequestData(http, pdf.data(), size_t(pdf.size()))
                                        != HTTP_STATUS_CONTINUE)
                                 failed();
                             return this->answer(http, Body::Chunked);
                         }),
                         IppDelete{lib});
        if (lib.ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), "The printer refused the sheet");
        return 0;
    });
}

void CupsScheduler::cancelJob(const QByteArray &destination, int job)
{
    const QByteArray queue = queueOf(destination);
    request(Resend::Allowed, [&](http_t *http) {
        if (m_cups->cupsCancelJob2(http, queue.constData(), job, 0) > IPP_STATUS_OK_CONFLICTING)
            failed();
        return 0;
    });
}

} // namespace print
