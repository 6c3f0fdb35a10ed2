#include "base/UniqueFd.h"
#include "dosfs/DosFileSystem.h"
#include "dosfs/FileError.h"
#include "dosfs/tests/FifoWatchdog.h"
#include "dosfs/tests/FileSizeLimit.h"
#include "dosfs/tests/SpecialEntry.h"
#include "dosfs/tests/TempTree.h"
#include "install/core/CopySetFile.h"
#include "install/core/ELZCOPYERROR.h"
#include "lzexpand/tests/SzddWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using dosfs::DosFileSystem;
using dosfs::testing::TempTree;
using install::CopySetFile;

namespace {

// The header is given the text's own length, so cutting the result short later makes the data
// disagree with it. A mode other than 'A' yields a file that the expansion refuses.
std::string compressed(const std::string &text, std::uint8_t mode = 'A')
{
    const std::vector<std::uint8_t> data(text.begin(), text.end());
    const auto file = lzexpand::testing::literalSzdd(data, static_cast<std::uint32_t>(data.size()), mode);
    return std::string(file.begin(), file.end());
}

// Follows links, and keeps the set-id and sticky bits in the result, so one of them appearing on
// an installed file would fail the comparison too.
mode_t permissionsOf(const fs::path &path)
{
    struct stat st {};
    // EXPECT rather than ASSERT, since an ASSERT can only be used in a function returning void. If
    // stat fails, the zeroed st makes the result 0.
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Every entry and the content of every regular file (links are followed).
std::string snapshot(const TempTree &tree)
{
    std::string text = tree.listing();
    for (const auto &entry : fs::recursive_directory_iterator(tree.root())) {
        // Pipes, sockets and devices are left out here, as reading a pipe could block.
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

    // The permissions are set after writing, because a file's creation mode is cut by the umask of
    // whoever runs the test, while a later mode change is not.
    fs::path source(const std::string &name, const std::string &content, fs::perms perms = fs::perms(0644)) const
    {
        const fs::path path = tree.file("home/dist/" + name, content);
        fs::permissions(path, perms);
        return path;
    }

    fs::path target(const std::string &name) const { return tree.root() / "home/Ledgra" / name; }

    // Must stay ahead of fileSystem, whose initializer uses tree.root(); members are built in
    // order of declaration. Both are ready before the constructor body creates the directories.
    TempTree tree;
    DosFileSystem fileSystem{tree.root() / "home", tree.root() / "home/dist"};
};

TEST_F(CopySetFileTest, ExpandsCompressedAndCopiesPlainFiles)
{
    source("Ledgra.exe", compressed("#!/bin/sh\necho score sheets\n"), fs::perms(0755));
    source("Readme.txt", "Read me.\r\n", fs::perms(0640));
    source("File_id.diz", "from a read-only medium", fs::perms(0444));
    for (const char *name : {"Ledgra.exe", "Readme.txt", "File_id.diz"})
        CopySetFile(fileSystem, name, "C:\\Ledgra");

    EXPECT_EQ(tree.read(target("Ledgra.exe")), "#!/bin/sh\necho score sheets\n");
    EXPECT_EQ(tree.read(target("Readme.txt")), "Read me.\r\n");
    EXPECT_EQ(tree.read(target("File_id.diz")), "from a read-only medium");
    // Three copies and three entries: no temporary file is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.root() / "home/Ledgra"), fs::directory_iterator()), 3);

    // A second installation replaces what the first one wrote, read-only source or not.
    EXPECT_NO_THROW(CopySetFile(fileSystem, "File_id.diz", "C:\\Ledgra"));
}

// The three modes are octal. The expected value is the source's bits without those in the umask,
// plus the owner's write bit.
struct PermissionCase
{
    mode_t umask;
    mode_t source;
    mode_t installed;
};

// Found by googletest through the type's namespace; octal output makes a failing case readable
// against the table.
void PrintTo(const PermissionCase &c, std::ostream *os)
{
    *os << std::oct << "umask " << c.umask << ", source " << c.source;
}

// Sets the process's umask for as long as it lives.
class UmaskWhile final
{
public:
    explicit UmaskWhile(mode_t mask) : m_saved(::umask(mask)) {}
    UmaskWhile(const UmaskWhile &) = delete;
    UmaskWhile &operator=(const UmaskWhile &) = delete;
    ~UmaskWhile() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

class InstalledPermissions : public CopySetFileTest, public ::testing::WithParamInterface<PermissionCase>
{
};

// The source's bits as the user's umask allows them, writable by the owner: the program stays
// runnable, a medium's 0555 does not make every text executable for all, and nothing becomes
// readable by others that the user keeps private.
TEST_P(InstalledPermissions, AreTheSourcesLimitedByTheUmask)
{
    const PermissionCase &c = GetParam();
    source("Ledgra.exe", compressed("#!/bin/sh\n"), fs::perms(c.source));
    {
        // The block limits the changed mask to the copy itself: the source is written before it,
        // and the mask is restored before the result is checked.
        const UmaskWhile mask(c.umask);
        CopySetFile(fileSystem, "Ledgra.exe", "C:\\Ledgra");
    }
    EXPECT_EQ(permissionsOf(target("Ledgra.exe")), c.installed);
}

// For umask 077 and source 0555, 0555 without 077 is 0500, and the owner's write bit makes it
// 0700. In the last case the umask 0222 takes 0644 down to 0444, and the same bit brings it back
// to 0644.
INSTANTIATE_TEST_SUITE_P(Cases, InstalledPermissions,
                         ::testing::Values(PermissionCase{022, 0755, 0755}, PermissionCase{022, 0640, 0640},
                                           PermissionCase{022, 0444, 0644}, PermissionCase{022, 0555, 0755},
                                           PermissionCase{077, 0555, 0700}, PermissionCase{077, 0644, 0600},
                                           PermissionCase{027, 0555, 0750}, PermissionCase{027, 0777, 0750},
                                           PermissionCase{002, 0775, 0775}, PermissionCase{0222, 0644, 0644}));

// The existing entry keeps its own spelling. On a host that tells case apart, a copy under the
// name asked for would leave the old terms beside the new ones.
TEST_F(CopySetFileTest, NamesMatchWithoutCaseOnBothSides)
{
    source("license.txt", "new terms");
    tree.file("home/Ledgra/LICENSE.TXT", "old terms");
    CopySetFile(fileSystem, "License.txt", "c:\\LEDGRA");
    EXPECT_EQ(tree.read(target("LICENSE.TXT")), "new terms");
    EXPECT_FALSE(fs::exists(target("License.txt")));
}

// The old text is longer than the new one, so writing over it without shortening the file would
// leave a visible tail.
TEST_F(CopySetFileTest, ReplacesAnExistingFile)
{
    source("Vendor.txt", compressed("vendor, new"));
    tree.file("home/Ledgra/Vendor.txt", "vendor, old and longer");
    CopySetFile(fileSystem, "Vendor.txt", "C:\\Ledgra");
    EXPECT_EQ(tree.read(target("Vendor.txt")), "vendor, new");
}

// One way for the copy to fail. prepare builds the starting state before the snapshot is taken, so
// whatever it creates belongs to what must survive.
struct FailureCase
{
    const char *name;
    std::function<void(TempTree &)> prepare;
    const char *targetDir;
    bool expansionError;  // ELZCOPYERROR rather than the file-error exception
    const char *message;
    unsigned long fileSizeLimit = 0;  // while copying: writes beyond it fail, as on a full disk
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
    // Taken after prepare and Other.txt, and before the copy can touch anything.
    const std::string before = snapshot(tree);
    const dosfs::testing::FifoWatchdog watchdog(tree.root() / "home/dist/Vendor.txt");

    try {
        // Lives inside the try block, so unwinding lifts the limit before a handler runs and
        // before the second snapshot.
        std::optional<dosfs::testing::FileSizeLimit> limit;
        if (c.fileSizeLimit)
            limit.emplace(c.fileSizeLimit);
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
    EXPECT_FALSE(watchdog.fired()) << "blocked on a pipe";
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
                        // The folder itself stays writable, so a rename could still replace this
                        // entry; the refusal has to come from the file's own mode.
                        fs::permissions(old, fs::perms(0444));
                    },
                    "C:\\Ledgra", false, "File access denied"},
        FailureCase{"DirectoryInTheFilesPlace",
                    [](TempTree &tree) {
                        tree.file("home/dist/Vendor.txt", "new");
                        // The folder's name differs in case from Vendor.txt, so finding it in the
                        // way also depends on matching without case.
                        tree.file("home/Ledgra/vendor.TXT/inside.txt", "inside");
                    },
                    "C:\\Ledgra", false, "File access denied"},
        FailureCase{"FullDisk",
                    [](TempTree &tree) {
                        // The text expands to 33 characters against the limit of 8 given below, so
                        // the write fails partway with an old file in place.
                        tree.file("home/dist/Vendor.txt", compressed("the vendor's address does not fit"));
                        tree.file("home/Ledgra/Vendor.txt", "old");
                    },
                    "C:\\Ledgra", false, "Disk full", 8},
        FailureCase{"SourceIsAPipe",
                    [](TempTree &tree) {
                        ASSERT_TRUE(dosfs::testing::makeSpecialEntry(dosfs::testing::SpecialEntry::Fifo,
                                                                     tree.root() / "home/dist/Vendor.txt"));
                        tree.file("home/Ledgra/Vendor.txt", "old");
                    },
                    "C:\\Ledgra", false, "File access denied"},
        FailureCase{"SourceIsADevice",
                    [](TempTree &tree) {
                        // A null device opens and reads as empty, so without a refusal the copy
                        // would succeed and install an empty file.
                        fs::create_symlink("/dev/null", tree.root() / "home/dist/Vendor.txt");
                    },
                    "C:\\Ledgra", false, "File access denied"},
        FailureCase{"MissingTargetDirectory",
                    [](TempTree &tree) { tree.file("home/dist/Vendor.txt", "new"); },
                    "C:\\Nowhere", false, "Invalid filename"},
        FailureCase{"TruncatedCompressedSource",
                    [](TempTree &tree) {
                        const std::string whole = compressed("the vendor's address, in full");
                        // Dropping the last 5 bytes leaves the header announcing more text than
                        // the data can supply.
                        tree.file("home/dist/Vendor.txt", whole.substr(0, whole.size() - 5));
                        tree.file("home/Ledgra/Vendor.txt", "old");
                    },
                    "C:\\Ledgra", true, "ERROR USING LZCOPY"},
        FailureCase{"UnknownCompressionMode",
                    [](TempTree &tree) {
                        // No old file is in the target here, so none may be there after the
                        // failure either.
                        tree.file("home/dist/Vendor.txt", compressed("vendor", 'B'));
                    },
                    "C:\\Ledgra", true, "ERROR USING LZCOPY"}),
    [](const auto &info) { return std::string(info.param.name); });

// A pipe or a socket where the file goes (a link to a device, too) is replaced by the copy, as a
// plain file is, and never opened: opening the pipe would wait for a reader for good.
class CopySetFileOverSpecial : public CopySetFileTest,
                               public ::testing::WithParamInterface<dosfs::testing::SpecialEntry>
{
};

TEST_P(CopySetFileOverSpecial, ReplacesItWithoutOpeningIt)
{
    source("Readme.txt", compressed("Read me, new."));
    const fs::path entry = target("Readme.txt");
    // Some file systems or sandboxes cannot hold every kind of entry; that says nothing about the
    // copy, so the case is skipped.
    if (!dosfs::testing::makeSpecialEntry(GetParam(), entry))
        GTEST_SKIP() << "cannot make this kind of entry here";
    const dosfs::testing::FifoWatchdog watchdog(dosfs::testing::pipeOf(entry));

    CopySetFile(fileSystem, "Readme.txt", "C:\\Ledgra");

    EXPECT_FALSE(watchdog.fired()) << "blocked opening the pipe";
    // symlink_status looks at the entry itself. Following links would hide a link left in place
    // that leads to a regular file.
    EXPECT_EQ(fs::symlink_status(entry).type(), fs::file_type::regular);
    EXPECT_EQ(tree.read(entry), "Read me, new.");
    // The copy took the entry's place: nothing was added beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.root() / "home/Ledgra"), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CopySetFileOverSpecial,
                         ::testing::Values(dosfs::testing::SpecialEntry::Fifo, dosfs::testing::SpecialEntry::Socket,
                                           dosfs::testing::SpecialEntry::LinkToDevice),
                         [](const auto &info) { return std::string(dosfs::testing::nameOf(info.param)); });

// On a file system that keeps no Unix modes (FAT, exFAT) every mode change is refused: the copy
// goes on and the file is installed all the same.
TEST_F(CopySetFileTest, InstallsWhereModeChangesAreRefused)
{
    source("Ledgra.exe", compressed("#!/bin/sh\necho score sheets\n"), fs::perms(0755));
    tree.file("home/Ledgra/Ledgra.exe", "old program");
    // Takes the place of the mode-changing call and reports refusal the way a system call does,
    // with errno set and -1 returned.
    const DosFileSystem withoutModes(tree.root() / "home", tree.root() / "home/dist", [](int, mode_t) {
        errno = EPERM;
        return -1;
    });
    CopySetFile(withoutModes, "Ledgra.exe", "C:\\Ledgra");
    // Content and entry count are compared but not the mode, which cannot be set in this case.
    EXPECT_EQ(tree.read(target("Ledgra.exe")), "#!/bin/sh\necho score sheets\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.root() / "home/Ledgra"), fs::directory_iterator()), 1);
}

// A child process running the copy step alone where no unnamed file can be made, its pid.
pid_t startCopyWithoutUnnamedFiles(const TempTree &tree, const std::string &name)
{
    const std::string home = (tree.root() / "home").string();
    const std::string dist = (tree.root() / "home/dist").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("LD_PRELOAD", LEDGRA_NO_TMPFILE, 1);
        ::execl(LEDGRA_COPY_SET_FILE_TOOL, LEDGRA_COPY_SET_FILE_TOOL, home.c_str(), dist.c_str(), name.c_str(),
                "C:\\Ledgra", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// How a child process ended: "exit N" or "signal N".
std::string endOf(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return "not waited for";
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                               : "exit " + std::to_string(WEXITSTATUS(status));
}

// The name of the next hidden temporary file created in the folder `watch` (an inotify
// descriptor) reports, waiting up to `seconds`; empty when none came.
std::string nextTemporaryFile(int watch, int seconds)
{
    pollfd ready{watch, POLLIN, 0};
    while (::poll(&ready, 1, seconds * 1000) == 1) {
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->len > 0 && event->name[0] == '.')
                return event->name;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return {};
}

// Where the file system has no unnamed files, a copy killed part way (here once its temporary
// file exists) leaves that file in the target folder, the old file as it was; the next copy
// into that folder, of any file, removes it.
TEST_F(CopySetFileTest, TemporaryFileOfAKilledCopyGoesWithTheNextCopy)
{
    // Large enough that the copy is still writing when the kill comes; sparse, so cheap to make.
    fs::resize_file(source("Ledgra.exe", {}), std::uintmax_t(1) << 30);
    source("Readme.txt", "Read me.");
    tree.file("home/Ledgra/Ledgra.exe", "old program");
    const base::UniqueFd watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    ASSERT_TRUE(watch.valid());
    ASSERT_GE(::inotify_add_watch(watch.get(), (tree.root() / "home/Ledgra").c_str(), IN_CREATE), 0);

    const pid_t copy = startCopyWithoutUnnamedFiles(tree, "Ledgra.exe");
    ASSERT_GT(copy, 0);
    const std::string leftover = nextTemporaryFile(watch.get(), 60);
    ::kill(copy, SIGKILL);
    ASSERT_EQ(endOf(copy), "signal 9") << "the copy ended before it was killed";
    ASSERT_FALSE(leftover.empty()) << "no temporary file appeared";
    EXPECT_TRUE(fs::exists(target(leftover))) << leftover;
    EXPECT_EQ(tree.read(target("Ledgra.exe")), "old program");

    EXPECT_EQ(endOf(startCopyWithoutUnnamedFiles(tree, "Readme.txt")), "exit 0");
    EXPECT_EQ(tree.listing(), "home\nhome/Ledgra\nhome/Ledgra/Ledgra.exe\nhome/Ledgra/Readme.txt\nhome/dist\n"
                              "home/dist/Ledgra.exe\nhome/dist/Readme.txt\n");
    EXPECT_EQ(tree.read(target("Ledgra.exe")), "old program");
    EXPECT_EQ(tree.read(target("Readme.txt")), "Read me.");
}

} // namespace
