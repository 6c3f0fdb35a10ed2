#include "print/core/CupsScheduler.h"

#include "print/core/CupsLibrary.h"
#include "print/core/Destinations.h"
#include "print/core/IppRequest.h"
#include "print/core/LoginPrompt.h"
#include "print/core/LpOptions.h"
#include "print/core/Papers.h"
#include "print/core/PrintError.h"
#include "print/core/Resolution.h"
#include "print/core/SchedulerConnection.h"
#include "print/core/SchedulerLogin.h"
#include "print/core/ShownText.h"

#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace print {
namespace {

// The scheduler's own words end with a full stop; the messages they go into add their own.
QByteArray cleaned(QByteArrayView text)
{
    QByteArray shown = shownText(text);
    while (shown.endsWith('.'))
        shown.chop(1);
    return shown;
}

std::string shown(const QByteArray &name)
{
    return shownText(name).toStdString();
}

bool serverUnavailable(int httpStatus)
{
    return httpStatus == HTTP_STATUS_SERVICE_UNAVAILABLE || httpStatus == HTTP_STATUS_SERVER_ERROR;
}

bool isRedirect(int httpStatus)
{
    return httpStatus == 301 || httpStatus == 302 || httpStatus == 303 || httpStatus == 307 || httpStatus == 308;
}

// Logins sent for one request before it is refused for good: each one the user gives goes out
// twice (libcups sends a refused one once more), and libcups' own (local certificate,
// Kerberos) come first.
constexpr int kLoginResends = kLoginAttempts * 2 + 2;
// A network printer's temporary queue is stopped until the scheduler has asked the printer
// what it can do: asked again this often, for this long at most.
constexpr std::chrono::milliseconds kQueueSetUpPoll{250};
constexpr std::chrono::seconds kQueueSetUpTime{30};
// An answer larger than this is no answer to any request of the program's (a list of a few
// hundred printers, or the papers of one, is a few hundred kilobytes).
constexpr qsizetype kLargestAnswer = 16 * 1024 * 1024;

// What the printer list shows of each queue.
// printer-type marks the scheduler's default, as CUPS-Get-Default would name it.
const char *const kListAttributes[] = {"printer-name", "printer-info", "printer-location", "printer-state",
                                       "printer-state-message", "printer-state-reasons",
                                       "printer-is-accepting-jobs", "printer-type", "printer-uuid", "device-uri"};
// What the dialog offers of the printer chosen, and its state.
const char *const kDetailAttributes[] = {"media-supported", "media-default", "media-col-database",
                                         "printer-resolution-supported", "printer-resolution-default",
                                         "printer-state", "printer-state-message", "printer-state-reasons",
                                         "printer-is-accepting-jobs"};

constexpr auto kMayHaveActed = PrintFailure::Effect::Unknown;

// The HTTP resource of a queue, its name escaped as in its URI.
QByteArray queueResource(const QByteArray &queue)
{
    return "/printers/" + QUrl::toPercentEncoding(QString::fromUtf8(queue));
}

std::vector<const char *> listAndDetailAttributes()
{
    std::vector<const char *> all(std::begin(kListAttributes), std::end(kListAttributes));
    for (const char *name : kDetailAttributes) {
        if (std::none_of(all.begin(), all.end(), [&](const char *a) { return std::strcmp(a, name) == 0; }))
            all.push_back(name);
    }
    return all;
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
    if (units == IPP_RES_PER_CM) {
        if (across > 1000000 || down > 1000000)
            return std::nullopt;
        return Dots{(across * 254 + 50) / 100, (down * 254 + 50) / 100};
    }
    return Dots{across, down};
}

// The UUID in the form both a queue's printer-uuid and a DNS-SD TXT record can be compared in.
QByteArray plainUuid(QByteArray uuid)
{
    uuid = uuid.toLower();
    if (uuid.startsWith("urn:uuid:"))
        uuid.remove(0, 9);
    return uuid;
}

// The DNS-SD service a queue prints to, from its device URI ("dnssd://Name._ipp._tcp.local/",
// "ipps://Name._ipps._tcp.local/"); empty for any other queue.
QByteArray serviceOfDeviceUri(const CupsLibrary &cups, const char *uri)
{
    char scheme[32], user[256], host[1024], resource[1024];
    int port = 0;
    if (cups.httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host,
                             sizeof host, &port, resource, sizeof resource)
        < HTTP_URI_STATUS_OK)
        return {};
    const QByteArray name = host;
    const qsizetype type = name.indexOf("._ipp");
    return type > 0 ? name.left(type) : QByteArray();
}

// One printer's attributes, as they come in an answer.
void takeAttribute(const CupsLibrary &cups, ipp_attribute_t *a, Destination &printer)
{
    const char *name = cups.ippGetName(a);
    const auto text = [&](int element = 0) { return QByteArrayView(cups.ippGetString(a, element, nullptr)); };
    const QByteArrayView attribute(name);
    PrinterState &state = printer.state;
    if (attribute == "printer-name") {
        printer.name = text().toByteArray();
    } else if (attribute == "printer-info") {
        printer.description = shownText(text());
    } else if (attribute == "printer-location") {
        printer.location = shownText(text());
    } else if (attribute == "printer-state" && cups.ippGetValueTag(a) == IPP_TAG_ENUM) {
        // IPP printer-state: 3 idle, 4 processing, 5 stopped.
        const int value = cups.ippGetInteger(a, 0);
        state.activity = value == IPP_PSTATE_PROCESSING ? PrinterState::Activity::Printing
                         : value == IPP_PSTATE_STOPPED  ? PrinterState::Activity::Paused
                                                        : PrinterState::Activity::Idle;
    } else if (attribute == "printer-is-accepting-jobs" && cups.ippGetValueTag(a) == IPP_TAG_BOOLEAN) {
        state.acceptingJobs = cups.ippGetBoolean(a, 0) != 0;
    } else if (attribute == "printer-state-message") {
        state.message = shownText(text());
    } else if (attribute == "printer-state-reasons") {
        for (int i = 0; i < cups.ippGetCount(a); ++i) {
            const QByteArray reason = shownText(text(i));
            if (!reason.isEmpty() && reason != "none")
                state.reasons.push_back(reason);
        }
    } else if (attribute == "printer-type" && cups.ippGetValueTag(a) == IPP_TAG_ENUM) {
        printer.isDefault = (cups.ippGetInteger(a, 0) & CUPS_PRINTER_DEFAULT) != 0;
    } else if (attribute == "printer-uuid") {
        printer.uuid = plainUuid(text().toByteArray());
    } else if (attribute == "device-uri" && !text().isEmpty()) {
        printer.service = serviceOfDeviceUri(cups, text().data());
    }
}

// Where a redirection sends a request, when that is the server it was sent to (or the local
// machine, for a local socket): the path there, and whether over an encrypted connection. Nothing
// for another server, or a location that cannot be read.
struct RedirectTarget
{
    QByteArray path;
    bool secure = false;
};

std::optional<RedirectTarget> targetOnPeer(const CupsLibrary &cups, const QByteArray &location, const Peer &peer)
{
    if (location.startsWith('/'))
        return RedirectTarget{location, false};
    char scheme[32], user[256], host[1024], resource[1024];
    int port = 0;
    if (cups.httpSeparateURI(HTTP_URI_CODING_MOST, location.constData(), scheme, sizeof scheme, user, sizeof user,
                             host, sizeof host, &port, resource, sizeof resource)
        < HTTP_URI_STATUS_OK)
        return std::nullopt;
    const QByteArray name = QByteArray(host).toLower();
    const bool local = peer.host.startsWith('/');
    const bool sameHost = name == peer.host.toLower() || (local && (name == "localhost" || name == "127.0.0.1" || name == "::1"));
    if (!sameHost || (!local && port != peer.port))
        return std::nullopt;
    const QByteArrayView kind(scheme);
    return RedirectTarget{resource[0] ? QByteArray(resource) : QByteArray("/"), kind == "https" || kind == "ipps"};
}

// The destination "queue/instance" as the lpoptions files spell the instance (instances are told
// apart without regard to letter case, as `lp` tells them); as asked for where none names it.
QByteArray spelledInstance(const QByteArray &queue, const QByteArray &instance, const LpOptions &options)
{
    for (const QByteArray &known : instancesOf(options, queue)) {
        if (known.sliced(queue.size() + 1).compare(instance, Qt::CaseInsensitive) == 0)
            return known;
    }
    return queue + '/' + instance;
}

} // namespace

struct CupsScheduler::Reply
{
    enum class Kind { Answer, LoginWanted, Redirect };
    Kind kind;
    Ipp answer;
    // Of a redirection: the HTTP status and where to.
    int status = 0;
    QByteArray location{};
};

CupsScheduler::CupsScheduler(std::chrono::milliseconds deadline, StopSignal &stop)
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

const LpOptions &CupsScheduler::lpOptions()
{
    if (!m_lpOptions)
        m_lpOptions = std::make_unique<LpOptions>(LpOptions::read());
    return *m_lpOptions;
}

// A failed call of libcups': the scheduler did not get to answer (the connection failed or was
// cut), or it answered with a refusal.
void CupsScheduler::failed(const SchedulerConnection &connection) const
{
    const ipp_status_t status = m_cups->cupsLastError();
    // Only a client error is an answer; libcups reports a connection that failed as one that the
    // service is unavailable or had an internal error, or leaves the status as it was.
    if (connection.lastCut() != SchedulerConnection::Cut::None || status < IPP_STATUS_ERROR_BAD_REQUEST
        || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
        lost(connection);
    const QByteArray message = cleaned(m_cups->cupsLastErrorString());
    throw PrintFailure(PrintError::Refused, message.isEmpty()
                                                ? "The print spooler refused the request"
                                                : "The print spooler refused the request: " + message.toStdString());
}

void CupsScheduler::lost(const SchedulerConnection &connection)
{
    switch (connection.lastCut()) {
    case SchedulerConnection::Cut::Deadline:
        throw PrintFailure(PrintError::NotAnswering, kNotAnswering);
    case SchedulerConnection::Cut::Stopped:
        throw PrintFailure(PrintError::Stopped, kPrintingStopped);
    case SchedulerConnection::Cut::None:
        break;
    }
    throw PrintFailure(PrintError::ConnectionClosed, kConnectionClosed);
}

// The answer to a request libcups has sent, read here rather than by libcups: once the start
// of an answer has come, libcups gives the rest of it only the connection's poll interval and
// asks no one, so an answer held up for a moment under load would be lost after the scheduler
// had acted on the request. Read here, every wait is the connection's, with its deadline.
CupsScheduler::Reply CupsScheduler::answer(SchedulerConnection &connection, Body body)
{
    const CupsLibrary &lib = *m_cups;
    http_t *http = connection.http();
    if (body == Body::Chunked && lib.httpWrite2(http, "", 0) < 0)
        lost(connection);
    http_status_t status = HTTP_STATUS_CONTINUE;
    while (status == HTTP_STATUS_CONTINUE) {
        // The connection's own wait, which a stop cuts short at once; a scheduler that trickles
        // its answer never lets libcups' wait run out.
        if (connection.awaitAnswer() != SchedulerConnection::Cut::None)
            lost(connection);
        status = lib.httpUpdate(http);
    }
    if (status == HTTP_STATUS_ERROR && connection.cut() == SchedulerConnection::Cut::None
        && lib.httpError(http) == EINVAL)
        throw PrintFailure(PrintError::Unreadable, kUnreadableAnswer); // no HTTP answer at all
    if (status != HTTP_STATUS_OK) {
        QByteArray location = lib.httpGetField(http, HTTP_FIELD_LOCATION);
        // What is left of a refusal is read away; a broken connection is dropped anyway.
        if (status != HTTP_STATUS_ERROR)
            lib.httpFlush(http);
        if (status == HTTP_STATUS_UNAUTHORIZED && connection.cut() == SchedulerConnection::Cut::None)
            return {Reply::Kind::LoginWanted, Ipp(nullptr, IppDelete{lib})};
        if (isRedirect(status) && connection.cut() == SchedulerConnection::Cut::None)
            return {Reply::Kind::Redirect, Ipp(nullptr, IppDelete{lib}), status, std::move(location)};
        notTaken(connection, status);
    }
    QByteArray bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = lib.httpRead2(http, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, got);
        if (connection.cut() != SchedulerConnection::Cut::None)
            lost(connection);
        if (bytes.size() > kLargestAnswer)
            throw PrintFailure(PrintError::Unreadable, kUnreadableAnswer);
    }
    // Whole only once the connection is ready for the next request.
    if (got < 0 || lib.httpGetState(http) != HTTP_STATE_WAITING
        || connection.lastCut() != SchedulerConnection::Cut::None)
        lost(connection);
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
        throw PrintFailure(PrintError::Unreadable, kUnreadableAnswer);
    return {Reply::Kind::Answer, std::move(parsed)};
}

template <typename Send>
CupsScheduler::Reply CupsScheduler::withLogin(http_t *http, const char *resource, Send send)
{
    // A refusal for want of a login means the scheduler did nothing: sending the request
    // again is safe even for a job or a sheet. libcups answers one it reads itself.
    for (int resend = 0;; ++resend) {
        Reply reply = send();
        if (reply.kind != Reply::Kind::LoginWanted)
            return reply;
        if (resend == kLoginResends)
            throw PrintFailure(PrintError::NeedsLogin,
                               "The print spooler refused to print without a login it accepts (HTTP 401 Unauthorized)");
        m_login->authenticate(http, resource);
    }
}

ipp_t *CupsScheduler::exchange(SchedulerConnection &connection, const IppRequest &request, const char *resource)
{
    const CupsLibrary &lib = *m_cups;
    ipp_t *ask = request.get();
    QByteArray path = resource;
    const QByteArray server = connection.peer().name();
    for (bool followed = false;; followed = true) {
        Reply reply = withLogin(connection.http(), path.constData(), [&]() -> Reply {
            const http_status_t status = lib.cupsSendRequest(connection.http(), ask, path.constData(), lib.ippLength(ask));
            if (isRedirect(status))
                return {Reply::Kind::Redirect, Ipp(nullptr, IppDelete{lib}), status,
                        lib.httpGetField(connection.http(), HTTP_FIELD_LOCATION)};
            if (status != HTTP_STATUS_CONTINUE && status != HTTP_STATUS_OK)
                notTaken(connection, status);
            return answer(connection, Body::Sized);
        });
        if (reply.kind == Reply::Kind::Answer)
            return reply.answer.release();
        // Redirected, and nothing was done: the request may go where it was sent, once, if that
        // is here.
        const std::string status = std::to_string(reply.status) + ' ' + lib.httpStatus(http_status_t(reply.status));
        const std::string told = "The print spooler at " + server.toStdString() + " ";
        const std::string where = "(HTTP " + status + ", to " + shown(reply.location) + ")";
        const std::optional<RedirectTarget> target = targetOnPeer(lib, reply.location, connection.peer());
        if (!target)
            throw PrintFailure(PrintError::Redirected,
                               told + "sends the request to another server " + where
                                   + "; to print there, name that server in client.conf (ServerName) or CUPS_SERVER");
        if (target->secure)
            throw PrintFailure(PrintError::NeedsEncryption, told + "wants an encrypted connection " + where
                                                                + "; set \"Encryption Required\" in client.conf");
        if (followed)
            throw PrintFailure(PrintError::Redirected, told + "sends the request on again " + where
                                                            + " after it was sent where it said; check its settings");
        path = target->path;
        // On the same connection where the scheduler keeps it open, else on a new one within
        // the request's time.
        const bool closing = QByteArrayView(lib.httpGetField(connection.http(), HTTP_FIELD_CONNECTION))
                                 .compare("close", Qt::CaseInsensitive) == 0;
        if ((closing || connection.closedByPeer()) && !connection.reconnect())
            lost(connection);
    }
}

// The scheduler took no request: the connection failed or was cut, the scheduler cannot serve
// now, or it refused the request at the HTTP level.
void CupsScheduler::notTaken(const SchedulerConnection &connection, int httpStatus) const
{
    if (httpStatus == HTTP_STATUS_ERROR || connection.lastCut() != SchedulerConnection::Cut::None)
        lost(connection);
    const std::string server = connection.peer().name().toStdString();
    const std::string status = std::to_string(httpStatus) + ' ' + m_cups->httpStatus(http_status_t(httpStatus));
    // libcups answers a 426 itself, making the connection encrypted; it reports one it could not
    // make as 503, its own error saying why.
    const ipp_status_t why = m_cups->cupsLastError();
    if (httpStatus == HTTP_STATUS_UPGRADE_REQUIRED
        || (httpStatus == HTTP_STATUS_SERVICE_UNAVAILABLE
            && (why == IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED || why == IPP_STATUS_ERROR_CUPS_PKI))) {
        const QByteArray reason = why == IPP_STATUS_ERROR_CUPS_PKI ? cleaned(m_cups->cupsLastErrorString()) : QByteArray();
        throw PrintFailure(PrintError::NeedsEncryption, "The print spooler at " + server
                         + " wants an encrypted connection (HTTP 426 Upgrade Required), which could not be made"
                         + (reason.isEmpty() ? std::string() : " (" + reason.toStdString() + ")")
                         + "; set \"Encryption Required\" in client.conf (~/.cups/client.conf)");
    }
    if (serverUnavailable(httpStatus))
        throw PrintFailure(PrintError::NotAvailable,
                           "The print spooler is not available now (HTTP " + status + "); try again later");
    if (httpStatus == HTTP_STATUS_REQUEST_TOO_LARGE)
        throw PrintFailure(PrintError::TooLarge, "The print spooler refused the sheet as too large (HTTP " + status
                                                     + "); its administrator can raise its request size limit");
    if (httpStatus == HTTP_STATUS_UNAUTHORIZED || httpStatus == HTTP_STATUS_FORBIDDEN)
        throw PrintFailure(PrintError::NeedsLogin,
                           "The print spooler refused to print without a login it accepts (HTTP " + status + ")");
    throw PrintFailure(PrintError::Refused, "The print spooler refused the request (HTTP " + status + ")");
}

QByteArray CupsScheduler::statusMessageOf(ipp_t *answer) const
{
    const CupsLibrary &lib = *m_cups;
    ipp_attribute_t *message = lib.ippFindAttribute(answer, "status-message", IPP_TAG_TEXT);
    const char *text = message ? lib.ippGetString(message, 0, nullptr) : nullptr;
    return cleaned(text ? text : lib.ippErrorString(lib.ippGetStatusCode(answer)));
}

// An answer that says no: what was refused, and why in the scheduler's words.
void CupsScheduler::refusedIn(ipp_t *answer, const QByteArray &what) const
{
    const ipp_status_t status = m_cups->ippGetStatusCode(answer);
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
        throw PrintFailure(PrintError::NotAvailable, "The print spooler is not available now ("
                                                         + statusMessageOf(answer).toStdString() + "); try again later");
    throw PrintFailure(PrintError::Refused, what.toStdString() + ": " + statusMessageOf(answer).toStdString());
}

template <typename Request>
auto CupsScheduler::request(Resend resend, Request request)
{
    // A request that may have been carried out without its answer: the run must find out.
    const auto effect = resend == Resend::Never ? kMayHaveActed : PrintFailure::Effect::None;
    // Sent again, a request keeps its first start: its whole answer is due a deadline after it.
    const Clock::time_point begun = Clock::now();
    // A question's answer is of no use once the run is stopped.
    const auto stopRule = resend == Resend::Allowed ? SchedulerConnection::Stop::AtOnce : SchedulerConnection::Stop::AtLimit;
    for (int attempt = 0;; ++attempt) {
        const Clock::time_point now = Clock::now();
        if (m_cleanupLimit ? (m_stop.abandoned() || now >= *m_cleanupLimit)
                           : (stopRule == SchedulerConnection::Stop::AtOnce ? m_stop.stopRequested() : m_stop.cutsShort(now)))
            throw m_cleanupLimit && !m_stop.abandoned() ? PrintFailure(PrintError::NotAnswering, kNotAnswering)
                                                        : PrintFailure(PrintError::Stopped, kPrintingStopped);
        // One closed while it lay idle is left before anything is sent on it.
        if (m_connection && m_connection->closedByPeer())
            m_connection.reset();
        if (!m_connection) {
            const CupsLibrary &lib = cups();
            m_connection = std::make_unique<SchedulerConnection>(lib, m_deadline, m_stop, Peer::scheduler(lib));
        }
        SchedulerConnection &connection = *m_connection;
        if (m_cleanupLimit)
            connection.beginRequest(begun, *m_cleanupLimit, SchedulerConnection::Stop::OnlyWhenAbandoned);
        else
            connection.beginRequest(begun, Clock::time_point::max(), stopRule);
        const SchedulerLogin::Scope login(*m_login, *m_cups);
        try {
            auto result = request(connection);
            // A call of libcups' may shrug off a request that was cut; its answer is then
            // incomplete.
            if (connection.lastCut() != SchedulerConnection::Cut::None)
                lost(connection);
            return result;
        } catch (const PrintFailure &failure) {
            // Only the connection (lost, or what came on it) fails with these; the request's
            // own failures go as they are.
            switch (failure.code()) {
            case PrintError::Unreadable:
                // What comes after it on the connection cannot be read either.
                m_connection.reset();
                throw PrintFailure(failure.failure(), effect);
            case PrintError::NotAnswering:
            case PrintError::Stopped:
            case PrintError::ConnectionClosed:
                m_login->throwIfRefused();
                m_connection.reset();
                // Closed just as it was taken up again after lying idle, or hung up in the
                // middle of an answer: a question may be asked once more.
                if (failure.code() == PrintError::ConnectionClosed && attempt == 0 && resend == Resend::Allowed)
                    continue;
                throw PrintFailure(failure.failure(), effect);
            default:
                m_login->throwIfRefused();
                throw;
            }
        }
    }
}

// Why a queue takes no jobs, as its administrator said when stopping it (cupsreject -r).
QByteArray CupsScheduler::rejectionReason(const QByteArray &queue)
{
    try {
        return request(Resend::Allowed, [this, &queue](SchedulerConnection &connection) {
            const CupsLibrary &lib = *m_cups;
            IppRequest ask(lib, IPP_OP_GET_PRINTER_ATTRIBUTES);
            ask.queue(queue).user().requestedAttributes({"printer-state-message"});
            const Ipp answer(exchange(connection, ask, "/"), IppDelete{lib});
            ipp_attribute_t *message = lib.ippFindAttribute(answer.get(), "printer-state-message", IPP_TAG_TEXT);
            const char *text = message ? lib.ippGetString(message, 0, nullptr) : nullptr;
            return cleaned(text ? text : "");
        });
    } catch (const PrintFailure &) {
        return {};
    }
}

std::vector<Destination> CupsScheduler::queuesIn(ipp_t *answer) const
{
    const CupsLibrary &lib = *m_cups;
    std::vector<Destination> queues;
    std::optional<Destination> printer;
    const auto endOfPrinter = [&] {
        // A queue whose name cannot be told from an instance's, or has none, cannot be asked for.
        if (printer && !printer->name.isEmpty() && !printer->name.contains('/'))
            queues.push_back(std::move(*printer));
        printer.reset();
    };
    for (ipp_attribute_t *a = lib.ippFirstAttribute(answer); a; a = lib.ippNextAttribute(answer)) {
        if (!lib.ippGetName(a) || lib.ippGetGroupTag(a) != IPP_TAG_PRINTER) {
            endOfPrinter();
            continue;
        }
        if (!printer)
            printer.emplace();
        takeAttribute(lib, a, *printer);
    }
    endOfPrinter();
    std::stable_sort(queues.begin(), queues.end(), [](const Destination &a, const Destination &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return queues;
}

PrinterDetails CupsScheduler::detailsIn(ipp_t *answer, const QByteArray &destination) const
{
    const CupsLibrary &lib = *m_cups;
    PrinterDetails details;
    std::vector<QByteArray> supported;
    if (ipp_attribute_t *a = lib.ippFindAttribute(answer, "media-supported", IPP_TAG_ZERO)) {
        for (int i = 0; i < lib.ippGetCount(a); ++i) {
            if (const char *name = lib.ippGetString(a, i, nullptr))
                supported.emplace_back(name);
        }
    }
    std::vector<Paper> described;
    if (ipp_attribute_t *a = lib.ippFindAttribute(answer, "media-col-database", IPP_TAG_BEGIN_COLLECTION)) {
        for (int i = 0; i < lib.ippGetCount(a); ++i) {
            ipp_t *media = lib.ippGetCollection(a, i);
            ipp_attribute_t *size = lib.ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION);
            if (!size)
                continue;
            ipp_t *dimensions = lib.ippGetCollection(size, 0);
            described.push_back({QByteArray(), integerIn(lib, dimensions, "x-dimension"),
                                 integerIn(lib, dimensions, "y-dimension"), integerIn(lib, media, "media-left-margin"),
                                 integerIn(lib, media, "media-top-margin"), integerIn(lib, media, "media-right-margin"),
                                 integerIn(lib, media, "media-bottom-margin"), {}});
        }
    }
    details.papers = papersOf(supported, described);
    if (!supported.empty() && details.papers.empty())
        throw PrintFailure(PrintError::NoUsablePaper,
                           "The printer " + shown(destination) + " offers no paper size that can be printed on");
    for (Paper &paper : details.papers) {
        if (const pwg_media_t *media = lib.pwgMediaForPWG(paper.name.constData()); media && media->ppd)
            paper.standardName = media->ppd;
    }
    if (ipp_attribute_t *a = lib.ippFindAttribute(answer, "media-default", IPP_TAG_ZERO)) {
        if (const char *name = lib.ippGetString(a, 0, nullptr))
            details.defaultPaper = name;
    }
    std::vector<Dots> offered;
    if (ipp_attribute_t *a = lib.ippFindAttribute(answer, "printer-resolution-supported", IPP_TAG_RESOLUTION)) {
        for (int i = 0; i < lib.ippGetCount(a); ++i) {
            if (const auto dots = dotsOf(lib, a, i)) {
                offered.push_back(*dots);
                if (isUsableResolution(*dots))
                    details.resolutions.push_back(*dots);
            }
        }
    }
    if (!offered.empty() && details.resolutions.empty()) {
        QByteArray names;
        for (const Dots &dots : offered)
            names += (names.isEmpty() ? "" : ", ") + resolutionName(dots);
        throw PrintFailure(PrintError::NoUsableResolution, "The printer " + shown(destination)
                                                               + " offers no resolution that can be printed at ("
                                                               + shown(names) + ")");
    }
    if (ipp_attribute_t *a = lib.ippFindAttribute(answer, "printer-resolution-default", IPP_TAG_RESOLUTION)) {
        if (const auto dots = dotsOf(lib, a, 0); dots && isUsableResolution(*dots))
            details.defaultResolution = dots;
    }
    if (lib.ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM)) {
        // The state attributes stand in the printer's group, with or without its name.
        Destination state;
        for (ipp_attribute_t *a = lib.ippFirstAttribute(answer); a; a = lib.ippNextAttribute(answer)) {
            if (lib.ippGetName(a) && lib.ippGetGroupTag(a) == IPP_TAG_PRINTER)
                takeAttribute(lib, a, state);
        }
        details.state = state.state;
    }
    return details;
}

std::optional<CupsScheduler::Printer> CupsScheduler::printerAsked(const std::function<IppRequest()> &makeRequest,
                                                                  const QByteArray &instance, const QByteArray &what)
{
    // An answer that names no printer: the connection is fine, the answer is not.
    bool unnamed = false;
    std::optional<Printer> asked = request(Resend::Allowed, [&](SchedulerConnection &connection) -> std::optional<Printer> {
        const CupsLibrary &lib = *m_cups;
        const Ipp answer(exchange(connection, makeRequest(), "/"), IppDelete{lib});
        const ipp_status_t status = lib.ippGetStatusCode(answer.get());
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            return std::nullopt;
        if (status > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), what);
        std::vector<Destination> queues = queuesIn(answer.get());
        if (queues.empty()) {
            unnamed = true;
            return std::nullopt;
        }
        Printer printer{std::move(queues.front()), {}};
        if (!instance.isEmpty())
            printer.destination.name = spelledInstance(printer.destination.name, instance, lpOptions());
        printer.destination.options = savedOptionsOf(lpOptions(), printer.destination.name);
        printer.details = detailsIn(answer.get(), printer.destination.name);
        return printer;
    });
    if (unnamed)
        throw PrintFailure(PrintError::Unreadable, kUnreadableAnswer);
    return asked;
}

std::vector<Destination> CupsScheduler::destinations()
{
    const LpOptions &options = lpOptions();
    const std::optional<LocalDefault> local = localDefault(qgetenv("LPDEST"), qgetenv("PRINTER"), options);
    return request(Resend::Allowed, [&](SchedulerConnection &connection) {
        const CupsLibrary &lib = *m_cups;
        IppRequest ask(lib, IPP_OP_CUPS_GET_PRINTERS);
        ask.user().requestedAttributes(kListAttributes);
        const Ipp answer(exchange(connection, ask, "/"), IppDelete{lib});
        const ipp_status_t status = lib.ippGetStatusCode(answer.get());
        // A scheduler with no printer says that none was found.
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            return std::vector<Destination>{};
        if (status > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), "The print spooler cannot list the printers");
        const std::vector<Destination> queues = queuesIn(answer.get());
        // The scheduler's default is marked in the list itself: no second request is needed.
        QByteArray defaultDestination = local ? local->destination : QByteArray();
        if (!local) {
            const auto marked = std::find_if(queues.begin(), queues.end(), [](const Destination &q) { return q.isDefault; });
            if (marked != queues.end())
                defaultDestination = marked->name;
        }
        return destinationsOf(queues, options, defaultDestination);
    });
}

std::optional<CupsScheduler::Printer> CupsScheduler::printer(const QByteArray &destination)
{
    const QByteArray queue = queueOf(destination);
    setUpNetworkPrinter(queue);
    const CupsLibrary &lib = cups();
    return printerAsked(
        [&] {
            IppRequest ask(lib, IPP_OP_GET_PRINTER_ATTRIBUTES);
            ask.queue(queue).user().requestedAttributes(listAndDetailAttributes());
            return ask;
        },
        destination.mid(queue.size() + 1), "The printer " + shownText(destination) + " cannot be asked for its details");
}

CupsScheduler::Printer CupsScheduler::defaultPrinter()
{
    const std::optional<LocalDefault> local = localDefault(qgetenv("LPDEST"), qgetenv("PRINTER"), lpOptions());
    std::optional<Printer> printer;
    if (local) {
        printer = this->printer(local->destination);
        if (!printer)
            throw PrintFailure(PrintError::NoSuchPrinter, "There is no printer " + shown(local->destination)
                                                              + " (the default " + sourceName(local->source).toStdString()
                                                              + " names); lpstat -e lists the printers there are");
    } else {
        const CupsLibrary &lib = cups();
        printer = printerAsked(
            [&] {
                IppRequest ask(lib, IPP_OP_CUPS_GET_DEFAULT);
                ask.user().requestedAttributes(listAndDetailAttributes());
                return ask;
            },
            {}, "The print spooler cannot tell its default printer");
        if (!printer)
            throw PrintFailure(PrintError::NoDefaultPrinter,
                               "There is no default printer; lpstat -e lists the printers there are, lpoptions -d sets one");
    }
    printer->destination.isDefault = true;
    return *printer;
}

void CupsScheduler::addNetworkPrinter(const NetworkPrinter &printer)
{
    m_networkPrinters[printer.name] = printer;
}

JobOptions CupsScheduler::savedOptions(const QByteArray &destination)
{
    return savedOptionsOf(lpOptions(), destination);
}

// Asks the printer itself, before the scheduler is asked for a temporary queue of it: a
// scheduler that cannot reach a printer it sets up a queue for may fail as a whole.
void CupsScheduler::probe(const NetworkPrinter &printer)
{
    const CupsLibrary &lib = cups();
    // Over plain IPP where it offers it: whether it answers is all that is asked.
    const bool secure = !printer.ipp;
    const Peer peer{printer.address, printer.port, int(secure ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED)};
    const std::string where = peer.name().toStdString();
    // A printer that wants a login answers too; nobody is asked for it.
    SchedulerLogin::askNobody(lib);
    try {
        SchedulerConnection connection(lib, m_deadline, m_stop, peer);
        connection.beginRequest(Clock::now(), Clock::time_point::max(), SchedulerConnection::Stop::AtOnce);
        char uri[1024];
        lib.httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, secure ? "ipps" : "ipp", nullptr,
                            printer.address.constData(), printer.port, printer.resource.constData());
        IppRequest ask(lib, IPP_OP_GET_PRINTER_ATTRIBUTES);
        ask.printerUri(uri).requestedAttributes({"printer-state"});
        try {
            const http_status_t status = lib.cupsSendRequest(connection.http(), ask.get(), printer.resource.constData(),
                                                             lib.ippLength(ask.get()));
            if (status != HTTP_STATUS_CONTINUE && status != HTTP_STATUS_OK)
                notTaken(connection, status);
            // Any reply at all, a call for a login or a redirection too, is an answer.
            const Reply reply = this->answer(connection, Body::Sized);
        } catch (const PrintFailure &failure) {
            switch (failure.code()) {
            case PrintError::Unreadable:
                throw PrintFailure(PrintError::Unreadable, "its answers at " + where + " cannot be read");
            case PrintError::Stopped:
                throw PrintFailure(PrintError::Stopped, kPrintingStopped);
            case PrintError::NotAnswering:
                throw PrintFailure(PrintError::NotAnswering, "it does not answer at " + where);
            case PrintError::ConnectionClosed:
                throw PrintFailure(PrintError::ConnectionClosed, "it hung up at " + where);
            default:
                break; // It answered, if with a refusal.
            }
        }
    } catch (const PrintFailure &failure) {
        if (failure.code() == PrintError::Stopped || m_stop.abandoned())
            throw PrintFailure(PrintError::Stopped, kPrintingStopped);
        if (failure.code() == PrintError::CannotReach)
            throw PrintFailure(PrintError::CannotReach, "it cannot be reached at " + where);
        throw;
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
        probe(printer);
        QByteArray uri;
        // Each request with its deadline, made afresh if it is sent again; the answer's status
        // message says why not.
        const auto ask = [this, &uri](auto makeRequest) {
            return this->request(Resend::Allowed, [this, &makeRequest, &uri](SchedulerConnection &connection) {
                const CupsLibrary &lib = *m_cups;
                const Ipp answer(exchange(connection, makeRequest(), "/"), IppDelete{lib});
                if (lib.ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING)
                    throw PrintFailure(PrintError::Refused, statusMessageOf(answer.get()).toStdString());
                if (ipp_attribute_t *a = lib.ippFindAttribute(answer.get(), "printer-uri-supported", IPP_TAG_URI))
                    uri = lib.ippGetString(a, 0, nullptr);
                return printerStateIn(lib, answer.get());
            });
        };
        int state = ask([this, &printer] { return temporaryQueueRequest(*m_cups, printer); });
        if (uri.isEmpty())
            throw PrintFailure(PrintError::Refused, "the print spooler made no queue for it");
        while (state == IPP_PSTATE_STOPPED) {
            if (StopSignal::Clock::now() - start >= kQueueSetUpTime)
                throw PrintFailure(PrintError::NotAvailable,
                                   "it did not become ready within " + std::to_string(kQueueSetUpTime.count()) + " s");
            if (m_stop.waitUntil(StopSignal::Clock::now() + kQueueSetUpPoll, StopSignal::Wake::OnStop))
                throw PrintFailure(PrintError::Stopped, kPrintingStopped);
            state = ask([this, &uri] { return queueStateRequest(*m_cups, uri); });
        }
    } catch (const PrintFailure &failure) {
        if (failure.code() == PrintError::Stopped || failure.code() == PrintError::LoginStopped)
            throw;
        throw PrintFailure(PrintError::NetworkPrinterUnusable,
                           "The network printer " + shown(printer.name) + " cannot be set up (" + failure.what() + ")");
    }
    m_networkPrinters.erase(printer.name);
}

PrinterDetails CupsScheduler::details(const QByteArray &destination)
{
    setUpNetworkPrinter(destination);
    const QByteArray queue = queueOf(destination);
    return request(Resend::Allowed, [this, &queue, &destination](SchedulerConnection &connection) {
        const CupsLibrary &lib = *m_cups;
        IppRequest ask(lib, IPP_OP_GET_PRINTER_ATTRIBUTES);
        ask.queue(queue).user().requestedAttributes(kDetailAttributes);
        const Ipp answer(exchange(connection, ask, "/"), IppDelete{lib});
        if (lib.ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), "The printer " + shownText(destination) + " cannot be asked for its details");
        return detailsIn(answer.get(), destination);
    });
}

int CupsScheduler::createJob(const QByteArray &destination, const JobOptions &options)
{
    setUpNetworkPrinter(destination);
    const QByteArray queue = queueOf(destination);
    bool notAccepting = false;
    const int job = request(Resend::Never, [&](SchedulerConnection &connection) {
        // Made here rather than with cupsCreateJob, which asks for the printer's attributes
        // twice before every job.
        const CupsLibrary &lib = *m_cups;
        IppRequest ask(lib, IPP_OP_CREATE_JOB);
        ask.queue(queue).user().name("job-name", "").jobOptions(options);
        const Ipp answer(exchange(connection, ask, queueResource(queue).constData()), IppDelete{lib});
        const ipp_status_t status = lib.ippGetStatusCode(answer.get());
        if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) {
            notAccepting = true;
            return 0;
        }
        if (status > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), "The printer " + shownText(destination) + " refused the job");
        ipp_attribute_t *id = lib.ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER);
        if (!id || lib.ippGetInteger(id, 0) <= 0) {
            // The scheduler says it took the job but does not say which: it may be there.
            throw PrintFailure(PrintError::NoJobNumber,
                               "The print spooler took the job for " + shown(destination) + " but gave it no job number",
                               kMayHaveActed);
        }
        return lib.ippGetInteger(id, 0);
    });
    if (notAccepting) {
        const QByteArray reason = rejectionReason(queue);
        throw PrintFailure(PrintError::NotAccepting, "The printer " + shown(destination) + " does not accept jobs"
                         + (reason.isEmpty() ? std::string() : ": " + reason.toStdString()));
    }
    return job;
}

void CupsScheduler::sendDocument(const QByteArray &destination, int job, QByteArrayView pdf)
{
    const QByteArray queue = queueOf(destination);
    const QByteArray resource = queueResource(queue);
    request(Resend::Never, [&](SchedulerConnection &connection) {
        const CupsLibrary &lib = *m_cups;
        http_t *http = connection.http();
        const Reply reply = withLogin(http, resource.constData(), [&] {
            const http_status_t started = lib.cupsStartDocument(http, queue.constData(), job, nullptr, CUPS_FORMAT_PDF, 1);
            if (started != HTTP_STATUS_CONTINUE)
                notTaken(connection, started);
            connection.beginSending();
            const http_status_t written = lib.cupsWriteRequestData(http, pdf.data(), size_t(pdf.size()));
            if (written != HTTP_STATUS_CONTINUE)
                notTaken(connection, written);
            // The sheet is out: its answer is due a deadline from now.
            connection.beginWaiting();
            return this->answer(connection, Body::Chunked);
        });
        // A sheet sent elsewhere cannot follow: it went out with the request.
        if (reply.kind == Reply::Kind::Redirect)
            notTaken(connection, reply.status);
        if (lib.ippGetStatusCode(reply.answer.get()) > IPP_STATUS_OK_CONFLICTING)
            refusedIn(reply.answer.get(), "The printer " + shownText(destination) + " refused the sheet");
        return 0;
    });
}

void CupsScheduler::cancelJob(const QByteArray &destination, int job)
{
    const QByteArray queue = queueOf(destination);
    request(Resend::Allowed, [&](SchedulerConnection &connection) {
        if (m_cups->cupsCancelJob2(connection.http(), queue.constData(), job, 0) > IPP_STATUS_OK_CONFLICTING)
            failed(connection);
        return 0;
    });
}

CupsScheduler::JobState CupsScheduler::jobState(const QByteArray &destination, int job)
{
    const QByteArray queue = queueOf(destination);
    return request(Resend::Allowed, [&](SchedulerConnection &connection) {
        const CupsLibrary &lib = *m_cups;
        IppRequest ask(lib, IPP_OP_GET_JOB_ATTRIBUTES);
        ask.queue(queue).user().jobId(job).requestedAttributes({"job-state", "number-of-documents"});
        const Ipp answer(exchange(connection, ask, "/"), IppDelete{lib});
        const ipp_status_t status = lib.ippGetStatusCode(answer.get());
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            return JobState::Unknown;
        if (status > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), "The print spooler cannot tell what became of job " + QByteArray::number(job));
        ipp_attribute_t *state = lib.ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM);
        ipp_attribute_t *documents = lib.ippFindAttribute(answer.get(), "number-of-documents", IPP_TAG_INTEGER);
        const int jobState = state ? lib.ippGetInteger(state, 0) : 0;
        if (jobState == IPP_JSTATE_CANCELED || jobState == IPP_JSTATE_ABORTED)
            return JobState::Ended;
        if (jobState == IPP_JSTATE_COMPLETED || (documents && lib.ippGetInteger(documents, 0) > 0))
            return JobState::HasDocument;
        return JobState::AwaitingDocument;
    });
}

std::vector<int> CupsScheduler::unheardJobs(const QByteArray &destination, int after, long since)
{
    const QByteArray queue = queueOf(destination);
    return request(Resend::Allowed, [&](SchedulerConnection &connection) {
        const CupsLibrary &lib = *m_cups;
        IppRequest ask(lib, IPP_OP_GET_JOBS);
        ask.queue(queue)
            .user()
            .boolean("my-jobs", true)
            .keyword("which-jobs", "not-completed")
            .requestedAttributes({"job-id", "job-name", "time-at-creation"});
        const Ipp answer(exchange(connection, ask, "/"), IppDelete{lib});
        if (lib.ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), "The print spooler cannot list the jobs on " + shownText(destination));

        // Each job's attributes stand in a group of their own, between separators.
        std::vector<int> jobs;
        int id = 0;
        long created = 0;
        bool unnamed = true;
        const auto endOfJob = [&] {
            if (id > after && created >= since && unnamed)
                jobs.push_back(id);
            id = 0;
            created = 0;
            unnamed = true;
        };
        for (ipp_attribute_t *a = lib.ippFirstAttribute(answer.get()); a; a = lib.ippNextAttribute(answer.get())) {
            const char *name = lib.ippGetName(a);
            if (!name) {
                endOfJob();
                continue;
            }
            const QByteArrayView attribute(name);
            if (attribute == "job-id") {
                id = lib.ippGetInteger(a, 0);
            } else if (attribute == "time-at-creation") {
                created = lib.ippGetInteger(a, 0);
            } else if (attribute == "job-name") {
                const char *text = lib.ippGetString(a, 0, nullptr);
                unnamed = !text || !*text;
            }
        }
        endOfJob();
        return jobs;
    });
}

} // namespace print
