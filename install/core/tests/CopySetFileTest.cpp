#include "CopySetFile.h"
#include "DosFileSystem.h"
#include "ELZCOPYERROR.h"
#include "FileError.h"
#include "SzddWriter.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;
using dosfs::DosFileSystem;
using dosfs::testing::TempTree;
using install::CopySetFile;

namespace {

std::string compressed(const std::string &text, std::uint8_t mode = 'A')
{
    const std::vector<std::uint8_t> data(text.begin(), text.end());
    const auto file = lzexpand::testing::literalSzdd(data, static_cast<std::uint32_t>(data.size()), mode);
    return std::string(file.begin(), file.end());
}

mode_t permissionsOf(const fs::path &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Every entry and the content of every regular file (links are followed).
std::string snapshot(const TempTree &tree)
{
    std::string text = tree.listing();
    for (const auto &entry : fs::recursive_directory_iterator(tree.root())) {
        if (entry.is_regular_file())
            text += entry.path().string() + "=" + tree.read(entry.path()) + "\n";
    }
    return text;
}

// The distribution in home/dist (the working directory), the target C:\Ledgra.
class CopySetFileTest : public ::testing::Test
{
protected:
    CopySetFileTest()
    {
        tree.directory("home/dist");
        tree.directory("home/Ledgra");
    }

    fs::path source(const std::string &name, const std::string &content, fs::perms perms = fs::perms(0644)) const
    {
        const fs::path path = tree.file("home/dist/" + name, content);
        fs::permissions(path, perms);
        return path;
    }

    fs::path target(const std::string &name) const { return tree.root() / "home/Ledgra" / name; }

    TempTree tree;
    DosFileSystem fileSystem{tree.root() / "home", tree.root() / "home/dist"};
};

TEST_F(CopySetFileTest, ExpandsCompressedAndCopiesPlainFilesWithTheirPermissions)
{
    source("Ledgra.exe", compressed("#!/bin/sh\necho score sheets\n"), fs::perms(0755));
    source("Readme.txt", "Read me.\r\n", fs::perms(0640));
    source("File_id.diz", "from a read-only medium", fs::perms(0444));
    for (const char *name : {"Ledgra.exe", "Readme.txt", "File_id.diz"})
        CopySetFile(fileSystem, name, "C:\\Ledgra");

    EXPECT_EQ(tree.read(target("Ledgra.exe")), "#!/bin/sh\necho score sheets\n");
    EXPECT_EQ(permissionsOf(target("Ledgra.exe")), 0755u);
    EXPECT_EQ(tree.read(target("Readme.txt")), "Read me.\r\n");
    EXPECT_EQ(permissionsOf(target("Readme.txt")), 0640u);
    EXPECT_EQ(tree.read(target("File_id.diz")), "from a read-only medium");
    EXPECT_EQ(permissionsOf(target("File_id.diz")), 0644u);
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.root() / "home/Ledgra"), fs::directory_iterator()), 3);

    // A second installation replaces what the first one wrote.
    EXPECT_NO_THROW(CopySetFile(fileSystem, "File_id.diz", "C:\\Ledgra"));
}

TEST_F(CopySetFileTest, NamesMatchWithoutCaseOnBothSides)
{
    source("license.txt", "new terms");
    tree.file("home/Ledgra/LICENSE.TXT", "old terms");
    CopySetFile(fileSystem, "License.txt", "c:\\LEDGRA");
    EXPECT_EQ(tree.read(target("LICENSE.TXT")), "new terms");
    EXPECT_FALSE(fs::exists(target("License.txt")));
}

TEST_F(CopySetFileTest, ReplacesAnExistingFile)
{
    source("Vendor.txt", compressed("vendor, new"));
    tree.file("home/Ledgra/Vendor.txt", "vendor, old and longer");
    CopySetFile(fileSystem, "Vendor.txt", "C:\\Ledgra");
    EXPECT_EQ(tree.read(target("Vendor.txt")), "vendor, new");
}

struct FailureCase
{
    const char *name;
    std::function<void(TempTree &)> prepare;
    const char *targetDir;
    bool expansionError;  // ELZCOPYERROR rather than the file-error exception
    const char *message;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class CopySetFileFailure : public CopySetFileTest, public ::testing::WithParamInterface<FailureCase>
{
};

// Every failure reports its message and leaves the tree exactly as it was: no new, changed or
// temporary file.
TEST_P(CopySetFileFailure, ReportsAndLeavesEverythingAsItWas)
{
    const FailureCase &c = GetParam();
    tree.file("home/Ledgra/Other.txt", "untouched");
    c.prepare(tree);
    const std::string before = snapshot(tree);

    try {
        CopySetFile(fileSystem, "Vendor.txt", c.targetDir);
        ADD_FAILURE() << "no exception";
    } catch (const install::ELZCOPYERROR &error) {
        EXPECT_TRUE(c.expansionError);
        EXPECT_STREQ(error.what(), c.message);
    } catch (const dosfs::FileError &error) {
        EXPECT_FALSE(c.expansionError);
        EXPECT_STREQ(error.what(), c.message);
    }

    EXPECT_EQ(snapshot(tree), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopySetFileFailure,
    ::testing::Values(
        FailureCase{"MissingSource", [](TempTree &) {}, "C:\\Ledgra", false,
                    "File not found"},
        FailureCase{"ReadOnlyDestination",
                    [](TempTree &tree) {
                        tree.file("home/dist/Vendor.txt", "new");
                        const fs::path old = tree.file("home/Ledgra/Vendor.txt", "old");
                        fs::permissions(old, fs::perms(0444));
                    },
                    "C:\\Ledgra", false, "File access denied"},
        FailureCase{"DirectoryInTheFilesPlace",
                    [](TempTree &tree) {
                        tree.file("home/dist/Vendor.txt", "new");
                        tree.file("home/Ledgra/vendor.TXT/inside.txt", "inside");
                    },
                    "C:\\Ledgra", false, "File access denied"},
        FailureCase{"FullDisk",
                    [](TempTree &tree) {
                        tree.file("home/dist/Vendor.txt", compressed("does not fit"));
                        fs::create_symlink("/dev/full", tree.root() / "home/Ledgra/Vendor.txt");
                    },
                    "C:\\Ledgra", false, "Disk full"},
        FailureCase{"MissingTargetDirectory",
                    [](TempTree &tree) { tree.file("home/dist/Vendor.txt", "new"); },
                    "C:\\Nowhere", false, "Invalid filename"},
        FailureCase{"TruncatedCompressedSource",
                    [](TempTree &tree) {
                        const std::string whole = compressed("the vendor's address, in full");
                        tree.file("home/dist/Vendor.txt", whole.substr(0, whole.size() - 5));
                        tree.file("home/Ledgra/Vendor.txt", "old");
                    },
                    "C:\\Ledgra", true, "ERROR USING LZCOPY"},
        FailureCase{"UnknownCompressionMode",
                    [](TempTree &tree) {
                        tree.file("home/dist/Vendor.txt", compressed("vendor", 'B'));
                    },
                    "C:\\Ledgra", true, "ERROR USING LZCOPY"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
