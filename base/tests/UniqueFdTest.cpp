/*
 * Follows real descriptors on /dev/null through UniqueFd's moves, release and reset, asking the
 * kernel in between whether a number is still open. Inner blocks end the owners' lives, so the
 * checks after them see what the destructors did.
 */
#include "base/UniqueFd.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFdTest, EachDescriptorIsClosedOnceByItsLastOwner)
{
    const int first = openNull();
    const int second = openNull();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    {
        base::UniqueFd a(first);
        base::UniqueFd b(second);
        // Taking another's descriptor closes the one held; the other then holds none.
        b = std::move(a);
        EXPECT_FALSE(isOpen(second));
        EXPECT_EQ(b.get(), first);
        EXPECT_FALSE(a.valid());
        base::UniqueFd c(std::move(b));
        EXPECT_EQ(c.get(), first);
        EXPECT_FALSE(b.valid());
        EXPECT_TRUE(isOpen(first));
    }
    EXPECT_FALSE(isOpen(first));
}

TEST(UniqueFdTest, ReleaseGivesUpTheDescriptorAndResetReportsTheClose)
{
    const int fd = openNull();
    ASSERT_GE(fd, 0);
    {
        base::UniqueFd owner(fd);
        EXPECT_EQ(owner.release(), fd);
        EXPECT_FALSE(owner.valid());
    }
    // The owner's destructor ran while holding -1, so the released descriptor outlived it.
    ASSERT_TRUE(isOpen(fd));
    base::UniqueFd owner(fd);
    EXPECT_EQ(owner.reset(), 0);
    EXPECT_FALSE(isOpen(fd));
    EXPECT_EQ(owner.reset(), 0) << "nothing held, nothing closed";
    // A descriptor that is no longer open: close() fails, and says why.
    owner.reset(fd);
    // The reset(fd) above held nothing to close and only stored the stale number; this one passes
    // it to close().
    EXPECT_EQ(owner.reset(), EBADF);
}

} // namespace
