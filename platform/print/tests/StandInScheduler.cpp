#include "print/tests/StandInScheduler.h"

#include "print/tests/UnixSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace print::testing {
namespace {

using Clock = std::chrono::steady_clock;

// False for an empty path or one that would not leave a zero byte at the end of sun_path. The
// zeroed structure supplies that terminator, since the copy takes just the path's own bytes.
bool addressOf(const QByteArray &path, sockaddr_un &address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

// Where a request starts and ends in the bytes a client sends: the header up to its empty line,
// then a body of Content-Length bytes or in chunks.
class RequestFraming final
{
public:
    // Consumes `data`; returns the offsets in it at which a new request begins.
    std::vector<std::size_t> feed(const std::string &data)
    {
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < data.size(); ++i) {
            const char c = data[i];
            switch (m_state) {
            case State::Idle:
                starts.push_back(i);
                m_operations.push_back(0);
                m_bodyStart.clear();
                m_state = State::Header;
                m_line.clear();
                m_requestLine.clear();
                m_contentLength = 0;
                m_chunked = false;
                [[fallthrough]];
            case State::Header:
                if (c != '\n') {
                    m_line += c;
                    break;
                }
                if (!m_line.empty() && m_line.back() == '\r')
                    m_line.pop_back();
                if (m_requestLine.empty())
                    m_requestLine = m_line;
                if (m_line.empty()) {
                    m_state = m_chunked ? State::ChunkSize
                              : m_contentLength > 0 ? State::Body : State::Idle;
                    if (m_state == State::Idle)
                        ++m_whole;
                } else {
                    headerLine(m_line);
                }
                m_line.clear();
                break;
            case State::Body:
                takeBodyByte(c);
                if (--m_contentLength == 0) {
                    m_state = State::Idle;
                    ++m_whole;
                }
                break;
            case State::ChunkSize:
                if (c != '\n') {
                    m_line += c;
                    break;
                }
                m_contentLength = std::stol(m_line, nullptr, 16);
                m_line.clear();
                m_state = m_contentLength > 0 ? State::ChunkData : State::Trailer;
                break;
            case State::ChunkData:
                takeBodyByte(c);
                if (--m_contentLength == 0)
                    m_state = State::ChunkEnd;
                break;
            case State::ChunkEnd: // the CRLF after a chunk's data
                if (c == '\n')
                    m_state = State::ChunkSize;
                break;
            case State::Trailer:
                if (c != '\n') {
                    m_line += c;
                    break;
                }
                if (!m_line.empty() && m_line.back() == '\r')
                    m_line.pop_back();
                if (m_line.empty()) {
                    m_state = State::Idle;
                    ++m_whole;
                }
                m_line.clear();
                break;
            }
        }
        return starts;
    }

    // The first line of the request seen last ("POST /printers/q HTTP/1.1").
    const std::string &requestLine() const { return m_requestLine; }
    // The IPP operation of each request fed so far (bytes 3 and 4 of its body), 0 until known.
    const std::vector<int> &operations() const { return m_operations; }
    // Requests seen to their end.
    int whole() const { return m_whole; }

private:
    enum class State { Idle, Header, Body, ChunkSize, ChunkData, ChunkEnd, Trailer };

    // An IPP message begins with its version (2 bytes) and its operation (2 bytes).
    void takeBodyByte(char c)
    {
        if (m_bodyStart.size() >= 4)
            return;
        m_bodyStart += c;
        if (m_bodyStart.size() == 4)
            m_operations.back() = (static_cast<unsigned char>(m_bodyStart[2]) << 8) | static_cast<unsigned char>(m_bodyStart[3]);
    }

    // Picks out the two headers that decide how the body ends. Names are compared in lower case
    // because HTTP header names ignore case; the blank after the colon is skipped by the number
    // conversion.
    void headerLine(const std::string &line)
    {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            return;
        std::string name = line.substr(0, colon);
        for (char &ch : name)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const std::string value = line.substr(colon + 1);
        if (name == "content-length")
            m_contentLength = std::stol(value);
        else if (name == "transfer-encoding" && value.find("chunked") != std::string::npos)
            m_chunked = true;
    }

    State m_state = State::Idle;
    std::string m_line;
    std::string m_requestLine;
    long m_contentLength = 0;
    bool m_chunked = false;
    std::string m_bodyStart;
    std::vector<int> m_operations;
    int m_whole = 0;
};

// An HTTP answer carrying an IPP answer of `status` with the operation attributes every answer
// has, and `message` as its status message.
std::string ippAnswer(int status, const std::string &message)
{
    std::string body{2, 0, char(status >> 8), char(status & 0xff), 0, 0, 0, 1, 0x01};
    const auto attribute = [&body](char tag, const std::string &name, const std::string &value) {
        body += tag;
        body += {char(name.size() >> 8), char(name.size() & 0xff)};
        body += name;
        body += {char(value.size() >> 8), char(value.size() & 0xff)};
        body += value;
    };
    attribute(0x47, "attributes-charset", "utf-8");
    attribute(0x48, "attributes-natural-language", "en");
    if (!message.empty())
        attribute(0x41, "status-message", message);
    body += char(0x03);
    return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + std::to_string(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

// Garbles the keyword `name` where `bytes` carry it as an IPP value (its two-byte length
// before it), so that a request asking for that attribute asks for one of no such name. A value
// split between two reads is left as it is; the requests it is meant for come in one.
void withhold(std::string &bytes, const std::string &name)
{
    const std::string value = std::string{char(name.size() >> 8), char(name.size() & 0xff)} + name;
    for (auto at = bytes.find(value); at != std::string::npos; at = bytes.find(value, at + value.size()))
        bytes.replace(at + 2, name.size(), name.size(), 'x');
}

} // namespace

struct StandInScheduler::Connection
{
    int client = -1;
    int upstream = -1;
    RequestFraming framing;
    std::string toUpstream; // bytes waiting to be passed on
    Clock::time_point passAt; // not before then (a request's delay)
    bool silenced = false; // a request was kept back: so is everything after it
    std::string keptBack;
    bool slowAnswer = false; // the answer to the request seen last comes in two parts
    bool holding = false; // what comes from the scheduler is held back until sendAt
    std::string toClient;
    Clock::time_point sendAt;
    bool hangUpHalfway = false; // the answer to the request seen last is cut off halfway
    int lastRequest = 0;        // the number of the request seen last
    bool refused = false;       // answered by the stand-in: nothing more is passed on
    bool clientGone = false;    // kept only to deliver what was kept back, once revived
    bool lost = false;          // what was kept back is never passed on
    bool dropAnswer = false;    // the answer to the request seen last is thrown away
    std::string trickling;      // answer bytes still to be sent a byte at a time
    Clock::time_point nextByte;
    std::vector<int> numbers;   // the number of each of its requests among all

    ~Connection()
    {
        if (client >= 0)
            ::close(client);
        if (upstream >= 0)
            ::close(upstream);
    }
};

StandInScheduler::StandInScheduler(const QByteArray &path, const QByteArray &upstream,
                                   Behaviour behaviour)
    : m_server(path, 64)
    , m_upstream(upstream)
    , m_behaviour{{behaviour.answered}, behaviour.delay, behaviour.bodyDelay, behaviour.slowPath,
                  behaviour.trickle, behaviour.trickleFrom, behaviour.hangUpAt, behaviour.refuseAt, behaviour.refusal,
                  behaviour.deliverLate, behaviour.refuseEvery, behaviour.refusalHeaders, behaviour.loseAt,
                  behaviour.dropAnswerAt, behaviour.trickleBodyOnly, behaviour.withheld, behaviour.withholdFrom,
                  behaviour.ippAnswerAt, behaviour.ippStatus, behaviour.ippStatusMessage}
{
    m_server.start([this] { serve(); });
}

StandInScheduler::~StandInScheduler()
{
    m_server.stop();
}

void StandInScheduler::wake()
{
    m_server.wake();
}

QByteArrayList StandInScheduler::requestLines() const
{
    const std::lock_guard lock(m_linesMutex);
    return m_lines;
}

std::vector<int> StandInScheduler::operations() const
{
    const std::lock_guard lock(m_linesMutex);
    return m_operations;
}

void StandInScheduler::revive()
{
    m_revived = true;
    wake();
}

void StandInScheduler::serve()
{
    std::list<Connection> connections;
    char buffer[65536];
    while (!m_server.stopping()) {
        std::vector<pollfd> fds{{m_server.listener(), POLLIN, 0}, {m_server.wakeDescriptor(), POLLIN, 0}};
        int timeout = 100;
        const auto now = Clock::now();
        for (Connection &c : connections) {
            fds.push_back({c.client, short(c.client >= 0 ? POLLIN : 0), 0});
            if (c.silenced && m_revived && !c.lost) {
                c.toUpstream += c.keptBack;
                c.keptBack.clear();
                c.silenced = false;
            }
            if (!c.toUpstream.empty() && c.upstream < 0) {
                // Connected to the scheduler only when a request is to be passed on, so that
                // a stand-in that never answers needs no scheduler behind it.
                sockaddr_un address;
                c.upstream = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (!addressOf(m_upstream, address)
                    || ::connect(c.upstream, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                    // Nothing to pass it to: it stays unanswered.
                    ::close(c.upstream);
                    c.upstream = -1;
                    c.toUpstream.clear();
                }
            }
            const bool due = !c.toUpstream.empty() && c.passAt <= now;
            if ((!c.toUpstream.empty() && !due) || c.holding || !c.trickling.empty())
                timeout = 10;
            fds.push_back({c.upstream, short(due ? POLLIN | POLLOUT : POLLIN), 0});
        }
        ::poll(fds.data(), fds.size(), timeout);
        if (fds[1].revents & POLLIN) {
            while (::read(m_server.wakeDescriptor(), buffer, sizeof buffer) > 0) {
            }
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(m_server.listener(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                ++m_clientsConnected;
                connections.emplace_back().client = client;
                continue; // the poll set no longer matches the connections
            }
        }
        std::size_t index = 2;
        for (auto it = connections.begin(); it != connections.end(); index += 2) {
            Connection &c = *it;
            bool closed = false;
            if (c.client >= 0 && (fds[index].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t got = ::recv(c.client, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN)) {
                    if (c.silenced && !m_revived && !c.refused)
                        ++m_hangUpsWhileKeptBack;
                    if (m_behaviour.deliverLate && c.silenced && !c.lost && !m_revived) {
                        // What it kept back still goes to the scheduler once revived.
                        ::close(c.client);
                        c.client = -1;
                        --m_clientsConnected;
                        c.clientGone = true;
                    } else {
                        closed = true;
                    }
                } else if (got > 0 && c.refused) {
                    // What follows a refused request is read and dropped until the client
                    // hangs up, as HTTP servers close after an early answer: a client that is
                    // still sending gets to read the refusal rather than a broken pipe.
                } else if (got > 0) {
                    const std::string data(buffer, std::size_t(got));
                    std::size_t passed = c.silenced ? 0 : data.size();
                    const int wholeBefore = c.framing.whole();
                    const std::vector<std::size_t> starts = c.framing.feed(data);
                    m_wholeRequests += c.framing.whole() - wholeBefore;
                    for (std::size_t start : starts) {
                        const int number = ++m_requests;
                        c.lastRequest = number;
                        c.numbers.push_back(number);
                        if (c.silenced)
                            continue;
                        if (number == m_behaviour.hangUpAt)
                            c.hangUpHalfway = true;
                        c.dropAnswer = number == m_behaviour.dropAnswerAt;
                        if (number == m_behaviour.loseAt) {
                            c.silenced = true;
                            c.lost = true;
                            passed = start;
                            continue;
                        }
                        if (number == m_behaviour.refuseAt || number == m_behaviour.ippAnswerAt
                            || (m_behaviour.refuseEvery && m_behaviour.refuseAt > 0 && number > m_behaviour.refuseAt)) {
                            c.refused = true;
                            passed = start;
                            break;
                        }
                        if (number > m_behaviour.answered && !m_revived) {
                            // Everything from this request on is kept back.
                            c.silenced = true;
                            passed = start;
                        } else {
                            c.passAt = Clock::now() + m_behaviour.delay;
                        }
                    }
                    std::string passing = data.substr(0, passed);
                    if (!m_behaviour.withheld.isEmpty() && c.lastRequest >= m_behaviour.withholdFrom)
                        withhold(passing, m_behaviour.withheld.toStdString());
                    c.toUpstream += passing;
                    if (c.refused) {
                        const std::string answer = c.lastRequest == m_behaviour.ippAnswerAt
                                                       ? ippAnswer(m_behaviour.ippStatus, m_behaviour.ippStatusMessage.toStdString())
                                                       : "HTTP/1.1 " + std::to_string(m_behaviour.refusal) + " Refused\r\n"
                                                             + m_behaviour.refusalHeaders.toStdString()
                                                             + "Content-Length: 0\r\nConnection: close\r\n\r\n";
                        ::send(c.client, answer.data(), answer.size(), MSG_NOSIGNAL);
                        ::shutdown(c.client, SHUT_WR);
                    }
                    c.keptBack += c.refused ? std::string() : data.substr(passed);
                    {
                        const std::lock_guard lock(m_linesMutex);
                        while (m_lines.size() < m_requests)
                            m_lines.append(QByteArray::fromStdString(c.framing.requestLine()));
                        m_operations.resize(std::size_t(m_requests.load()));
                        const std::vector<int> &operations = c.framing.operations();
                        for (std::size_t i = 0; i < operations.size() && i < c.numbers.size(); ++i) {
                            if (operations[i] != 0)
                                m_operations[std::size_t(c.numbers[i] - 1)] = operations[i];
                        }
                    }
                    c.slowAnswer = m_behaviour.bodyDelay.count() > 0
                                   && c.framing.requestLine().find(" " + m_behaviour.slowPath.toStdString()) != std::string::npos;
                }
            }
            const short upstreamEvents = fds[index + 1].revents;
            if (!closed && (upstreamEvents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t got = ::recv(c.upstream, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got == 0 || (got < 0 && errno != EAGAIN)) {
                    ++m_closedByTheScheduler;
                    closed = true;
                } else if (got > 0 && c.clientGone) {
                    closed = true; // its answer has nobody to go to
                } else if (got > 0) {
                    std::string answer(buffer, std::size_t(got));
                    // An interim "100 Continue" still goes through: the request's body has to
                    // reach the scheduler for it to act.
                    if (c.dropAnswer && answer.rfind("HTTP/1.1 100", 0) != 0) {
                        closed = true;
                        answer.clear();
                    }
                    if (c.hangUpHalfway) {
                        answer.resize(answer.size() / 2);
                        ::send(c.client, answer.data(), answer.size(), MSG_NOSIGNAL);
                        closed = true;
                        answer.clear();
                    }
                    if (m_behaviour.trickle.count() > 0 && c.lastRequest >= m_behaviour.trickleFrom) {
                        // The header of an answer that begins here may go through at once.
                        std::size_t atOnce = 0;
                        if (m_behaviour.trickleBodyOnly && c.trickling.empty() && answer.rfind("HTTP/", 0) == 0) {
                            const auto end = answer.find("\r\n\r\n");
                            atOnce = end == std::string::npos ? answer.size() : end + 4;
                        }
                        c.trickling += answer.substr(atOnce);
                        answer.resize(atOnce);
                    }
                    // Held back from the end of a final answer's header; an interim
                    // "100 Continue" goes through as it is.
                    if (c.slowAnswer && !c.holding && answer.rfind("HTTP/", 0) == 0
                        && answer.rfind("HTTP/1.1 100", 0) != 0) {
                        const auto end = answer.find("\r\n\r\n");
                        const std::size_t header = end == std::string::npos ? answer.size() : end + 4;
                        c.toClient = answer.substr(header);
                        answer.resize(header);
                        c.holding = true;
                        c.sendAt = Clock::now() + m_behaviour.bodyDelay;
                    } else if (c.holding) {
                        c.toClient += answer;
                        answer.clear();
                    }
                    if (::send(c.client, answer.data(), answer.size(), MSG_NOSIGNAL) != ssize_t(answer.size()))
                        closed = true;
                }
            }
            if (!closed && !c.trickling.empty() && c.nextByte <= Clock::now()) {
                if (::send(c.client, c.trickling.data(), 1, MSG_NOSIGNAL) != 1)
                    closed = true;
                c.trickling.erase(0, 1);
                c.nextByte = Clock::now() + m_behaviour.trickle;
            }
            if (!closed && c.holding && c.sendAt <= Clock::now()) {
                if (::send(c.client, c.toClient.data(), c.toClient.size(), MSG_NOSIGNAL) != ssize_t(c.toClient.size()))
                    closed = true;
                c.toClient.clear();
                c.holding = false;
            }
            if (!closed && (upstreamEvents & POLLOUT) && !c.toUpstream.empty()) {
                const ssize_t sent = ::send(c.upstream, c.toUpstream.data(), c.toUpstream.size(),
                                            MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent < 0)
                    closed = true;
                else
                    c.toUpstream.erase(0, std::size_t(sent));
            }
            if (closed && c.client >= 0)
                --m_clientsConnected;
            it = closed ? connections.erase(it) : std::next(it);
        }
    }
}

} // namespace print::testing
