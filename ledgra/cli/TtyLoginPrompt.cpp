/*
 * Puts the question and reads the answer on a descriptor of its own for the terminal, so
 * redirected standard input or output plays no part. ask() checks that it may ask, silences the
 * echo, writes the question, then collects the line a byte at a time between looks at the stop
 * signal. The saved terminal settings come back when EchoOff goes out of scope, whichever return
 * is taken.
 */
#include "ledgra/cli/TtyLoginPrompt.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace ledgra {
namespace {

// How often the wait for a line looks whether the run was stopped meanwhile.
constexpr int kStopPollMs = 100;

// The terminal's echo off for as long as this lives; the newline the user types still shows.
class EchoOff final
{
public:
    explicit EchoOff(int terminal)
        : m_terminal(terminal)
        , m_saved(tcgetattr(terminal, &m_settings) == 0)
    {
        if (!m_saved)
            return;
        termios quiet = m_settings;
        quiet.c_lflag &= tcflag_t(~ECHO);
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH discards input typed before this point, so stray earlier keys cannot become
        // part of the password.
        tcsetattr(m_terminal, TCSAFLUSH, &quiet);
    }
    ~EchoOff()
    {
        if (m_saved)
            tcsetattr(m_terminal, TCSANOW, &m_settings);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    int m_terminal;
    // Must stay declared before m_saved, whose initialiser fills it; in the other order the {}
    // would zero what tcgetattr had read.
    termios m_settings{};
    bool m_saved;
};

void wipe(std::string &text)
{
    // Writing through volatile keeps the compiler from dropping these stores as writes to memory
    // about to be discarded.
    for (char &c : text)
        *static_cast<volatile char *>(&c) = '\0';
    text.clear();
}

} // namespace

TtyLoginPrompt::TtyLoginPrompt()
    : m_terminal(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC))
{
}

TtyLoginPrompt::~TtyLoginPrompt() = default;

bool TtyLoginPrompt::canAsk() const
{
    return m_terminal.get() >= 0 && tcgetpgrp(m_terminal.get()) == getpgrp();
}

bool TtyLoginPrompt::say(const QByteArray &text) const
{
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(m_terminal.get(), text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A write may take only part of the text, so the next one starts where it stopped.
        written += n;
    }
    return true;
}

std::optional<print::Login> TtyLoginPrompt::ask(const print::LoginQuestion &question, const print::StopSignal &stop)
{
    if (!canAsk())
        return std::nullopt;
    QByteArray text;
    if (question.lastWasWrong)
        text += "The password was not accepted.\n";
    text += "Password for " + question.user.toUtf8() + " on " + question.server.toUtf8() + "? ";
    // Echo off before the question, so that nothing typed once it shows is echoed or lost.
    const EchoOff echoOff(m_terminal.get());
    if (!say(text))
        return std::nullopt;
    std::string line;
    for (;;) {
        if (print::loginGivenUp(stop)) {
            wipe(line);
            say("\n");
            return std::nullopt;
        }
        // Waiting in poll for at most 100 ms, and not in read, lets a stop be noticed while nobody
        // types.
        pollfd ready{m_terminal.get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, kStopPollMs);
        if (polled < 0 && errno != EINTR)
            return std::nullopt;
        if (polled <= 0)
            continue;
        char c = 0;
        const ssize_t got = ::read(m_terminal.get(), &c, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0) { // end of input: nothing given
            wipe(line);
            say("\n");
            return std::nullopt;
        }
        if (c == '\n')
            break;
        line.push_back(c);
    }
    if (line.empty())
        return std::nullopt;
    print::Login login{question.user, QString::fromUtf8(line.data(), qsizetype(line.size())), false};
    wipe(line);
    return login;
}

} // namespace ledgra
