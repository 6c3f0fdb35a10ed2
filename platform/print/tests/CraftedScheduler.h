#pragma once

#include "print/tests/UnixSocket.h"

#include <QByteArray>
#include <QByteArrayList>

#include <functional>
#include <mutex>
#include <vector>

struct _ipp_s;

namespace print::testing {

// A scheduler of the test's own on a Unix socket at `path`, for answers no real scheduler gives
// (printers named with control characters, a printer of 1 dpi, an answer that is no IPP): it
// reads each request whole and sends back, as it stands, the HTTP answer `answer` makes of the
// request's IPP message. Clients' connections stay open between requests. It says "100
// Continue" to a request that waits for it, as a scheduler does.
class CraftedScheduler final
{
public:
    using Answer = std::function<QByteArray(_ipp_s *request)>;

    CraftedScheduler(const QByteArray &path, Answer answer);
    ~CraftedScheduler();
    CraftedScheduler(const CraftedScheduler &) = delete;
    CraftedScheduler &operator=(const CraftedScheduler &) = delete;

    bool listening() const { return m_server.listening(); }
    // The IPP operation of each request answered, in order.
    std::vector<int> operations() const;

    // An HTTP answer of 200 OK carrying `response` (which it frees).
    static QByteArray httpAnswer(_ipp_s *response);

private:
    struct Connection;
    void serve();

    Answer m_answer;
    mutable std::mutex m_mutex;
    std::vector<int> m_operations;
    UnixServer m_server; // last: its thread uses the others
};

} // namespace print::testing
