#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct _http_s;

namespace print {

using JobOptions = std::vector<std::pair<QByteArray, QByteArray>>;

// Hands documents to the CUPS scheduler named by the usual client settings (CUPS_SERVER,
// client.conf), over a connection of its own: the default libcups connection is shared with Qt's
// printer plugin, which may talk to the scheduler from inside the events processed while a
// document is being sent.
class CupsSpooler final
{
public:
    CupsSpooler();
    ~CupsSpooler();
    CupsSpooler(const CupsSpooler &) = delete;
    CupsSpooler &operator=(const CupsSpooler &) = delete;

    // Submits `pdf` as a job of one document, with an empty job and document name, to the queue
    // `destination` ("queue" or "queue/instance"), and returns the job id. `whileSending` runs
    // before each piece of the document goes out and once the scheduler has answered. A job the
    // scheduler does not accept throws print::PrintError with the scheduler's reason.
    int submit(const QByteArray &destination, const JobOptions &options, QByteArrayView pdf,
               const std::function<void()> &whileSending);

    // The resolution the queue prints at when the job names none, from its user defaults
    // (lpoptions "Resolution" or "printer-resolution") or else the scheduler's
    // printer-resolution-default; nothing when neither names one. `option` receives the user
    // default that was used, to be passed on with the job.
    std::optional<int> defaultResolution(const QByteArray &destination,
                                         std::optional<std::pair<QByteArray, QByteArray>> *option);

private:
    _http_s *connection();

    struct HttpClose
    {
        void operator()(_http_s *http) const;
    };
    std::unique_ptr<_http_s, HttpClose> m_http;
};

} // namespace print
