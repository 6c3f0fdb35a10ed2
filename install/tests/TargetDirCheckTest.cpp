#include "TargetDirCheck.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

using install::TargetDirVerdict;

struct Case
{
    const char *text;
    TargetDirVerdict expected;
};

// Source directory as the installer would report it for a distribution under /tmp.
constexpr char kSource[] = "Z:\\tmp\\Dist";

class TargetDirCheckTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(TargetDirCheckTest, FirstFailingCheckDecides)
{
    const Case c = GetParam();
    EXPECT_EQ(install::checkTargetDir(QString::fromUtf8(c.text), QString::fromUtf8(kSource)), c.expected)
        << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, TargetDirCheckTest, ::testing::Values(
    // Accepted shapes; the drive is not looked at here, so a digit passes too.
    Case{"C:\\Ledgra", TargetDirVerdict::Accepted},
    Case{"C:\\a", TargetDirVerdict::Accepted},
    Case{"D:\\Music\\Ledgra", TargetDirVerdict::Accepted},
    Case{"1:\\Ledgra", TargetDirVerdict::Accepted},
    Case{"C:\\Program Files (x86), old\\Ledgra", TargetDirVerdict::Accepted},
    Case{"Z:\\tmp\\Dist2", TargetDirVerdict::Accepted},
    // A drive root, or any path ending in a backslash.
    Case{"C:\\", TargetDirVerdict::InvalidPath},
    Case{"C:\\Ledgra\\", TargetDirVerdict::InvalidPath},
    // No backslash in third place: no colon and backslash, no backslash after the colon, too short.
    Case{"C:Ledgra", TargetDirVerdict::InvalidPath},
    Case{"Ledgra", TargetDirVerdict::InvalidPath},
    Case{"C:/Ledgra", TargetDirVerdict::InvalidPath},
    Case{"", TargetDirVerdict::InvalidPath},
    Case{"C", TargetDirVerdict::InvalidPath},
    Case{"C:", TargetDirVerdict::InvalidPath},
    // Doubled backslashes anywhere, including a network path.
    Case{"C:\\\\Ledgra", TargetDirVerdict::InvalidPath},
    Case{"C:\\Music\\\\Ledgra", TargetDirVerdict::InvalidPath},
    Case{"\\\\server\\share", TargetDirVerdict::InvalidPath},
    Case{"\\\\\\share", TargetDirVerdict::InvalidPath},
    // The source directory in any letter case; a trailing backslash is refused before that.
    Case{"Z:\\tmp\\Dist", TargetDirVerdict::SameAsSource},
    Case{"z:\\TMP\\dist", TargetDirVerdict::SameAsSource},
    Case{"Z:\\TMP\\DIST", TargetDirVerdict::SameAsSource},
    Case{"Z:\\tmp\\Dist\\", TargetDirVerdict::InvalidPath}));

} // namespace
