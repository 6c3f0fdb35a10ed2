#include "install/logic/TargetDirCheck.h"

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
    Case{"Z:\\tmp\\Dist\\", TargetDirVerdict::InvalidPath},
    // Relative and rooted paths pass the text checks and start from the source directory.
    Case{"..\\Ledgra", TargetDirVerdict::Accepted},
    Case{"ab\\Ledgra", TargetDirVerdict::Accepted},
    Case{"\\x\\Ledgra", TargetDirVerdict::Accepted},
    Case{"C:\\Ledgra/", TargetDirVerdict::Accepted},
    Case{"C:\\Ledgra\\.", TargetDirVerdict::Accepted},
    Case{"1:\\Ledgra\\..", TargetDirVerdict::Accepted},
    // What the text resolves to: a drive's root, ".." stopping there.
    Case{"C:\\.", TargetDirVerdict::InvalidPath},
    Case{"C:\\Ledgra\\..", TargetDirVerdict::InvalidPath},
    Case{"C:\\/", TargetDirVerdict::InvalidPath},
    Case{"\\tmp\\..", TargetDirVerdict::InvalidPath},
    Case{"..\\..\\..\\..", TargetDirVerdict::InvalidPath},
    Case{"Z:\\..\\..", TargetDirVerdict::InvalidPath},
    // ... or the source directory in another spelling.
    Case{"Z:\\tmp\\Dist\\.", TargetDirVerdict::SameAsSource},
    Case{"Z:\\tmp\\Dist/", TargetDirVerdict::SameAsSource},
    Case{"z:\\tmp/dist", TargetDirVerdict::SameAsSource},
    Case{"..\\Dist", TargetDirVerdict::SameAsSource},
    Case{"..\\DIST\\.", TargetDirVerdict::SameAsSource},
    Case{"\\t\\..\\tmp\\dist", TargetDirVerdict::SameAsSource},
    Case{"Z:\\tmp\\Ledgra\\..\\Dist", TargetDirVerdict::SameAsSource},
    Case{"..\\..\\..\\tmp\\Dist", TargetDirVerdict::SameAsSource},
    Case{"Z:\\tmp\\Dist\\Ledgra", TargetDirVerdict::Accepted}));

struct FullCase
{
    const char *targetDir;
    const char *sourceDir;
    const char *full;
};

class FullTargetDirTest : public ::testing::TestWithParam<FullCase>
{
};

TEST_P(FullTargetDirTest, FullPathsStayAsTypedOthersAreResolved)
{
    const FullCase c = GetParam();
    EXPECT_EQ(install::fullTargetDir(QString::fromUtf8(c.targetDir), QString::fromUtf8(c.sourceDir)).toStdString(),
              c.full)
        << '"' << c.targetDir << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, FullTargetDirTest, ::testing::Values(
    FullCase{"C:\\Ledgra", kSource, "C:\\Ledgra"},
    FullCase{"c:\\Music\\..\\Ledgra/", kSource, "c:\\Music\\..\\Ledgra/"},
    FullCase{"D:\\M\xc3\xbc Apps, (x86)", kSource, "D:\\M\xc3\xbc Apps, (x86)"},
    FullCase{"..\\Ledgra", kSource, "Z:\\tmp\\Ledgra"},
    FullCase{"..\\..\\..\\Ledgra", kSource, "Z:\\Ledgra"},
    FullCase{"ab\\Ledgra", kSource, "Z:\\tmp\\Dist\\ab\\Ledgra"},
    FullCase{"ab/./Ledgra", "C:\\", "C:\\ab\\Ledgra"},
    FullCase{"\\x\\Ledgra", kSource, "Z:\\x\\Ledgra"},
    FullCase{"\\x\\Ledgra", "C:\\dist", "C:\\x\\Ledgra"},
    FullCase{"..\\M\xc3\xbc", "C:\\dist", "C:\\M\xc3\xbc"}));

} // namespace
