/*
 * Checks which of two folders the installer takes its files from. A table of cases fills a working
 * folder and a program folder with chosen names, and distributionDirectory() must return the
 * expected one of the two paths. A last test passes a working directory that is empty or does not
 * exist.
 */
#include "dosfs/tests/TempTree.h"
#include "install/logic/Distribution.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Case
{
    const char *name;
    std::vector<std::string> inWorkingDirectory;
    std::vector<std::string> inProgramDirectory;
    bool runsInProgramDirectory;
};

// GoogleTest finds this through the argument's namespace and prints the case's name in failure
// messages instead of raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// The licence text is the copied "License.txt", found by its name in any letter case.
const std::vector<std::string> kWhole{"Ledgra.exe", "License.txt", "File_id.diz", "Readme.txt", "Vendor.txt"};

class DistributionDirectory : public ::testing::TestWithParam<Case>
{
};

TEST_P(DistributionDirectory, IsTheWorkingDirectoryUnlessOnlyTheProgramsHoldsIt)
{
    const Case &c = GetParam();
    const dosfs::testing::TempTree tree;
    const fs::path working = tree.directory("somewhere");
    const fs::path program = tree.directory("Ledgra-4.0-dist");
    // The files hold just "x": the choice is expected to follow from the names present, not from
    // their content.
    for (const std::string &name : c.inWorkingDirectory)
        tree.file("somewhere/" + name, "x");
    for (const std::string &name : c.inProgramDirectory)
        tree.file("Ledgra-4.0-dist/" + name, "x");
    EXPECT_EQ(install::distributionDirectory(working, program), c.runsInProgramDirectory ? program : working);
}

// A program folder that is not whole does not win: with Vendor.txt missing there, four names of
// five are not enough, even though the working folder is empty. The case names become part of the
// test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, DistributionDirectory,
    ::testing::Values(
        Case{"StartedInItsFolder", kWhole, kWhole, false},
        Case{"StartedFromAnotherFolder", {}, kWhole, true},
        Case{"NamesInOtherLetterCase", {}, {"LICENSE.TXT", "ledgra.exe", "file_id.diz", "README.TXT", "vendor.txt"}, true},
        Case{"AnotherLicenceWhereStarted", {"license.txt"}, kWhole, true},
        Case{"AnotherWholeDistributionWhereStarted", kWhole, {}, false},
        Case{"NoneAnywhere", {}, {}, false},
        Case{"ProgramsFolderLacksAFile", {}, {"Ledgra.exe", "License.txt", "File_id.diz", "Readme.txt"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DistributionDirectory, GoneWorkingDirectoryIsLeftForTheProgramsFolder)
{
    const dosfs::testing::TempTree tree;
    const fs::path program = tree.directory("dist");
    for (const std::string &name : kWhole)
        tree.file("dist/" + name, "x");
    EXPECT_EQ(install::distributionDirectory({}, program), program);
    EXPECT_EQ(install::distributionDirectory(tree.root() / "gone", program), program);
}

} // namespace
