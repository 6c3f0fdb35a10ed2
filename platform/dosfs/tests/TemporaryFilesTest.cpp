#include "dosfs/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

namespace {

struct NameCase
{
    const char *name;
    std::string destination;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

std::string repeated(const std::string &text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

class TemporaryName : public ::testing::TestWithParam<NameCase>
{
};

// Any destination's temporary name is one the file system can hold and one that is told from
// the names of users' files: hidden, the destination's name (or as much of it as fits, whole
// characters only) and a marker with a random suffix. Two names for one file differ.
TEST_P(TemporaryName, FitsAndIsRecognised)
{
    const std::string &destination = GetParam().destination;
    const std::string name = dosfs::temporaryNameFor(destination);
    EXPECT_LE(name.size(), std::size_t(NAME_MAX));
    EXPECT_TRUE(dosfs::isTemporaryName(name)) << name;
    EXPECT_NE(dosfs::temporaryNameFor(destination), name);
    ASSERT_EQ(name.front(), '.');
    const std::size_t marker = name.rfind(".ledgra-partial-");
    ASSERT_NE(marker, std::string::npos) << name;
    const std::string kept = name.substr(1, marker - 1);
    EXPECT_EQ(destination.substr(0, kept.size()), kept);
    if (kept.size() < destination.size()) {
        EXPECT_NE(static_cast<unsigned char>(destination[kept.size()]) & 0xC0, 0x80) << "cut inside a character";
    }
    EXPECT_FALSE(dosfs::isTemporaryName(destination));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemporaryName,
    ::testing::Values(NameCase{"Short", "Ledgra.exe"}, NameCase{"Longest", std::string(NAME_MAX, 'n')},
                      // The cut falls on the second byte of a two-byte character, then of a four-byte one.
                      NameCase{"TwoByteCharacters", "x" + repeated("\xC3\xA9", 127)},
                      NameCase{"FourByteCharacters", "xyz" + repeated("\xF0\x9D\x84\x9E", 63)}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
