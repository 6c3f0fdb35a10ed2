/*
 * Checks how DOS paths reach host entries: the mapping of drives and letter case, the current
 * directory, existence, identity and the making of directories. The Tree fixture plants the same
 * entries for each test, and at() builds a DosFileSystem over them with a chosen current
 * directory. Parameterised suites pair a DOS path with its expected outcome, and expand() fills in
 * the temporary root, which is not known until the test runs. Tests that alter the process's
 * directory or HOME gather their results first, restore the state and compare afterwards.
 */
#include "dosfs/DosFileSystem.h"
#include "dosfs/ErrorCodes.h"
#include "dosfs/FileError.h"
#include "dosfs/tests/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using dosfs::DosFileSystem;
using dosfs::ErrorCode;
using dosfs::testing::onDriveZ;
using dosfs::testing::TempTree;

namespace {

// The code an outcome failed with, or nothing when it succeeded; a failure's text is always the
// run-time's for its code.
std::optional<ErrorCode> failureCode(const dosfs::Outcome &outcome)
{
    if (outcome)
        return std::nullopt;
    EXPECT_EQ(outcome.failure().text, dosfs::FileError::text(outcome.failure().code));
    return outcome.failure().code;
}

// home/ is drive C:; elsewhere/ is only reachable through Z:.
class Tree : public ::testing::Test
{
protected:
    // Case.txt and CASE.TXT stand side by side, which needs a case-sensitive host file system;
    // they let HostPath check which one is given to a spelling that matches neither exactly.
    Tree()
    {
        tree.file("home/Dist/License.txt", "licence");
        tree.file("home/Dist/File_id.diz", "diz");
        tree.file("home/Dist/Readme.txt", "readme");
        tree.file("home/Case.txt", "mixed");
        tree.file("home/CASE.TXT", "upper");
        tree.directory("home/Docs");
        tree.file("elsewhere/Data/x.bin", "x");
    }

    // Home stays the same while `cwd`, relative to the tree's root, varies; a `cwd` outside home/
    // puts the current directory on Z:.
    DosFileSystem at(const std::string &cwd) const { return DosFileSystem(tree.root() / "home", tree.root() / cwd); }

    // "@" stands for the tree's root as a Z: path, "#" for the same without the drive.
    std::string expand(std::string text) const
    {
        const std::string z = onDriveZ(tree.root());
        // With a root of /tmp/t, z is "Z:\tmp\t" and "#" becomes "\tmp\t", since substr(2) drops
        // the drive letter and colon. One occurrence of each token is replaced.
        for (auto [token, value] : {std::pair{'@', z}, std::pair{'#', z.substr(2)}}) {
            if (const auto at = text.find(token); at != std::string::npos)
                text.replace(at, 1, value);
        }
        return text;
    }

    TempTree tree;
};

struct ResolveCase
{
    const char *cwd;
    const char *dos;
    std::string host;  // relative to the tree's root, or empty when the path is refused
    std::optional<ErrorCode> error;
};

// GoogleTest finds PrintTo by argument-dependent lookup and shows its text for a failing case
// instead of the struct's bytes.
void PrintTo(const ResolveCase &c, std::ostream *os) { *os << c.cwd << " + \"" << c.dos << '"'; }

class HostPath : public Tree, public ::testing::WithParamInterface<ResolveCase>
{
};

TEST_P(HostPath, MapsDrivesAndMatchesNamesWithoutCase)
{
    const ResolveCase &c = GetParam();
    const DosFileSystem fileSystem = at(c.cwd);
    const dosfs::Result<fs::path> host = fileSystem.hostPath(expand(c.dos));
    if (c.error) {
        ASSERT_FALSE(host.ok()) << "no error";
        EXPECT_EQ(host.failure().code, *c.error);
        return;
    }
    ASSERT_TRUE(host.ok()) << host.failure().text;
    EXPECT_EQ(*host, tree.root() / c.host);
}

// An exact spelling wins: "C:\Case.txt" gives Case.txt, while "C:\case.txt", which matches neither
// entry exactly, is expected to give CASE.TXT. Parts that do not exist keep the spelling they were
// typed in, as in Missing/Deeper/file.txt. From C:\Dist, "..\..\..\Docs" stops at the drive's root
// and gives home/Docs; it does not climb out of home/.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostPath,
    ::testing::Values(
        ResolveCase{"home/Dist", "license.txt", "home/Dist/License.txt", std::nullopt},
        ResolveCase{"home/Dist", "FILE_ID.DIZ", "home/Dist/File_id.diz", std::nullopt},
        ResolveCase{"home/Dist", "C:\\dist\\readme.TXT", "home/Dist/Readme.txt", std::nullopt},
        ResolveCase{"home/Dist", "c:/DIST\\license.txt", "home/Dist/License.txt", std::nullopt},
        ResolveCase{"home/Dist", "\\Docs", "home/Docs", std::nullopt},
        ResolveCase{"home/Dist", "C:..\\docs\\new.txt", "home/Docs/new.txt", std::nullopt},
        ResolveCase{"home/Dist", "..\\..\\..\\Docs", "home/Docs", std::nullopt},
        ResolveCase{"home/Dist", "C:\\", "home", std::nullopt},
        ResolveCase{"home/Dist", "C:\\Case.txt", "home/Case.txt", std::nullopt},
        ResolveCase{"home/Dist", "C:\\CASE.TXT", "home/CASE.TXT", std::nullopt},
        ResolveCase{"home/Dist", "C:\\case.txt", "home/CASE.TXT", std::nullopt},
        ResolveCase{"home/Dist", "C:\\Missing\\Deeper\\file.txt", "home/Missing/Deeper/file.txt", std::nullopt},
        ResolveCase{"home/Dist", "@\\ELSEWHERE\\data\\X.BIN", "elsewhere/Data/x.bin", std::nullopt},
        ResolveCase{"elsewhere/Data", "X.bin", "elsewhere/Data/x.bin", std::nullopt},
        ResolveCase{"elsewhere/Data", "#\\HOME", "home", std::nullopt},
        ResolveCase{"elsewhere/Data", "C:\\Dist", "home/Dist", std::nullopt},
        ResolveCase{"elsewhere/Data", "C:Dist", "home/Dist", std::nullopt},
        ResolveCase{"home/Dist", "Q:\\Ledgra", "", ErrorCode::PathNotFound},
        ResolveCase{"home/Dist", "C:\\a|b", "", ErrorCode::InvalidName},
        ResolveCase{"home/Dist", "\\\\server\\share", "", ErrorCode::BadNetPath}));

class CurrentDirectory : public Tree, public ::testing::WithParamInterface<std::pair<const char *, const char *>>
{
};

TEST_P(CurrentDirectory, IsADosPath)
{
    EXPECT_EQ(at(GetParam().first).currentDirectory(), expand(GetParam().second));
}

// A directory below home/ is shown on C:, the one elsewhere on Z:. The slash that ends
// "home/Docs/" does not show in the result.
INSTANTIATE_TEST_SUITE_P(Cases, CurrentDirectory,
                         ::testing::Values(std::pair{"home", "C:\\"}, std::pair{"home/Dist", "C:\\Dist"},
                                           std::pair{"home/Docs/", "C:\\Docs"},
                                           std::pair{"elsewhere/Data", "@\\elsewhere\\Data"}));

TEST_F(Tree, HomeReachedThroughALinkIsStillDriveC)
{
    // The home given here and the current directory share no path prefix: homelink against
    // home/Dist. The answer C:\Dist therefore needs the link to be resolved before the two are
    // compared.
    fs::create_directory_symlink(tree.root() / "home", tree.root() / "homelink");
    const DosFileSystem fileSystem(tree.root() / "homelink", tree.root() / "home/Dist");
    EXPECT_EQ(fileSystem.currentDirectory(), "C:\\Dist");
}

// The defaults: the process's working directory and $HOME.
TEST_F(Tree, DefaultsAreTheProcessDirectoryAndHome)
{
    const fs::path before = fs::current_path();
    const char *homeBefore = std::getenv("HOME");
    // A copy, because setenv() may invalidate the pointer getenv() returned; an unset HOME is kept
    // apart from an empty one so that it can be unset again.
    const std::optional<std::string> savedHome = homeBefore ? std::optional<std::string>(homeBefore) : std::nullopt;
    ::setenv("HOME", (tree.root() / "home").c_str(), 1);
    fs::current_path(tree.root() / "home/Dist");

    const DosFileSystem fileSystem;
    const std::string current = fileSystem.currentDirectory();
    const bool licence = fileSystem.fileExists("LICENSE.TXT");
    // The same object is asked again after the move: with no directory given, it follows the
    // process and does not keep the one it was built under.
    fs::current_path(tree.root() / "elsewhere");
    const std::string afterChange = fileSystem.currentDirectory();

    // Put back before the expectations, since both are shared by the whole process, later tests
    // included.
    fs::current_path(before);
    if (savedHome)
        ::setenv("HOME", savedHome->c_str(), 1);
    else
        ::unsetenv("HOME");
    EXPECT_EQ(current, "C:\\Dist");
    EXPECT_TRUE(licence);
    EXPECT_EQ(afterChange, expand("@\\elsewhere"));
}

TEST_F(Tree, VanishedWorkingDirectoryFailsOnlyRelativePaths)
{
    const fs::path before = fs::current_path();
    const fs::path gone = tree.directory("gone");
    fs::current_path(gone);
    // Linux allows removing the directory a process stands in; asking for the current path then
    // fails with ENOENT, and relative paths have nothing to start from.
    fs::remove(gone);

    const DosFileSystem fileSystem(tree.root() / "home");
    const bool relativeFile = fileSystem.fileExists("x.txt");
    const std::optional<ErrorCode> made = failureCode(fileSystem.makeDirectory("New"));
    const bool absoluteDirectory = fileSystem.directoryExists("C:\\Docs");
    bool currentThrew = false;
    // fileExists() can answer false and makeDirectory() can return its failure, but
    // currentDirectory() returns a plain string and so has to throw.
    try {
        fileSystem.currentDirectory();
    } catch (const dosfs::FileError &) {
        currentThrew = true;
    }
    fs::current_path(before);

    EXPECT_FALSE(relativeFile);
    EXPECT_EQ(made, ErrorCode::FileNotFound);
    EXPECT_TRUE(absoluteDirectory);
    EXPECT_TRUE(currentThrew);
}

struct ExistenceCase
{
    const char *dos;
    bool file;
    bool directory;
};

void PrintTo(const ExistenceCase &c, std::ostream *os) { *os << '"' << c.dos << '"'; }

class Existence : public Tree, public ::testing::WithParamInterface<ExistenceCase>
{
};

TEST_P(Existence, TellsFilesFromDirectories)
{
    const DosFileSystem fileSystem = at("home/Dist");
    EXPECT_EQ(fileSystem.fileExists(expand(GetParam().dos)), GetParam().file);
    EXPECT_EQ(fileSystem.directoryExists(expand(GetParam().dos)), GetParam().directory);
}

// A path that cannot be resolved answers false to both questions and does not throw: an unmapped
// drive, a file used as a directory, a forbidden character. "lic?nse.txt" is thus no pattern,
// though as one it would match License.txt.
INSTANTIATE_TEST_SUITE_P(Cases, Existence,
                         ::testing::Values(ExistenceCase{"license.txt", true, false},
                                           ExistenceCase{"C:\\DIST\\File_Id.diz", true, false},
                                           ExistenceCase{"C:\\docs", false, true},
                                           ExistenceCase{"C:\\", false, true},
                                           ExistenceCase{"Z:\\", false, true},
                                           ExistenceCase{"@\\elsewhere\\DATA", false, true},
                                           ExistenceCase{"C:\\nothing", false, false},
                                           ExistenceCase{"license.txt\\inside", false, false},
                                           ExistenceCase{"Q:\\", false, false},
                                           ExistenceCase{"lic?nse.txt", false, false}));

// Every spelling that reaches an entry gives its identity: another drive, another letter case,
// "..", a link. Different entries differ, and what does not exist has none.
TEST_F(Tree, IdentityIsTheEntryWhateverThePath)
{
    fs::create_directory_symlink(tree.root() / "home/Dist", tree.root() / "home/DistLink");
    const DosFileSystem fileSystem = at("home/Dist");
    const auto dist = fileSystem.identity("C:\\Dist");
    ASSERT_TRUE(dist.has_value());
    // "." is a spelling of C:\Dist here because the current directory is home/Dist.
    for (const char *spelling : {"c:\\DIST", "@\\home\\dist", "C:\\Docs\\..\\Dist", "C:\\DistLink", "."}) {
        const auto same = fileSystem.identity(expand(spelling));
        ASSERT_TRUE(same.has_value()) << spelling;
        EXPECT_EQ(*same, *dist) << spelling;
    }
    EXPECT_NE(fileSystem.identity("C:\\Docs"), dist);
    EXPECT_NE(fileSystem.identity("license.txt"), dist);
    EXPECT_EQ(fileSystem.identity("C:\\Nothing"), std::nullopt);
    EXPECT_EQ(fileSystem.identity("Q:\\Dist"), std::nullopt);
}

struct MakeDirectoryCase
{
    const char *dos;
    std::optional<ErrorCode> failure;
    const char *created;  // relative to the tree's root, when one is
};

void PrintTo(const MakeDirectoryCase &c, std::ostream *os) { *os << '"' << c.dos << '"'; }

class MakeDirectory : public Tree, public ::testing::WithParamInterface<MakeDirectoryCase>
{
};

TEST_P(MakeDirectory, CreatesOneLevel)
{
    const MakeDirectoryCase &c = GetParam();
    const DosFileSystem fileSystem = at("home/Dist");
    // Taken before the call so that a failed one can be shown to have left no entry behind, such
    // as a parent made on the way.
    const std::string before = tree.listing();
    EXPECT_EQ(failureCode(fileSystem.makeDirectory(c.dos)), c.failure);
    if (c.created) {
        EXPECT_TRUE(fs::is_directory(tree.root() / c.created));
        EXPECT_TRUE(fileSystem.directoryExists(c.dos));
    } else {
        EXPECT_EQ(tree.listing(), before);
    }
}

// Existing names are matched without case, so "C:\DOCS" collides with Docs, and "c:\docs\Sub" goes
// into it instead of starting a second directory. A missing parent is refused, not created. Q: is
// a valid drive that maps to nothing, hence PathNotFound; 1: is no drive letter, hence
// InvalidName.
INSTANTIATE_TEST_SUITE_P(Cases, MakeDirectory,
                         ::testing::Values(MakeDirectoryCase{"C:\\Ledgra", std::nullopt, "home/Ledgra"},
                                           MakeDirectoryCase{"c:\\docs\\Sub", std::nullopt, "home/Docs/Sub"},
                                           MakeDirectoryCase{"New", std::nullopt, "home/Dist/New"},
                                           MakeDirectoryCase{"C:\\DOCS", ErrorCode::AlreadyExists, nullptr},
                                           MakeDirectoryCase{"license.txt", ErrorCode::AlreadyExists, nullptr},
                                           MakeDirectoryCase{"C:\\No\\Ledgra", ErrorCode::PathNotFound, nullptr},
                                           MakeDirectoryCase{"license.txt\\Ledgra", ErrorCode::PathNotFound, nullptr},
                                           MakeDirectoryCase{"Q:\\Ledgra", ErrorCode::PathNotFound, nullptr},
                                           MakeDirectoryCase{"1:\\Ledgra", ErrorCode::InvalidName, nullptr},
                                           MakeDirectoryCase{"C:\\Led*gra", ErrorCode::InvalidName, nullptr}));

} // namespace
