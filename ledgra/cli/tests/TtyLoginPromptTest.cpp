// The command line's password question, asked on a pseudo-terminal that is the controlling
// terminal of a child process, as for a command run from a shell: the child asks once and reports
// what it was given; the test types at the terminal as the user would.
#include "ledgra/cli/TtyLoginPrompt.h"
#include "print/core/StopSignal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// How long the child is given to show its question or to end: far more than it needs.
constexpr std::chrono::seconds kPatience(10);

// A child process whose controlling terminal is a new pseudo-terminal, its process group in the
// foreground. What `body` returns is the child's report, read once it has ended.
class ChildOnATerminal final
{
public:
    explicit ChildOnATerminal(const std::function<std::string()> &body)
    {
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0)
            return;
        m_pid = forkpty(&m_master, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            close(report[0]);
            const std::string text = body();
            [[maybe_unused]] const ssize_t written = write(report[1], text.data(), text.size());
            _exit(0);
        }
        close(report[1]);
        m_report = report[0];
    }

    ~ChildOnATerminal()
    {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        for (const int fd : {m_master, m_report}) {
            if (fd >= 0)
                close(fd);
        }
    }

    ChildOnATerminal(const ChildOnATerminal &) = delete;
    ChildOnATerminal &operator=(const ChildOnATerminal &) = delete;

    bool started() const { return m_pid > 0; }

    // Reads the terminal until `text` shows on it.
    bool waitForScreen(const std::string &text)
    {
        const Clock::time_point end = Clock::now() + kPatience;
        while (m_screen.find(text) == std::string::npos && Clock::now() < end) {
            if (!readSome(end))
                break;
        }
        return m_screen.find(text) != std::string::npos;
    }

    void type(const std::string &text)
    {
        ASSERT_EQ(write(m_master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Whether the terminal echoes what is typed.
    bool echoes() const
    {
        termios settings{};
        return tcgetattr(m_master, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }

    // The child's report once it has ended; none when it is still running after kPatience.
    std::optional<std::string> report()
    {
        const Clock::time_point end = Clock::now() + kPatience;
        // The report's pipe ends when the child does.
        while (!m_reportEnded && Clock::now() < end)
            readSome(end);
        if (!m_reportEnded)
            return std::nullopt;
        waitpid(m_pid, nullptr, 0);
        m_ended = true;
        return m_reportText;
    }

    const std::string &screen() const { return m_screen; }

private:
    // Waits until the terminal or the report has something, and reads it.
    bool readSome(Clock::time_point end)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd fds[] = {{m_master, POLLIN, 0}, {m_reportEnded ? -1 : m_report, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0))) <= 0)
            return false;
        char buffer[4096];
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n > 0)
                m_screen.append(buffer, static_cast<size_t>(n));
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = read(m_report, buffer, sizeof buffer);
            if (n > 0)
                m_reportText.append(buffer, static_cast<size_t>(n));
            else
                m_reportEnded = true;
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_master = -1;
    int m_report = -1;
    bool m_reportEnded = false;
    bool m_ended = false;
    std::string m_screen;
    std::string m_reportText;
};

// Asks once, as the print run does for the server's login; reports "none" or "USER:PASSWORD".
std::string askOnce()
{
    ledgra::TtyLoginPrompt prompt;
    print::StopSignal stop;
    const print::LoginQuestion question{QStringLiteral("print.example.org"), QStringLiteral("/printers/office"),
                                        QStringLiteral("someone"), 1, false};
    const std::optional<print::Login> login = prompt.ask(question, stop);
    return login ? (login->user + u':' + login->password).toStdString() : std::string("none");
}

struct Answer
{
    const char *what;
    const char *typed;
    const char *report;
};

TEST(TtyLoginPromptTest, ALineIsThePasswordAndAnEmptyLineOrEndOfInputCancels)
{
    const Answer answers[] = {
        {"a line", "s3cret word\n", "someone:s3cret word"},
        {"the first line only", "first\nsecond\n", "someone:first"},
        // Asking again would leave the user at a question that Return never ends.
        {"an empty line", "\n", "none"},
        {"end of input (Ctrl+D)", "\x04", "none"},
    };
    for (const Answer &answer : answers) {
        SCOPED_TRACE(answer.what);
        ChildOnATerminal child(askOnce);
        if (!child.started())
            GTEST_SKIP() << "no pseudo-terminal can be made here";
        ASSERT_TRUE(child.waitForScreen("Password for someone on print.example.org? ")) << child.screen();
        EXPECT_FALSE(child.echoes()) << "what is typed would show";
        child.type(answer.typed);
        const std::optional<std::string> report = child.report();
        ASSERT_TRUE(report.has_value()) << "still asking after " << kPatience.count() << " s; the terminal shows: "
                                        << child.screen();
        EXPECT_EQ(*report, answer.report);
        EXPECT_EQ(child.screen().find("s3cret"), std::string::npos) << "the password showed: " << child.screen();
        // What the program says next starts on a line of its own.
        EXPECT_NE(child.screen().find("? \r\n"), std::string::npos) << child.screen();
        EXPECT_TRUE(child.echoes()) << "the terminal was left without echo";
    }
}

// From the background, reading the terminal would stop the whole process (SIGTTIN): nothing is
// asked there, and the run fails saying so instead.
TEST(TtyLoginPromptTest, OnlyTheForegroundCanBeAsked)
{
    ChildOnATerminal child([] {
        const bool foreground = ledgra::TtyLoginPrompt().canAsk();
        const pid_t background = fork();
        if (background == 0) {
            setpgid(0, 0); // a job of its own, not the terminal's foreground one
            _exit(ledgra::TtyLoginPrompt().canAsk() ? 1 : 0);
        }
        int status = 0;
        waitpid(background, &status, 0);
        return std::string("foreground ") + (foreground ? "asks" : "does not ask") + ", background "
               + (WIFEXITED(status) && WEXITSTATUS(status) == 1 ? "asks" : "does not ask");
    });
    if (!child.started())
        GTEST_SKIP() << "no pseudo-terminal can be made here";
    const std::optional<std::string> report = child.report();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, "foreground asks, background does not ask");
}

} // namespace
