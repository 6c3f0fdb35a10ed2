/*
 * Carries out the print run's dealings with the scheduler through libcups: listing printers,
 * reading their details, and creating, filling, cancelling and finding jobs. Each of these goes
 * through request(), which keeps one connection between calls, sets its time limits, runs the
 * operation's lambda and turns failures into PrintError. Inside it, exchange() sends an IPP
 * message, withLogin() repeats it when a login is wanted, and answer() reads the reply.
 * TransportFailure and Unauthorized are signals between these layers: the first ends in request(),
 * the second in withLogin(). The library is loaded by the first request, so code that uses m_cups
 * directly must run inside one.
 */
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

// The scheduler's own words end with a full stop; the messages they go into add their own.
QByteArray cleaned(QByteArray text)
{
    text = text.trimmed();
    // A whole run of stops goes, so "Out of paper..." becomes "Out of paper". Text of nothing but
    // stops comes back empty.
    while (text.endsWith('.'))
        text.chop(1);
    return text;
}

// Statuses 503 and 500 say that the scheduler could not deal with the request, not that it turned
// it down; notTaken() reports them with another cause for that reason.
bool serverUnavailable(int httpStatus)
{
    return httpStatus == HTTP_STATUS_SERVICE_UNAVAILABLE || httpStatus == HTTP_STATUS_SERVER_ERROR;
}

// Logins sent for one request before it is refused for good: each one the user gives goes out
// twice (libcups sends a refused one once more), and libcups' own (local certificate,
// Kerberos) come first.
constexpr int kLoginResends = kLoginAttempts * 2 + 2;
// A network printer's temporary queue is stopped until the scheduler has asked the printer
// what it can do: asked again this often, for this long at most.
constexpr std::chrono::milliseconds kQueueSetUpPoll{250};
constexpr std::chrono::seconds kQueueSetUpTime{30};

// Refers to the library without owning it, so an Ipp must be gone before the CupsLibrary it was
// made with is destroyed.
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
    // A leading slash marks the path of a local socket, which cannot stand as the host of a URI.
    const char *server = cups.cupsServer();
    char uri[1024];
    cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr,
                          server[0] == '/' ? "localhost" : server, cups.ippPort(), "/printers/%s",
                          queue.constData());
    return uri;
}

// A missing attribute reads as 0, and so does one of another type, such as a range where a single
// integer is wanted. A caller cannot tell either from a real 0.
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
    // Neither direction may be zero or negative: such a resolution would be useless for sizing a
    // page, so it counts as not given.
    if (across <= 0 || down <= 0)
        return std::nullopt;
    // An inch is 2.54 cm, and adding 50 before dividing by 100 rounds to the nearest whole number:
    // 118 dots per cm is (29972 + 50) / 100 = 300 per inch, where plain division would give 299.
    if (units == IPP_RES_PER_CM)
        return Dots{(across * 254 + 50) / 100, (down * 254 + 50) / 100};
    return Dots{across, down};
}

// The printer's state as its attributes say; none when the answer does not give it.
std::optional<PrinterState> stateIn(const CupsLibrary &cups, ipp_t *answer)
{
    ipp_attribute_t *state = cups.ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM);
    if (!state)
        return std::nullopt;
    // Starts from the defaults of PrinterState. What the answer leaves out keeps them, as does the
    // activity when the value is neither processing nor stopped.
    PrinterState result;
    // IPP printer-state: 3 idle, 4 processing, 5 stopped.
    if (const int value = cups.ippGetInteger(state, 0); value == IPP_PSTATE_PROCESSING)
        result.activity = PrinterState::Activity::Printing;
    else if (value == IPP_PSTATE_STOPPED)
        result.activity = PrinterState::Activity::Paused;
    if (ipp_attribute_t *a = cups.ippFindAttribute(answer, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        result.acceptingJobs = cups.ippGetBoolean(a, 0) != 0;
    if (ipp_attribute_t *a = cups.ippFindAttribute(answer, "printer-state-message", IPP_TAG_TEXT)) {
        if (const char *text = cups.ippGetString(a, 0, nullptr))
            result.message = text;
    }
    if (ipp_attribute_t *a = cups.ippFindAttribute(answer, "printer-state-reasons", IPP_TAG_KEYWORD)) {
        // IPP sends the keyword "none" when there is no reason to give. It is dropped here, so
        // that an empty list means that nothing was reported.
        for (int i = 0; i < cups.ippGetCount(a); ++i) {
            const char *reason = cups.ippGetString(a, i, nullptr);
            if (reason && std::strcmp(reason, "none") != 0)
                result.reasons.emplace_back(reason);
        }
    }
    return result;
}

} // namespace

CupsScheduler::CupsScheduler(std::chrono::milliseconds deadline, StopSignal &stop)
    : m_deadline(deadline)
    , m_stop(stop)
    , m_login(std::make_unique<SchedulerLogin>(stop))
{
    // Time spent on a login should not use up the request's deadline, so the deadline starts again
    // once the login is answered. The connection is looked up at each call because request()
    // replaces it over time, and there may be none.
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

// Loads libcups on first use. When loading throws, m_cups stays empty, so a later request tries
// again.
const CupsLibrary &CupsScheduler::cups()
{
    if (!m_cups)
        m_cups = std::make_unique<CupsLibrary>();
    return *m_cups;
}

// A failed call of libcups': the scheduler did not get to answer (the connection failed or was
// cut), or it answered with a refusal.
void CupsScheduler::failed() const
{
    // Tells of the latest libcups call, so failed() has to follow the failing call before another
    // one changes the status. It never returns normally.
    const ipp_status_t status = m_cups->cupsLastError();
    // Only a client error is an answer; libcups reports a connection that failed as one that the
    // service is unavailable or had an internal error, or leaves the status as it was.
    if (m_connection->lastCut() != SchedulerConnection::Cut::None || status < IPP_STATUS_ERROR_BAD_REQUEST
        || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
        throw TransportFailure{};
    const QByteArray message = cleaned(m_cups->cupsLastErrorString());
    throw PrintError(message.isEmpty() ? "The print spooler refused the request"
                                       : "The print spooler refused the request: " + message.toStdString());
}

// The answer to a request libcups has sent, read here rather than by libcups: once the start
// of an answer has come, libcups gives the rest of it only the connection's poll interval and
// asks no one, so an answer held up for a moment under load would be lost after the scheduler
// had acted on the request. Read here, every wait is the connection's, with its deadline.
ipp_t *CupsScheduler::answer(http_t *http, Body body)
{
    const CupsLibrary &lib = *m_cups;
    // A chunked body is ended by a write of length zero; without it the scheduler would go on
    // waiting for more of the sheet. A body whose length was announced beforehand needs no end
    // mark.
    if (body == Body::Chunked && lib.httpWrite2(http, "", 0) < 0)
        throw TransportFailure{};
    // CONTINUE means that the final status has not come yet, so the loop goes on until there is
    // another one, be it success, refusal or error.
    http_status_t status = HTTP_STATUS_CONTINUE;
    while (status == HTTP_STATUS_CONTINUE) {
        // A scheduler that trickles its answer never lets libcups' wait run out.
        if (m_connection->cut() != SchedulerConnection::Cut::None)
            throw TransportFailure{};
        status = lib.httpUpdate(http);
    }
    if (status != HTTP_STATUS_OK) {
        // What is left of a refusal is read away; a broken connection is dropped anyway.
        if (status != HTTP_STATUS_ERROR)
            lib.httpFlush(http);
        // Unauthorized makes withLogin() send the request again. That is of use only while the
        // request may still go on; after a cut, notTaken() ends it instead.
        if (status == HTTP_STATUS_UNAUTHORIZED && m_connection->cut() == SchedulerConnection::Cut::None)
            throw Unauthorized{};
        notTaken(status);
    }
    // The answer is gathered whole before any of it is parsed, so a connection that breaks halfway
    // is seen as a transport failure and not as a malformed message.
    QByteArray bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = lib.httpRead2(http, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, got);
        // Tested after each piece, as bytes that keep coming slowly would otherwise hold the loop
        // past the deadline or a stop.
        if (m_connection->cut() != SchedulerConnection::Cut::None)
            throw TransportFailure{};
    }
    // Whole only once the connection is ready for the next request.
    if (got < 0 || lib.httpGetState(http) != HTTP_STATE_WAITING
        || m_connection->lastCut() != SchedulerConnection::Cut::None)
        throw TransportFailure{};
    // Owns the message while it is being parsed, so that the throw below does not leak it.
    Ipp parsed(lib.ippNew(), IppDelete{lib});
    QByteArrayView unread(bytes);
    // Lets ippReadIO read from memory. It captures nothing, since libcups takes a plain function
    // pointer; the unread bytes come in through `source`. With 10 bytes left and 8 asked for it
    // gives 8, then 2, then 0, and never reads beyond the end.
    const ipp_iocb_t read = [](void *source, ipp_uchar_t *to, size_t length) -> ssize_t {
        auto &rest = *static_cast<QByteArrayView *>(source);
        const auto count = std::min(qsizetype(length), rest.size());
        std::memcpy(to, rest.data(), size_t(count));
        rest = rest.sliced(count);
        return count;
    };
    // In blocking mode one call parses the whole message. Any state but IPP_STATE_DATA means that
    // it was cut short or malformed.
    if (lib.ippReadIO(&unread, read, 1, nullptr, parsed.get()) != IPP_STATE_DATA)
        throw PrintError("The print spooler gave an answer that cannot be read");
    // Ownership goes to the caller, which wraps the pointer in an Ipp again.
    return parsed.release();
}

// Runs `send`, and after each Unauthorized logs in and runs it again on the same connection.
// `send` must therefore start the request from its beginning every time.
template <typename Send>
ipp_t *CupsScheduler::withLogin(http_t *http, const char *resource, Send send)
{
    // A refusal for want of a login means the scheduler did nothing: sending the request
    // again is safe even for a job or a sheet. libcups answers one it reads itself.
    for (int resend = 0;; ++resend) {
        try {
            return send();
        } catch (const Unauthorized &) {
            // `resend` counts from 0, so `send` runs at most kLoginResends + 1 times. The last
            // refusal leaves as a PrintError, since notTaken() does not return.
            if (resend == kLoginResends)
                notTaken(HTTP_STATUS_UNAUTHORIZED);
            m_login->authenticate(http, resource);
        }
    }
}

ipp_t *CupsScheduler::exchange(http_t *http, ipp_t *ask, const char *resource)
{
    const CupsLibrary &lib = *m_cups;
    // Takes over `ask`, whether sending works or not, so callers must not delete it. It has to
    // live until withLogin() is done, because a resend uses the same message.
    const Ipp request(ask, IppDelete{lib});
    return withLogin(http, resource, [&] {
        const http_status_t status = lib.cupsSendRequest(http, ask, resource, lib.ippLength(ask));
        // A status other than these two means that no answer of the usual kind is to come, so
        // answer() must not be reached.
        if (status != HTTP_STATUS_CONTINUE && status != HTTP_STATUS_OK)
            notTaken(status);
        return answer(http, Body::Sized);
    });
}

// The scheduler took no request: the connection failed or was cut, the scheduler cannot serve
// now, or it refused the request at the HTTP level.
void CupsScheduler::notTaken(int httpStatus) const
{
    // Comes first because a status left over from a cut or broken connection says nothing about
    // what the scheduler decided. TransportFailure lets request() choose between another try and
    // an error.
    if (httpStatus == HTTP_STATUS_ERROR || m_connection->lastCut() != SchedulerConnection::Cut::None)
        throw TransportFailure{};
    const std::string status = std::to_string(httpStatus) + ' ' + m_cups->httpStatus(http_status_t(httpStatus));
    // NoAnswer as the cause sets this apart from the refusals below, which are the scheduler's
    // decision on the request itself.
    if (serverUnavailable(httpStatus))
        throw PrintError("The print spooler is not available now (HTTP " + status + "); try again later",
                         PrintError::Cause::NoAnswer);
    if (httpStatus == HTTP_STATUS_REQUEST_TOO_LARGE)
        throw PrintError("The print spooler refused the sheet as too large (HTTP " + status
                         + "); its administrator can raise its request size limit");
    if (httpStatus == HTTP_STATUS_UNAUTHORIZED || httpStatus == HTTP_STATUS_FORBIDDEN)
        throw PrintError("The print spooler refused to print without a login it accepts (HTTP " + status + ")");
    throw PrintError("The print spooler refused the request (HTTP " + status + ")");
}

QByteArray CupsScheduler::statusMessageOf(ipp_t *answer) const
{
    const CupsLibrary &lib = *m_cups;
    ipp_attribute_t *message = lib.ippFindAttribute(answer, "status-message", IPP_TAG_TEXT);
    const char *text = message ? lib.ippGetString(message, 0, nullptr) : nullptr;
    // The scheduler's own words are preferred. Without them libcups names the status code, for
    // example client-error-not-found.
    return cleaned(text ? text : lib.ippErrorString(lib.ippGetStatusCode(answer)));
}

// An answer that says no: what was refused, and why in the scheduler's words.
void CupsScheduler::refusedIn(ipp_t *answer, const QByteArray &what) const
{
    // Called once the status is known to be no success, and it always throws. The two codes tested
    // here say that the scheduler is in trouble, so they get the same cause as their HTTP
    // counterparts in notTaken().
    const ipp_status_t status = m_cups->ippGetStatusCode(answer);
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
        throw PrintError("The print spooler is not available now (" + statusMessageOf(answer).toStdString()
                             + "); try again later",
                         PrintError::Cause::NoAnswer);
    // Reads, for example, "The printer Office refused the job: client-error-not-possible".
    throw PrintError(what.toStdString() + ": " + statusMessageOf(answer).toStdString());
}

// Runs one operation on the kept connection. The lambda may run twice when resending is allowed,
// so it has to build its IPP message afresh and bear being repeated. `requests` tells the
// connection how many HTTP requests the lambda makes. Calls must not be nested: an inner one could
// replace the connection that the outer one is still using.
template <typename Request>
auto CupsScheduler::request(Resend resend, Request request, int requests)
{
    // A request that may have been carried out without its answer: the run must find out.
    const auto outcome = resend == Resend::Never ? PrintError::Outcome::Unknown
                                                 : PrintError::Outcome::NotCarriedOut;
    for (int attempt = 0;; ++attempt) {
        const Clock::time_point now = Clock::now();
        // Once a clean-up limit is set, an ordinary stop no longer holds requests back, so that
        // unfinished jobs can still be cancelled after it. Only the limit itself or an abandoned
        // run ends them then.
        if (m_cleanupLimit ? (m_stop.abandoned() || now >= *m_cleanupLimit) : m_stop.cutsShort(now))
            throw PrintError(m_cleanupLimit && !m_stop.abandoned() ? kNotAnswering : kPrintingStopped,
                             PrintError::Cause::NoAnswer);
        // One closed while it lay idle is left before anything is sent on it.
        if (m_connection && m_connection->closedByScheduler())
            m_connection.reset();
        // Also reached on the second attempt, after the failed connection was dropped. cups()
        // loads the library here, which is why m_cups can be used from this point on.
        if (!m_connection)
            m_connection = std::make_unique<SchedulerConnection>(cups(), m_deadline, m_stop);
        SchedulerConnection &connection = *m_connection;
        // The clean-up limit is one point in time shared by all clean-up requests, while
        // time_point::max() sets no such end and leaves the deadline given to the connection.
        if (m_cleanupLimit)
            connection.beginRequest(*m_cleanupLimit, SchedulerConnection::Stop::OnlyWhenAbandoned, requests);
        else
            connection.beginRequest(Clock::time_point::max(), SchedulerConnection::Stop::AtLimit, requests);
        // Lives for this attempt only: it ends on return, on a throw and before a second try. The
        // handlers below still run before the next attempt makes its own.
        const SchedulerLogin::Scope login(*m_login, *m_cups);
        try {
            auto result = request(connection.http());
            // A call may shrug off a request that was cut (cupsGetDests2 does, for the
            // default printer); the answer is then incomplete.
            if (connection.lastCut() != SchedulerConnection::Cut::None)
                throw TransportFailure{};
            return result;
        } catch (const PrintError &) {
            // A refused login is the real cause of the error that followed it, so it is reported
            // in its place.
            m_login->throwIfRefused();
            throw;
        } catch (const TransportFailure &) {
            m_login->throwIfRefused();
            // Read before the reset below, which destroys the connection that `connection` refers
            // to.
            const SchedulerConnection::Cut cut = connection.lastCut();
            m_connection.reset();
            constexpr auto noAnswer = PrintError::Cause::NoAnswer;
            if (cut == SchedulerConnection::Cut::Deadline)
                throw PrintError(kNotAnswering, noAnswer, outcome);
            if (cut == SchedulerConnection::Cut::Stopped)
                throw PrintError(kPrintingStopped, noAnswer, outcome);
            // Closed just as it was taken up again after lying idle, or hung up in the middle
            // of an answer: a question may be asked once more.
            if (attempt == 0 && resend == Resend::Allowed)
                continue;
            throw PrintError(kConnectionClosed, noAnswer, outcome);
        }
    }
}

// Why a queue takes no jobs, as its administrator said when stopping it (cupsreject -r).
QByteArray CupsScheduler::rejectionReason(const QByteArray &queue)
{
    try {
        // Asks for one attribute only. A second try is allowed, since the question changes nothing
        // at the scheduler.
        return request(Resend::Allowed, [this, &queue](http_t *http) {
            const CupsLibrary &lib = *m_cups;
            ipp_t *ask = lib.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
            lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                             printerUri(lib, queue).constData());
            lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                             "printer-state-message");
            const Ipp answer(exchange(http, ask, "/"), IppDelete{lib});
            ipp_attribute_t *message = lib.ippFindAttribute(answer.get(), "printer-state-message", IPP_TAG_TEXT);
            const char *text = message ? lib.ippGetString(message, 0, nullptr) : nullptr;
            return cleaned(text ? text : "");
        });
    } catch (const PrintError &) {
        // The reason only adds to an error that is already certain. Failing to get it must not
        // hide that error, so the caller gets an empty text and leaves the reason out.
        return {};
    }
}

// Makes a network printer's temporary queue and waits until it is no longer stopped. It must run
// before a request that needs the queue and never inside one, as it makes requests of its own.
void CupsScheduler::setUpNetworkPrinter(const QByteArray &destination)
{
    const auto found = m_networkPrinters.find(queueOf(destination));
    // Nothing to do for a printer that destinations() did not note as a network printer, or for
    // one already set up, whose entry is erased at the end.
    if (found == m_networkPrinters.end())
        return;
    const NetworkPrinter printer = found->second;
    const auto start = StopSignal::Clock::now();
    try {
        // Filled by the first answer that names the queue; later questions about its state go to
        // this URI.
        QByteArray uri;
        // Each request with its deadline, made afresh if it is sent again; the answer's status
        // message says why not.
        const auto ask = [this, &uri](auto makeRequest) {
            return this->request(Resend::Allowed, [this, &makeRequest, &uri](http_t *http) {
                const CupsLibrary &lib = *m_cups;
                const Ipp answer(exchange(http, makeRequest(), "/"), IppDelete{lib});
                // The codes up to this one are 0 to 2: success, success with attributes ignored or
                // substituted, and success with conflicting ones. Other answers below are tested
                // in the same way.
                if (lib.ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING) {
                    ipp_attribute_t *message = lib.ippFindAttribute(answer.get(), "status-message", IPP_TAG_TEXT);
                    const char *text = message ? lib.ippGetString(message, 0, nullptr) : nullptr;
                    throw PrintError(text ? text : lib.ippErrorString(lib.ippGetStatusCode(answer.get())));
                }
                // An answer without the attribute leaves the URI found earlier in place.
                if (ipp_attribute_t *a = lib.ippFindAttribute(answer.get(), "printer-uri-supported", IPP_TAG_URI))
                    uri = lib.ippGetString(a, 0, nullptr);
                return printerStateIn(lib, answer.get());
            });
        };
        // The first request both makes the queue and tells its state, so a queue that is ready at
        // once needs no further question.
        int state = ask([this, &printer] { return temporaryQueueRequest(*m_cups, printer); });
        if (uri.isEmpty())
            throw PrintError("the print spooler made no queue for it");
        while (state == IPP_PSTATE_STOPPED) {
            // Counted from before the first request, so the time that the requests take is part of
            // the limit.
            if (StopSignal::Clock::now() - start >= kQueueSetUpTime)
                throw PrintError("it did not become ready within " + std::to_string(kQueueSetUpTime.count()) + " s");
            // The pause is slept in steps of 250 / 5 = 50 ms, so that a stop is noticed within
            // about one step and not only at the end of the pause.
            for (const auto until = StopSignal::Clock::now() + kQueueSetUpPoll; StopSignal::Clock::now() < until;) {
                if (m_stop.stopRequested())
                    throw PrintError(kPrintingStopped);
                std::this_thread::sleep_for(kQueueSetUpPoll / 5);
            }
            state = ask([this, &uri] { return queueStateRequest(*m_cups, uri); });
        }
    } catch (const PrintError &error) {
        // A stop is known by its text, so kPrintingStopped has to arrive here unchanged. It is
        // thrown on as it is, while other failures get the printer's name around them.
        if (std::strcmp(error.what(), kPrintingStopped) == 0)
            throw;
        throw PrintError("The network printer " + printer.name.toStdString() + " cannot be set up ("
                         + error.what() + ")");
    }
    // Reached only on success: after a failure the entry stays, and the next use of the printer
    // tries the set-up again.
    m_networkPrinters.erase(printer.name);
}

std::vector<Destination> CupsScheduler::destinations()
{
    // cupsGetDests2 asks for the printers, then for the default one.
    constexpr int kListRequests = 2;
    return request(Resend::Allowed, [this](http_t *http) {
        const CupsLibrary &lib = *m_cups;
        cups_dest_t *dests = nullptr;
        const int count = lib.cupsGetDests2(http, &dests);
        std::vector<Destination> list;
        for (int i = 0; i < count; ++i) {
            const cups_dest_t &dest = dests[i];
            // A queue "Office" with the instance "draft" is listed as "Office/draft". Requests
            // need the queue alone, which the other methods get through queueOf().
            QByteArray name = dest.name;
            if (dest.instance)
                name += '/' + QByteArray(dest.instance);
            // Noted for setUpNetworkPrinter(). Assigning by name means that a repeated listing
            // replaces an entry and does not add a second one.
            if (const auto printer = networkPrinterOf(lib, dest))
                m_networkPrinters[name] = *printer;
            JobOptions options;
            for (int o = 0; o < dest.num_options; ++o)
                options.emplace_back(dest.options[o].name, dest.options[o].value);
            list.push_back(describedDestination(std::move(name), dest.is_default != 0, std::move(options)));
        }
        lib.cupsFreeDests(count, dests);
        // A count of 0 can be an empty list or a failure, and only libcups' last status tells
        // which.
        if (count == 0) {
            const ipp_status_t status = lib.cupsLastError();
            // An answer without printers.
            if (status != IPP_STATUS_OK && status != IPP_STATUS_ERROR_NOT_FOUND)
                failed();
        }
        return list;
    },
                   kListRequests);
}

PrinterDetails CupsScheduler::details(const QByteArray &destination)
{
    // Kept outside the request below, because it may run several requests that could replace the
    // connection.
    setUpNetworkPrinter(destination);
    const QByteArray queue = queueOf(destination);
    return request(Resend::Allowed, [this, &queue, &destination](http_t *http) {
        const CupsLibrary &lib = *m_cups;
        ipp_t *ask = lib.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                         printerUri(lib, queue).constData());
        // Each attribute named here is read further down, printer-state and its companions by
        // stateIn(). The scheduler leaves out media-col-database unless it is asked for by name.
        static const char *const wanted[] = {"media-supported", "media-default",
                                             "media-col-database", "printer-resolution-supported",
                                             "printer-resolution-default", "printer-state",
                                             "printer-state-message", "printer-state-reasons",
                                             "printer-is-accepting-jobs"};
        lib.ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                          int(std::size(wanted)), nullptr, wanted);
        const Ipp answer(exchange(http, ask, "/"), IppDelete{lib});
        if (lib.ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), "The printer " + destination + " cannot be asked for its details");

        PrinterDetails details;
        std::vector<QByteArray> supported;
        // IPP_TAG_ZERO accepts a value of any type, since paper names may come as keywords or as
        // names.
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
                // An entry without a size describes no paper that could be laid out, so it is
                // passed over.
                if (!size)
                    continue;
                ipp_t *dimensions = lib.ippGetCollection(size, 0);
                // IPP gives sizes and margins in hundredths of a millimetre, so A4 comes as 21000
                // by 29700. The numbers are passed on unconverted, with the name left empty.
                described.push_back({QByteArray(), integerIn(lib, dimensions, "x-dimension"),
                                     integerIn(lib, dimensions, "y-dimension"),
                                     integerIn(lib, media, "media-left-margin"),
                                     integerIn(lib, media, "media-top-margin"),
                                     integerIn(lib, media, "media-right-margin"),
                                     integerIn(lib, media, "media-bottom-margin"), {}});
            }
        }
        // Names and measurements arrive as two separate lists; papersOf() makes the list of papers
        // from both.
        details.papers = papersOf(supported, described);
        for (Paper &paper : details.papers) {
            // For example, iso_a4_210x297mm has the PPD name A4. A paper that libcups cannot
            // place, or that has no such name, keeps its standardName unset.
            if (const pwg_media_t *media = lib.pwgMediaForPWG(paper.name.constData()); media && media->ppd)
                paper.standardName = media->ppd;
        }
        if (ipp_attribute_t *a = lib.ippFindAttribute(answer.get(), "media-default", IPP_TAG_ZERO)) {
            if (const char *name = lib.ippGetString(a, 0, nullptr))
                details.defaultPaper = name;
        }
        if (ipp_attribute_t *a = lib.ippFindAttribute(answer.get(), "printer-resolution-supported",
                                                      IPP_TAG_RESOLUTION)) {
            for (int i = 0; i < lib.ippGetCount(a); ++i) {
                // Resolutions that dotsOf() cannot use are left out, so the list may be shorter
                // than the printer's own, or empty.
                if (const auto dots = dotsOf(lib, a, i))
                    details.resolutions.push_back(*dots);
            }
        }
        if (ipp_attribute_t *a = lib.ippFindAttribute(answer.get(), "printer-resolution-default",
                                                      IPP_TAG_RESOLUTION))
            details.defaultResolution = dotsOf(lib, a, 0);
        details.state = stateIn(lib, answer.get());
        return details;
    });
}

int CupsScheduler::createJob(const QByteArray &destination, const JobOptions &options)
{
    setUpNetworkPrinter(destination);
    const QByteArray queue = queueOf(destination);
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    // These entries only point into the strings of `options`, which must stay unchanged until the
    // request is over. The casts are there because the C struct has no const; the strings are not
    // written to.
    for (const auto &[name, value] : options)
        cupsOptions.push_back({const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
    // Set inside the request but acted on after it, since rejectionReason() makes a request of its
    // own.
    bool notAccepting = false;
    // Never sent again after a lost answer, as that could leave two jobs. The error then carries
    // an unknown outcome, and unheardJobs() can look for the job.
    const int job = request(Resend::Never, [&](http_t *http) {
        // Made here rather than with cupsCreateJob, which asks for the printer's attributes
        // twice before every job.
        const CupsLibrary &lib = *m_cups;
        ipp_t *ask = lib.ippNewRequest(IPP_OP_CREATE_JOB);
        const QByteArray uri = printerUri(lib, queue);
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                         lib.cupsUser());
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "");
        // Each pass adds only the options that belong to its group, so the same list is given
        // twice. Operation attributes go first because IPP wants that group before the job's.
        lib.cupsEncodeOptions2(ask, int(cupsOptions.size()), cupsOptions.empty() ? nullptr : cupsOptions.data(),
                               IPP_TAG_OPERATION);
        lib.cupsEncodeOptions2(ask, int(cupsOptions.size()), cupsOptions.empty() ? nullptr : cupsOptions.data(),
                               IPP_TAG_JOB);
        // The queue's own path, which sendDocument() uses too; a login is made for this resource.
        const QByteArray resource = "/printers/" + queue;
        const Ipp answer(exchange(http, ask, resource.constData()), IppDelete{lib});
        const ipp_status_t status = lib.ippGetStatusCode(answer.get());
        if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) {
            notAccepting = true;
            // A placeholder that never reaches the caller, because the flag leads to a throw
            // below.
            return 0;
        }
        if (status > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), "The printer " + destination + " refused the job");
        ipp_attribute_t *id = lib.ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER);
        if (!id || lib.ippGetInteger(id, 0) <= 0) {
            // The scheduler says it took the job but does not say which: it may be there.
            throw PrintError("The print spooler took the job for " + destination.toStdString()
                                 + " but gave it no job number",
                             PrintError::Cause::Answered, PrintError::Outcome::Unknown);
        }
        return lib.ippGetInteger(id, 0);
    });
    if (notAccepting) {
        const QByteArray reason = rejectionReason(queue);
        throw PrintError("The printer " + destination.toStdString() + " does not accept jobs"
                         + (reason.isEmpty() ? std::string() : ": " + reason.toStdString()));
    }
    return job;
}

void CupsScheduler::sendDocument(const QByteArray &destination, int job, QByteArrayView pdf)
{
    const QByteArray queue = queueOf(destination);
    const QByteArray resource = "/printers/" + queue;
    // Not repeated after a lost answer, since the scheduler may already have the sheet and would
    // print it twice.
    request(Resend::Never, [&](http_t *http) {
        const CupsLibrary &lib = *m_cups;
        // Start, data and answer all lie inside the step that is repeated after a login, because a
        // refused sheet has to go out again from its first byte.
        const Ipp answer(withLogin(http, resource.constData(), [&] {
                             // The final 1 marks this as the last document of the job, so the
                             // scheduler expects no more for it.
                             const http_status_t started =
                                 lib.cupsStartDocument(http, queue.constData(), job, nullptr, CUPS_FORMAT_PDF, 1);
                             if (started != HTTP_STATUS_CONTINUE)
                                 notTaken(started);
                             // The connection is told when the sheet starts going out and when it
                             // is through, so these two calls must stay on either side of the
                             // write.
                             m_connection->beginSending();
                             const http_status_t written =
                                 lib.cupsWriteRequestData(http, pdf.data(), size_t(pdf.size()));
                             if (written != HTTP_STATUS_CONTINUE)
                                 notTaken(written);
                             // The sheet is out: its answer is due a deadline from now.
                             m_connection->beginWaiting();
                             // cupsStartDocument sends its body in chunks, hence Chunked. answer()
                             // ends the body and reads the reply, so cupsFinishDocument is not
                             // called.
                             return this->answer(http, Body::Chunked);
                         }),
                         IppDelete{lib});
        if (lib.ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), "The printer " + destination + " refused the sheet");
        // request() stores and returns what the lambda gives, so there has to be a value; nobody
        // uses it.
        return 0;
    });
}

void CupsScheduler::cancelJob(const QByteArray &destination, int job)
{
    const QByteArray queue = queueOf(destination);
    request(Resend::Allowed, [&](http_t *http) {
        // libcups reads this answer itself and keeps only the status, so failed() is used to tell
        // a refusal from a broken connection. The final 0 cancels the job without purging it.
        if (m_cups->cupsCancelJob2(http, queue.constData(), job, 0) > IPP_STATUS_OK_CONFLICTING)
            failed();
        return 0;
    });
}

CupsScheduler::JobState CupsScheduler::jobState(const QByteArray &destination, int job)
{
    const QByteArray queue = queueOf(destination);
    return request(Resend::Allowed, [&](http_t *http) {
        const CupsLibrary &lib = *m_cups;
        ipp_t *ask = lib.ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                         printerUri(lib, queue).constData());
        lib.ippAddInteger(ask, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                         lib.cupsUser());
        static const char *const wanted[] = {"job-state", "number-of-documents"};
        lib.ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                          int(std::size(wanted)), nullptr, wanted);
        const Ipp answer(exchange(http, ask, "/"), IppDelete{lib});
        const ipp_status_t status = lib.ippGetStatusCode(answer.get());
        // That the scheduler knows no such job is a valid answer to the question, so it is
        // returned and not thrown.
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            return JobState::Unknown;
        if (status > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), "The print spooler cannot tell what became of job " + QByteArray::number(job));
        ipp_attribute_t *state = lib.ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM);
        ipp_attribute_t *documents = lib.ippFindAttribute(answer.get(), "number-of-documents", IPP_TAG_INTEGER);
        // A missing state reads as 0, which matches none of the states below and leaves the
        // decision to the number of documents.
        const int jobState = state ? lib.ippGetInteger(state, 0) : 0;
        // Tested before the documents, because a cancelled or aborted job may well have received
        // its sheet and is over all the same.
        if (jobState == IPP_JSTATE_CANCELED || jobState == IPP_JSTATE_ABORTED)
            return JobState::Ended;
        // A held job with one document gives HasDocument, the same job with none gives
        // AwaitingDocument. A completed job needs no count.
        if (jobState == IPP_JSTATE_COMPLETED || (documents && lib.ippGetInteger(documents, 0) > 0))
            return JobState::HasDocument;
        return JobState::AwaitingDocument;
    });
}

// Finds jobs that the scheduler may have created although its answer was lost: the user's own, not
// completed, without a name, numbered above `after` and created at `since` or later. With after 41
// and since 1000, an unnamed job 42 created at 1003 is returned; job 41 and a named job 43 are
// not.
std::vector<int> CupsScheduler::unheardJobs(const QByteArray &destination, int after, long since)
{
    const QByteArray queue = queueOf(destination);
    return request(Resend::Allowed, [&](http_t *http) {
        const CupsLibrary &lib = *m_cups;
        ipp_t *ask = lib.ippNewRequest(IPP_OP_GET_JOBS);
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                         printerUri(lib, queue).constData());
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                         lib.cupsUser());
        // Together with the user name above, this limits the list to that user's jobs.
        lib.ippAddBoolean(ask, IPP_TAG_OPERATION, "my-jobs", 1);
        lib.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
        static const char *const wanted[] = {"job-id", "job-name", "time-at-creation"};
        lib.ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                          int(std::size(wanted)), nullptr, wanted);
        const Ipp answer(exchange(http, ask, "/"), IppDelete{lib});
        if (lib.ippGetStatusCode(answer.get()) > IPP_STATUS_OK_CONFLICTING)
            refusedIn(answer.get(), "The print spooler cannot list the jobs on " + destination);

        // Each job's attributes stand in a group of their own, between separators.
        std::vector<int> jobs;
        int id = 0;
        long created = 0;
        bool unnamed = true;
        // Judges the job just read and clears its values, so that a job lacking an attribute does
        // not inherit it from the one before. The answer's opening group has no job-id: its id
        // stays 0, which is not above an `after` of 0 or more.
        const auto endOfJob = [&] {
            if (id > after && created >= since && unnamed)
                jobs.push_back(id);
            id = 0;
            created = 0;
            unnamed = true;
        };
        // The walk keeps its place inside the answer itself. Calling ippFindAttribute on the same
        // answer within the loop would move that place and upset the walk.
        for (ipp_attribute_t *a = lib.ippFirstAttribute(answer.get()); a; a = lib.ippNextAttribute(answer.get())) {
            const char *name = lib.ippGetName(a);
            // An attribute without a name is the separator between two groups.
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
                // A missing and an empty name count alike.
                unnamed = !text || !*text;
            }
        }
        // The last job need not have a separator after it, so it is closed here. If there was one,
        // the values are already cleared and the job is not added twice.
        endOfJob();
        return jobs;
    });
}

} // namespace print
