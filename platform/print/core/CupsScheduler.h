#pragma once

#include "print/core/NetworkPrinter.h"
#include "print/core/PrinterDetails.h"
#include "print/core/StopSignal.h"

#include <QByteArrayView>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct _http_s;
struct _ipp_s;

namespace print {

class CupsLibrary;
class IppRequest;
class LoginPrompt;
class SchedulerConnection;
class SchedulerLogin;
struct LpOptions;

// Every request the printer program makes to the CUPS scheduler, on connections of its own
// (see SchedulerConnection), each with its own deadline. Meant for the print worker's thread
// only: every call may wait for the scheduler up to its deadline. libcups is loaded at the
// first call.
//
// Failures are thrown as print::PrintFailure, a code and plain words: the scheduler cannot be
// reached, does not answer, closed the connection, answered what cannot be read, or answered
// with a refusal. A connection that failed is dropped, so the next call starts afresh; one the
// scheduler closed while it was idle (as it does after its time-out) is opened again without a
// word. No request that may have made the scheduler act (a job, a sheet) is ever sent twice:
// its failure says that the outcome is unknown, so that the run can look the job up once the
// scheduler answers again. A redirection is followed once, on the same connection, when it
// points to the same server; any other is told. A stop gives up a question under way at once,
// and lets a request that may make the scheduler act (a job, a sheet) go on until the stop's
// limit.
class CupsScheduler final
{
public:
    using Clock = StopSignal::Clock;

    // Where the program stands with a job: unknown to the scheduler, waiting for its document,
    // holding its document (pending, printing or done), or ended without printing.
    enum class JobState { Unknown, AwaitingDocument, HasDocument, Ended };

    // A destination asked about on its own, with what its printer offers.
    struct Printer
    {
        Destination destination;
        PrinterDetails details;
    };

    CupsScheduler(std::chrono::milliseconds deadline, StopSignal &stop);
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler &) = delete;
    CupsScheduler &operator=(const CupsScheduler &) = delete;

    // A run's cleanup: until clearCleanupLimit(), requests are made even after a stop, and no
    // answer is waited for past `limit`, nor once the run is abandoned.
    void setCleanupLimit(Clock::time_point limit) { m_cleanupLimit = limit; }
    void clearCleanupLimit() { m_cleanupLimit.reset(); }

    // The printers and their instances as `lp` knows them: the scheduler's queues
    // (CUPS-Get-Printers, one request, due a deadline after it was sent however it trickles or
    // is redirected), the instances and saved options of the lpoptions files, and the default
    // as `lp` chooses it (the scheduler's, which its list marks, only when neither the
    // environment nor the files name one). Empty only when the scheduler answered and has no
    // queue.
    std::vector<Destination> destinations();
    // `destination` ("queue" or "queue/instance", the queue's name in any letter case) alone,
    // with its saved options and what it offers, in one request; nothing when the scheduler has
    // no such queue and it is no network printer added before.
    std::optional<Printer> printer(const QByteArray &destination);
    // The default destination as `lp` chooses it, asked for alone. Fails in words when there
    // is none, or when the one the environment or lpoptions name is not there.
    Printer defaultPrinter();
    // What the printer of `destination` ("queue" or "queue/instance") offers.
    PrinterDetails details(const QByteArray &destination);
    // A printer found on the network with no queue: asked about or printed to, it is first
    // asked itself whether it answers, then the scheduler is asked for a temporary queue of it
    // (CUPS-Create-Local-Printer), or it fails naming it.
    void addNetworkPrinter(const NetworkPrinter &printer);
    // What the lpoptions files save for `destination`.
    JobOptions savedOptions(const QByteArray &destination);
    // A job with an empty name on the queue of `destination`; returns its id.
    int createJob(const QByteArray &destination, const JobOptions &options);
    // The job's one and last document.
    void sendDocument(const QByteArray &destination, int job, QByteArrayView pdf);
    void cancelJob(const QByteArray &destination, int job);
    // What became of a job of the program's.
    JobState jobState(const QByteArray &destination, int job);
    // The user's jobs on the queue of `destination` that are not completed, have an empty name
    // (as the program's have), and came after job `after` (0: any) and not before `since`
    // (seconds since the epoch, the scheduler's clock): the jobs a run may have created without
    // hearing of them.
    std::vector<int> unheardJobs(const QByteArray &destination, int after, long since);

    // Who is asked when the print server wants a login (see SchedulerLogin); called on the
    // print thread. nullptr (the default): nobody, and such a request fails saying so.
    void setLoginPrompt(LoginPrompt *prompt);

private:
    // What came back for a request: its answer, or (nothing done) a call for a login or a
    // redirection; defined in the source file.
    struct Reply;
    // Whether a request may be sent again after its connection failed before the answer came.
    // Asking may; creating a job or sending its document may not: the scheduler may have acted
    // on it, and a second one would leave an empty job behind or print a sheet twice. Such a
    // request that fails on the way ends in a PrintFailure whose effect is unknown.
    enum class Resend { Allowed, Never };
    // Runs `request` on the scheduler's connection, all its exchanges due one deadline from now.
    template <typename Request>
    auto request(Resend resend, Request request);
    // How a request's body ends: with its length given up front, or with an empty chunk.
    enum class Body { Sized, Chunked };
    // Sends `request` and returns the answer, to be freed by the caller.
    _ipp_s *exchange(SchedulerConnection &connection, const IppRequest &request, const char *resource);
    Reply answer(SchedulerConnection &connection, Body body);
    // What `send` gets back, sent again with a login for as long as the scheduler asks for one.
    template <typename Send>
    Reply withLogin(_http_s *http, const char *resource, Send send);
    // The printers of an answer to CUPS-Get-Printers or Get-Printer-Attributes, their names as
    // sent and their texts fit to show.
    std::vector<Destination> queuesIn(_ipp_s *answer) const;
    PrinterDetails detailsIn(_ipp_s *answer, const QByteArray &destination) const;
    // A queue with its details, asked with the request `makeRequest` makes (Get-Printer-Attributes
    // or CUPS-Get-Default), as `instance` of it if one is given; nothing when the scheduler has none.
    // `what` says what was refused, when it is.
    std::optional<Printer> printerAsked(const std::function<IppRequest()> &makeRequest, const QByteArray &instance,
                                        const QByteArray &what);
    const LpOptions &lpOptions();
    void setUpNetworkPrinter(const QByteArray &destination);
    void probe(const NetworkPrinter &printer);
    [[noreturn]] void notTaken(const SchedulerConnection &connection, int httpStatus) const;
    [[noreturn]] void refusedIn(_ipp_s *answer, const QByteArray &what) const;
    QByteArray statusMessageOf(_ipp_s *answer) const;
    QByteArray rejectionReason(const QByteArray &queue);
    const CupsLibrary &cups();
    [[noreturn]] void failed(const SchedulerConnection &connection) const;
    // The connection failed or was cut before the answer was whole: the failure its cut says.
    [[noreturn]] static void lost(const SchedulerConnection &connection);

    std::chrono::milliseconds m_deadline;
    StopSignal &m_stop;
    std::optional<Clock::time_point> m_cleanupLimit;
    std::unique_ptr<CupsLibrary> m_cups;
    std::unique_ptr<SchedulerLogin> m_login;
    std::unique_ptr<LpOptions> m_lpOptions; // read at the first request that needs them
    std::map<QByteArray, NetworkPrinter> m_networkPrinters; // added, with no queue set up yet
    std::unique_ptr<SchedulerConnection> m_connection; // after the library, so it goes first
};

} // namespace print
