/*
 * Checks base::Result with a move-only descriptor, an int and a string as values, and
 * base::Outcome, which has no value. openNull gives either an owned descriptor on /dev/null or a
 * failure, as its argument asks. isOpen then asks the kernel whether a descriptor number is still
 * open, which shows who owns it after a move.
 */
#include "base/Result.h"
#include "base/UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <variant>

namespace {

enum class Code { First, Second };

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

base::Result<base::UniqueFd, Code> openNull(bool fail)
{
    if (fail)
        return base::Failure<Code>{Code::Second, "asked to fail"};
    return base::UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

TEST(ResultTest, AValueIsHandedOutOnceAndOwnedByWhoeverTookIt)
{
    auto result = openNull(false);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(static_cast<bool>(result));
    const int fd = result.value().get();
    ASSERT_TRUE(isOpen(fd));
    // value() on an rvalue only hands out a reference; it is the move constructor of the UniqueFd
    // in the optional that takes the descriptor and leaves -1 in the result.
    std::optional<base::UniqueFd> taken(std::move(result).value());
    EXPECT_EQ(taken->get(), fd);
    {
        // What the result still holds owns nothing: ending it closes nothing.
        const auto left = std::move(result);
    }
    EXPECT_TRUE(isOpen(fd));
    taken.reset();
    EXPECT_FALSE(isOpen(fd));
}

TEST(ResultTest, AFailureCarriesItsCodeAndTextAndNoValue)
{
    const auto result = openNull(true);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(static_cast<bool>(result));
    // The parentheses around the expected failure keep the macro from splitting its argument at
    // the comma inside the braces.
    EXPECT_EQ(result.failure(), (base::Failure<Code>{Code::Second, "asked to fail"}));
    EXPECT_THROW(static_cast<void>(result.value()), std::bad_variant_access);

    const base::Result<int, Code> good = 7;
    EXPECT_THROW(static_cast<void>(good.failure()), std::bad_variant_access);
}

TEST(ResultTest, AnOutcomeIsASuccessUnlessGivenAFailure)
{
    const base::Outcome<Code> success;
    EXPECT_TRUE(success.ok());
    EXPECT_THROW(static_cast<void>(success.failure()), std::bad_optional_access);

    const base::Outcome<Code> failure = base::Failure<Code>{Code::First, "why"};
    ASSERT_FALSE(failure.ok());
    EXPECT_EQ(failure.failure().code, Code::First);
    EXPECT_EQ(failure.failure().text, "why");
}

// A value of the text's own type is a value, never taken for a failure.
TEST(ResultTest, AStringValueStaysAValue)
{
    const base::Result<std::string, Code> result = std::string("text");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, "text");
    EXPECT_EQ(result->size(), 4u);
}

} // namespace
