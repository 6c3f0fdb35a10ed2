// Ctrl+C and SIGTERM held back while a command runs: the first that came decides how the command
// ends (its exit status is 128 and that signal), whatever comes after it.
#include "ledgra/cli/InterruptSignals.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

bool readable(int descriptor)
{
    pollfd ready{descriptor, POLLIN, 0};
    return poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN);
}

struct TwoSignals
{
    const char *what;
    int first;
    int second;
};

TEST(InterruptSignalsTest, TheFirstSignalIsTheOneReceived)
{
    const TwoSignals cases[] = {
        {"Ctrl+C, then SIGTERM", SIGINT, SIGTERM},
        {"SIGTERM, then Ctrl+C", SIGTERM, SIGINT},
        {"Ctrl+C twice", SIGINT, SIGINT},
    };
    for (const TwoSignals &c : cases) {
        SCOPED_TRACE(c.what);
        ledgra::InterruptSignals signals;
        EXPECT_EQ(signals.received(), 0);
        EXPECT_EQ(signals.count(), 0);
        EXPECT_FALSE(readable(signals.descriptor()));

        // Each is taken as it comes, as the command's event loop does when the descriptor wakes it.
        ASSERT_EQ(raise(c.first), 0); // held back: the test goes on
        EXPECT_TRUE(readable(signals.descriptor()));
        EXPECT_EQ(signals.received(), c.first);
        EXPECT_EQ(signals.count(), 1);
        ASSERT_EQ(raise(c.second), 0);
        EXPECT_EQ(signals.count(), 2);
        EXPECT_EQ(signals.received(), c.first);
    }
    // Once the object is gone the signals are no longer held back.
    sigset_t blocked;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &blocked), 0);
    EXPECT_FALSE(sigismember(&blocked, SIGINT));
    EXPECT_FALSE(sigismember(&blocked, SIGTERM));
}

// Signals that came after the last look, as while the command says how it ended, are taken when
// the object goes, so that unblocking them does not end the process before it exits as it chose.
TEST(InterruptSignalsTest, SignalsNotYetTakenDoNotEndTheProcess)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            ledgra::InterruptSignals signals;
            raise(SIGINT);
            raise(SIGTERM);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "exit status "
                                                                                          + std::to_string(WEXITSTATUS(status)));
}

} // namespace
