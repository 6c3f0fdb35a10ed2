/*
 * Plays a scheduler on one thread: serve() polls the listener, a wake-up descriptor and the
 * clients' sockets, and gathers what each client sends in its Connection. Once wholeRequest()
 * finds a complete HTTP request there, its body is parsed as IPP, its operation is recorded under
 * m_mutex and the bytes m_answer returns are queued in toSend. Sockets are read and written
 * without blocking, so a partial request or answer simply waits for a later round. The test's
 * thread shares only m_operations with the serving one while it runs.
 */
#include "print/tests/CraftedScheduler.h"

#include "print/tests/UnixSocket.h"

#include <cups/cups.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <optional>

namespace print::testing {
namespace {

// A request read whole from what a client sent: its header and its body (unchunked).
struct Request
{
    std::size_t length = 0; // bytes of the buffer it took
    QByteArray body;
};

std::optional<qsizetype> headerEnd(const QByteArray &buffer)
{
    // The 4 counts the blank line's own bytes, so the result is where the body starts.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    return end < 0 ? std::nullopt : std::optional(end + 4);
}

QByteArray headerField(const QByteArray &header, const QByteArray &name)
{
    for (const QByteArray &line : header.split('\n')) {
        // The request line has no colon in the usual case and is passed over. Splitting at the
        // line feed leaves a carriage return at the end of the value, which trimmed() removes.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// The body of the request at the start of `buffer` once it has all come (Content-Length, or
// chunks up to the empty one).
std::optional<Request> wholeRequest(const QByteArray &buffer)
{
    const auto end = headerEnd(buffer);
    if (!end)
        return std::nullopt;
    const QByteArray header = buffer.left(*end);
    Request request;
    if (headerField(header, "Transfer-Encoding").toLower().contains("chunked")) {
        // Sizes are hexadecimal. For a body sent as "5\r\nhello\r\n0\r\n\r\n", counted from its
        // start, the first size line ends at 3, the data and its line end at 10, the empty chunk's
        // line at 13 and the closing blank line at 15. Until all of that has come the result is
        // nullopt, and the next call starts again from the header.
        qsizetype at = *end;
        for (;;) {
            const qsizetype line = buffer.indexOf("\r\n", at);
            if (line < 0)
                return std::nullopt;
            bool ok = false;
            const qsizetype size = buffer.mid(at, line - at).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return std::nullopt;
            at = line + 2;
            if (size == 0) {
                const qsizetype trailer = buffer.indexOf("\r\n", at);
                if (trailer < 0)
                    return std::nullopt;
                request.length = std::size_t(trailer + 2);
                return request;
            }
            if (buffer.size() < at + size + 2)
                return std::nullopt;
            request.body += buffer.mid(at, size);
            at += size + 2;
        }
    }
    // Without the field the empty text converts to 0, so the request ends with its header.
    const qsizetype length = headerField(header, "Content-Length").toLongLong();
    if (buffer.size() < *end + length)
        return std::nullopt;
    request.body = buffer.mid(*end, length);
    request.length = std::size_t(*end + length);
    return request;
}

// Whether the header of the request at the start of `buffer` has come, and asks to be told to go on.
bool waitsForContinue(const QByteArray &buffer)
{
    const auto end = headerEnd(buffer);
    return end && headerField(buffer.left(*end), "Expect").compare("100-continue", Qt::CaseInsensitive) == 0;
}

ssize_t readFrom(void *source, ipp_uchar_t *to, size_t length)
{
    // Takes what it hands out off the front of the array, so the next call goes on from there; an
    // exhausted array gives 0.
    auto &rest = *static_cast<QByteArray *>(source);
    const auto count = std::min(qsizetype(length), rest.size());
    std::memcpy(to, rest.constData(), size_t(count));
    rest.remove(0, count);
    return count;
}

ssize_t writeTo(void *target, ipp_uchar_t *from, size_t length)
{
    static_cast<QByteArray *>(target)->append(reinterpret_cast<const char *>(from), qsizetype(length));
    return ssize_t(length);
}

} // namespace

struct CraftedScheduler::Connection
{
    int socket = -1;
    QByteArray received;
    bool continued = false; // "100 Continue" was sent for the request under way
    QByteArray toSend;

    ~Connection()
    {
        if (socket >= 0)
            ::close(socket);
    }
};

CraftedScheduler::CraftedScheduler(const QByteArray &path, Answer answer)
    : m_answer(std::move(answer))
    , m_server(path, 16)
{
    // Started in the body, when the members that serve() uses have been built.
    m_server.start([this] { serve(); });
}

CraftedScheduler::~CraftedScheduler()
{
    m_server.stop();
}

std::vector<int> CraftedScheduler::operations() const
{
    const std::lock_guard lock(m_mutex);
    return m_operations;
}

QByteArray CraftedScheduler::httpAnswer(ipp_t *response)
{
    QByteArray body;
    // ippWriteIO() goes on from the message's state, so it has to be idle for the message to be
    // written from its beginning.
    ippSetState(response, IPP_STATE_IDLE);
    ippWriteIO(&body, writeTo, 1, nullptr, response);
    ippDelete(response);
    return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\n\r\n" + body;
}

void CraftedScheduler::serve()
{
    // A list builds each Connection in place and never copies it; a copy's destructor would close
    // the same socket a second time.
    std::list<Connection> connections;
    char buffer[65536];
    while (!m_server.stopping()) {
        // The first two places are fixed, so the connection at position n of the list has its
        // entry at n + 2. POLLOUT is asked for only with bytes waiting, as a writable socket would
        // otherwise end the poll at once.
        std::vector<pollfd> fds{{m_server.listener(), POLLIN, 0}, {m_server.wakeDescriptor(), POLLIN, 0}};
        for (const Connection &c : connections)
            fds.push_back({c.socket, short(POLLIN | (c.toSend.isEmpty() ? 0 : POLLOUT)), 0});
        ::poll(fds.data(), fds.size(), 100);
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(m_server.listener(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                connections.emplace_back().socket = client;
                continue; // the poll set no longer matches the connections
            }
        }
        std::size_t index = 2;
        for (auto it = connections.begin(); it != connections.end(); ++index) {
            Connection &c = *it;
            bool closed = false;
            if (fds[index].revents & (POLLIN | POLLHUP | POLLERR)) {
                // A result of 0 means the client has closed its end; EAGAIN means there was
                // nothing to read after all.
                const ssize_t got = ::recv(c.socket, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN))
                    closed = true;
                else if (got > 0)
                    c.received.append(buffer, got);
            }
            // One read can bring several requests, or the end of one and the start of the next, so
            // this goes on until no whole request is left.
            while (!closed) {
                if (!c.continued && waitsForContinue(c.received)) {
                    c.toSend += "HTTP/1.1 100 Continue\r\n\r\n";
                    c.continued = true;
                }
                const std::optional<Request> request = wholeRequest(c.received);
                if (!request)
                    break;
                c.received.remove(0, qsizetype(request->length));
                c.continued = false;
                QByteArray unread = request->body;
                ipp_t *ipp = ippNew();
                // Only the IPP message is read; document data behind it stays in `unread` and is
                // dropped.
                if (ippReadIO(&unread, readFrom, 1, nullptr, ipp) == IPP_STATE_DATA) {
                    {
                        // Released before m_answer runs, so an answer may itself call
                        // operations(). The message is freed after the answer, which must not keep
                        // the pointer.
                        const std::lock_guard lock(m_mutex);
                        m_operations.push_back(ippGetOperation(ipp));
                    }
                    c.toSend += m_answer(ipp);
                } else {
                    c.toSend += "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
                }
                ippDelete(ipp);
            }
            if (!closed && !c.toSend.isEmpty()) {
                const ssize_t sent = ::send(c.socket, c.toSend.constData(), std::size_t(c.toSend.size()),
                                            MSG_NOSIGNAL | MSG_DONTWAIT);
                // After a partial send the rest stays in toSend, and the next round polls for room
                // to write it.
                if (sent < 0 && errno != EAGAIN)
                    closed = true;
                else if (sent > 0)
                    c.toSend.remove(0, sent);
            }
            it = closed ? connections.erase(it) : std::next(it);
        }
    }
}

} // namespace print::testing
