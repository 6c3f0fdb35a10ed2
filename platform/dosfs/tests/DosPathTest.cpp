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
    std::string text;
    int error;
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
    if (c.error == 0) {
        EXPECT_EQ(path.drive, c.drive);
        EXPECT_EQ(path.rooted, c.rooted);
        EXPECT_EQ(path.components, c.components);
    }
}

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

} // namespace
