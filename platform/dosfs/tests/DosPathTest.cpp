/*
 * Checks DosPath on text alone: parse() takes a path apart into drive, root flag and components,
 * fullFrom() completes it from a current directory, and text() writes it back. The groups build on
 * one another, since the later ones parse their inputs first and judge the result by its text.
 */
#include "dosfs/DosPath.h"
#include "dosfs/ErrorCodes.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using dosfs::DosPath;
using dosfs::ErrorCode;

struct ParseCase
{
    std::string text;
    std::optional<ErrorCode> error;
    // Upper-cased by parse(), or 0 where the text names no drive.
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
    const dosfs::Result<DosPath> path = DosPath::parse(c.text);
    EXPECT_EQ(path ? std::nullopt : std::optional(path.failure().code), c.error);
    // EXPECT_EQ does not stop the test, so `path` is tested again before it is dereferenced.
    if (!c.error && path) {
        EXPECT_EQ(path->drive, c.drive);
        EXPECT_EQ(path->rooted, c.rooted);
        EXPECT_EQ(path->components, c.components);
    }
}

// parse() drops "." and empty parts but keeps "..", which cannot be applied until the current
// directory is known: ".\a\.\..\b" gives a, "..", b. The NUL case passes its length, 5, because a
// plain literal would end at "nul" and hold nothing forbidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosPathParse,
    ::testing::Values(
        ParseCase{"C:\\Ledgra", std::nullopt, 'C', true, {"Ledgra"}},
        ParseCase{"c:\\ledgra\\", std::nullopt, 'C', true, {"ledgra"}},
        ParseCase{"Z:/tmp\\dist/x.txt", std::nullopt, 'Z', true, {"tmp", "dist", "x.txt"}},
        ParseCase{"C:", std::nullopt, 'C', false, {}},
        ParseCase{"C:dist", std::nullopt, 'C', false, {"dist"}},
        ParseCase{"\\tmp\\dist", std::nullopt, 0, true, {"tmp", "dist"}},
        ParseCase{"License.txt", std::nullopt, 0, false, {"License.txt"}},
        ParseCase{"a\\\\b//c", std::nullopt, 0, false, {"a", "b", "c"}},
        ParseCase{".\\a\\.\\..\\b", std::nullopt, 0, false, {"a", "..", "b"}},
        ParseCase{"1:\\Ledgra", ErrorCode::InvalidName, 0, false, {}},
        ParseCase{"C:\\a:b", ErrorCode::InvalidName, 0, false, {}},
        ParseCase{"C:\\a?b", ErrorCode::InvalidName, 0, false, {}},
        ParseCase{"C:\\a*", ErrorCode::InvalidName, 0, false, {}},
        ParseCase{"<a>", ErrorCode::InvalidName, 0, false, {}},
        ParseCase{"a|b", ErrorCode::InvalidName, 0, false, {}},
        ParseCase{"\"quoted\"", ErrorCode::InvalidName, 0, false, {}},
        ParseCase{std::string("tab\there"), ErrorCode::InvalidName, 0, false, {}},
        ParseCase{std::string("nul\0x", 5), ErrorCode::InvalidName, 0, false, {}},
        ParseCase{"\\\\server\\share", ErrorCode::BadNetPath, 0, false, {}},
        ParseCase{"//server/share", ErrorCode::BadNetPath, 0, false, {}},
        ParseCase{"", ErrorCode::PathNotFound, 0, false, {}}));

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
    const dosfs::Result<DosPath> current = DosPath::parse(c.current);
    ASSERT_TRUE(current.ok());
    const dosfs::Result<DosPath> path = DosPath::parse(c.text);
    ASSERT_TRUE(path.ok());
    const DosPath full = path->fullFrom(*current);
    // A full path has a root and a drive whatever the input lacked; missing parts are filled in
    // with the help of `current`.
    EXPECT_TRUE(full.rooted);
    EXPECT_NE(full.drive, 0);
    EXPECT_EQ(full.text(), c.full);
}

// "c:\Music\.\Ledgra\..\Ledgra" loses the ".", then ".." takes back the first Ledgra, leaving
// C:\Music\Ledgra. "..\Ledgra" from Z:\tmp\dist takes back dist and gives Z:\tmp\Ledgra.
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

// A bare drive and its root must stay distinct: "C:" means the current directory on C:, "C:\" its
// root. A trailing slash survives only where it marks the root.
TEST(DosPathText, WritesRelativeAndRootedPathsBack)
{
    EXPECT_EQ(DosPath::parse("..//a/./b")->text(), "..\\a\\b");
    EXPECT_EQ(DosPath::parse("/tmp/dist/")->text(), "\\tmp\\dist");
    EXPECT_EQ(DosPath::parse("c:")->text(), "C:");
    EXPECT_EQ(DosPath::parse("c:/")->text(), "C:\\");
}

} // namespace
