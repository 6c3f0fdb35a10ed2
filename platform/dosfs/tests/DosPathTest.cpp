/*
 * Checks DosPath in three stages: parse() splits text into a drive, a rooted flag and components,
 * fullFrom() completes such a path from a current directory, and text() writes a path back with
 * backslashes. The cases for fullFrom() take both inputs from parse() and compare the result
 * through text(), so a mistake in either shows up there too.
 */
#include "DosPath.h"
#include "ErrorCodes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using dosfs::DosPath;
namespace code = dosfs::code;

struct ParseCase
{
    // A std::string and not a char pointer, because one row holds a zero byte: "nul\0x" is given
    // with its length of 5, so that the byte and the x after it reach parse().
    std::string text;
    int error;
    // 0 stands for a path that names no drive. A letter is expected in upper case, while
    // components keep theirs: "c:\ledgra\" gives 'C' and "ledgra".
    char drive;
    bool rooted;
    std::vector<std::string> components;
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class DosPathParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(DosPathParse, TakesTheTextApart)
{
    const ParseCase &c = GetParam();
    const DosPath path = DosPath::parse(c.text);
    EXPECT_EQ(path.error, c.error);
    // After a failure only the error code is compared, so the other fields of the failing rows are
    // mere fillers.
    if (c.error == 0) {
        EXPECT_EQ(path.drive, c.drive);
        EXPECT_EQ(path.rooted, c.rooted);
        EXPECT_EQ(path.components, c.components);
    }
}

// Drive and rooted are independent: "C:dist" has a drive but is not rooted, "\tmp\dist" is the
// reverse. parse() drops "." and empty components but keeps "..", which needs a starting directory
// to resolve: ".\a\.\..\b" becomes a, .., b. Two leading separators of either kind are refused as
// a network path, not dropped as an empty component.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosPathParse,
    ::testing::Values(
        ParseCase{"C:\\Ledgra", 0, 'C', true, {"Ledgra"}},
        ParseCase{"c:\\ledgra\\", 0, 'C', true, {"ledgra"}},
        ParseCase{"Z:/tmp\\dist/x.txt", 0, 'Z', true, {"tmp", "dist", "x.txt"}},
        ParseCase{"C:", 0, 'C', false, {}},
        ParseCase{"C:dist", 0, 'C', false, {"dist"}},
        ParseCase{"\\tmp\\dist", 0, 0, true, {"tmp", "dist"}},
        ParseCase{"License.txt", 0, 0, false, {"License.txt"}},
        ParseCase{"a\\\\b//c", 0, 0, false, {"a", "b", "c"}},
        ParseCase{".\\a\\.\\..\\b", 0, 0, false, {"a", "..", "b"}},
        ParseCase{"1:\\Ledgra", code::InvalidName, 0, false, {}},
        ParseCase{"C:\\a:b", code::InvalidName, 0, false, {}},
        ParseCase{"C:\\a?b", code::InvalidName, 0, false, {}},
        ParseCase{"C:\\a*", code::InvalidName, 0, false, {}},
        ParseCase{"<a>", code::InvalidName, 0, false, {}},
        ParseCase{"a|b", code::InvalidName, 0, false, {}},
        ParseCase{"\"quoted\"", code::InvalidName, 0, false, {}},
        ParseCase{std::string("tab\there"), code::InvalidName, 0, false, {}},
        ParseCase{std::string("nul\0x", 5), code::InvalidName, 0, false, {}},
        ParseCase{"\\\\server\\share", code::BadNetPath, 0, false, {}},
        ParseCase{"//server/share", code::BadNetPath, 0, false, {}},
        ParseCase{"", code::PathNotFound, 0, false, {}}));

struct FullCase
{
    std::string text;
    std::string current;
    std::string full;
};

void PrintTo(const FullCase &c, std::ostream *os) { *os << '"' << c.text << "\" from \"" << c.current << '"'; }

class DosPathFull : public ::testing::TestWithParam<FullCase>
{
};

TEST_P(DosPathFull, AppliesTheCurrentDirectoryDotsAndSlashes)
{
    const FullCase &c = GetParam();
    const DosPath current = DosPath::parse(c.current);
    ASSERT_EQ(current.error, 0);
    const DosPath path = DosPath::parse(c.text);
    ASSERT_EQ(path.error, 0);
    const DosPath full = path.fullFrom(current);
    EXPECT_TRUE(full.rooted);
    EXPECT_NE(full.drive, 0);
    EXPECT_EQ(full.text(), c.full);
}

// For "..\..\..\x" from "Z:\tmp\dist" the first two ".." remove dist and tmp, the third finds
// nothing left to remove, and x follows the root, giving "Z:\x".
INSTANTIATE_TEST_SUITE_P(
    Cases, DosPathFull,
    ::testing::Values(
        FullCase{"C:\\Ledgra", "Z:\\tmp\\dist", "C:\\Ledgra"},
        FullCase{"c:\\Music\\.\\Ledgra\\..\\Ledgra", "Z:\\tmp\\dist", "C:\\Music\\Ledgra"},
        FullCase{"C:\\dist/", "C:\\dist", "C:\\dist"},
        FullCase{"C:\\dist\\.", "C:\\dist", "C:\\dist"},
        FullCase{"..\\Ledgra", "Z:\\tmp\\dist", "Z:\\tmp\\Ledgra"},
        FullCase{"..\\dist", "C:\\dist", "C:\\dist"},
        FullCase{"ab\\Ledgra", "Z:\\tmp\\dist", "Z:\\tmp\\dist\\ab\\Ledgra"},
        FullCase{"ab/Ledgra", "C:\\", "C:\\ab\\Ledgra"},
        FullCase{"\\x\\Ledgra", "Z:\\tmp\\dist", "Z:\\x\\Ledgra"},
        FullCase{".", "C:\\dist", "C:\\dist"},
        // ".." stops at the drive's root.
        FullCase{"..\\..\\..\\..", "Z:\\tmp\\dist", "Z:\\"},
        FullCase{"..\\..\\..\\x", "Z:\\tmp\\dist", "Z:\\x"},
        FullCase{"C:\\..\\Ledgra", "Z:\\tmp", "C:\\Ledgra"},
        FullCase{"C:\\Ledgra\\..", "Z:\\tmp", "C:\\"},
        // A drive-relative path continues from the current directory on its drive only.
        FullCase{"Z:Ledgra", "Z:\\tmp\\dist", "Z:\\tmp\\dist\\Ledgra"},
        FullCase{"C:Ledgra", "Z:\\tmp\\dist", "C:\\Ledgra"}));

TEST(DosPathText, WritesRelativeAndRootedPathsBack)
{
    EXPECT_EQ(DosPath::parse("..//a/./b").text(), "..\\a\\b");
    EXPECT_EQ(DosPath::parse("/tmp/dist/").text(), "\\tmp\\dist");
    // A drive alone is not rooted, and text() must keep that difference: "C:" and "C:\" can mean
    // different places.
    EXPECT_EQ(DosPath::parse("c:").text(), "C:");
    EXPECT_EQ(DosPath::parse("c:/").text(), "C:\\");
}

} // namespace
