/*
 * Checks reading and writing through File, above all that create() leaves the destination alone
 * until close() puts the finished file in its place. The Files fixture gives its tests a small
 * tree and a DosFileSystem on it; they write through the File's descriptor and compare the tree
 * with what stood there before. Links, pipes, sockets and devices are planted at the destination
 * or the source, with a FifoWatchdog to end a wait on a pipe. Two tests pass in functions of their
 * own, to make a mode change fail or to exchange a file just before it is opened.
 */
#include "dosfs/DosFileSystem.h"
#include "dosfs/ErrorCodes.h"
#include "dosfs/FileError.h"
#include "dosfs/tests/FifoWatchdog.h"
#include "dosfs/tests/PlantedLink.h"
#include "dosfs/tests/SpecialEntry.h"
#include "dosfs/tests/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using dosfs::ErrorCode;
using dosfs::DosFileSystem;
using dosfs::File;
using dosfs::testing::SpecialEntry;
using dosfs::testing::TempTree;

namespace {

// One write() has to take the whole text. A failed ASSERT leaves this helper only, and the calling
// test runs on.
void writeAll(const File &file, const std::string &text)
{
    ASSERT_EQ(::write(file.handle(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

std::string readAll(const File &file)
{
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(file.handle(), buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// A listing less one of its lines; the text "(missing ...)" when it has no such line.
std::string withoutLine(std::string listing, const std::string &line)
{
    // The newlines on both sides make the match a whole line, the first included. The one put in
    // front also makes the position found that of the line in `listing` itself: for "a\nb\n" and
    // "b" the match in "\na\nb\n" is at 2, and erasing two characters there leaves "a\n".
    const std::size_t at = ("\n" + listing).find("\n" + line + "\n");
    if (at == std::string::npos)
        return "(missing " + line + ")";
    return listing.erase(at, line.size() + 1);
}

class Files : public ::testing::Test
{
protected:
    Files()
    {
        tree.file("home/Dist/License.txt", "licence");
        tree.directory("home/Docs");
    }

    TempTree tree;
    // Declared after `tree` because its initialiser uses tree.root(). Both are built before the
    // constructor's body adds the entries.
    DosFileSystem fileSystem{tree.root() / "home", tree.root() / "home/Dist"};
};

TEST_F(Files, OpensAnExistingFileWhateverItsCase)
{
    File file = fileSystem.openRead("C:\\DIST\\LICENSE.TXT");
    EXPECT_EQ(file.mode(), File::Mode::Read);
    EXPECT_EQ(readAll(file), "licence");
    file.close();
    EXPECT_FALSE(file.isOpen());
}

class OpenReadFailure : public Files, public ::testing::WithParamInterface<std::pair<const char *, ErrorCode>>
{
};

TEST_P(OpenReadFailure, CarriesTheWindowsCode)
{
    try {
        fileSystem.openRead(GetParam().first);
        ADD_FAILURE() << "opened";
    } catch (const dosfs::FileError &error) {
        EXPECT_EQ(error.code(), GetParam().second);
    }
}

// A missing file in an existing directory and a missing directory carry different codes. A
// directory is found but cannot be read as a file, so it gives AccessDenied.
INSTANTIATE_TEST_SUITE_P(Cases, OpenReadFailure,
                         ::testing::Values(std::pair{"missing.txt", ErrorCode::FileNotFound},
                                           std::pair{"C:\\Nowhere\\License.txt", ErrorCode::PathNotFound},
                                           std::pair{"C:\\Docs", ErrorCode::AccessDenied},
                                           std::pair{"Q:\\License.txt", ErrorCode::PathNotFound},
                                           std::pair{"Lic?nse.txt", ErrorCode::InvalidName}));

TEST_F(Files, NewFileGetsExactlyTheGivenPermissions)
{
    // A mask of 077 would cut 0755 down to 0700, so the exact mode expected below shows that the
    // mask does not reduce it.
    const mode_t oldMask = ::umask(077);
    File file = fileSystem.create("C:\\Docs\\Ledgra.exe", 0755);
    ::umask(oldMask);
    writeAll(file, "program");
    file.close();

    const fs::path created = tree.root() / "home/Docs/Ledgra.exe";
    EXPECT_EQ(tree.read(created), "program");
    struct stat st {};
    ASSERT_EQ(::stat(created.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(fs::directory_iterator(tree.root() / "home/Docs")->path().filename(), "Ledgra.exe");
}

TEST_F(Files, ReplacesTheSameEntryOnlyWhenClosed)
{
    const fs::path licence = tree.root() / "home/Dist/License.txt";
    const std::string before = tree.listing();
    File file = fileSystem.create("c:\\dist\\LICENSE.TXT");
    writeAll(file, "new terms");
    EXPECT_EQ(tree.read(licence), "licence") << "replaced before close";
    file.close();
    EXPECT_EQ(tree.read(licence), "new terms");
    // The entry is still listed as License.txt though create() was given LICENSE.TXT, and no
    // temporary file is left beside it.
    EXPECT_EQ(tree.listing(), before) << "an entry appeared or went";
}

TEST_F(Files, UnfinishedWritesLeaveTheOldFileOrNone)
{
    const fs::path licence = tree.root() / "home/Dist/License.txt";
    const std::string before = tree.listing();
    {
        // Three ways to end without close(): an explicit abandon(), the destructor with an old
        // file in place, and the destructor with none. The block ends before the checks so that
        // all three are over.
        File abandoned = fileSystem.create("License.txt");
        writeAll(abandoned, "half");
        abandoned.abandon();
        File dropped = fileSystem.create("License.txt");
        writeAll(dropped, "half");
        File fresh = fileSystem.create("Fresh.txt");
        writeAll(fresh, "half");
    }
    EXPECT_EQ(tree.read(licence), "licence");
    EXPECT_EQ(tree.listing(), before);
}

// A name as long as the file system allows is written too: the temporary file's name, unnamed
// or not, must fit beside it.
TEST_F(Files, LongestNameIsWritten)
{
    // NAME_MAX is 255 on Linux. A temporary name adds 25 characters (a dot, ".ledgra-partial-" and
    // eight random ones), so at most 230 of the destination's name fit into it.
    const std::string name(NAME_MAX, 'n');
    File file = fileSystem.create("C:\\Docs\\" + name);
    writeAll(file, "long");
    file.close();
    EXPECT_EQ(tree.listing(), "home\nhome/Dist\nhome/Dist/License.txt\nhome/Docs\nhome/Docs/" + name + "\n");
}

struct RefusedCase
{
    const char *name;
    const char *dos;
    ErrorCode error;
};

void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

class RefusedDestination : public Files, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedDestination, LeavesEverythingAsItWas)
{
    const fs::path readOnly = tree.file("home/Docs/ReadOnly.txt", "kept");
    // Mode 0444. Renaming over a file needs write permission on its directory, not on the file, so
    // the refusal has to be a deliberate check.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory_symlink(tree.root() / "home/Dist", tree.root() / "home/Docs/DistLink");
    const std::string before = tree.listing();
    try {
        fileSystem.create(GetParam().dos);
        ADD_FAILURE() << "created";
    } catch (const dosfs::FileError &error) {
        EXPECT_EQ(error.code(), GetParam().error);
    }
    EXPECT_EQ(tree.read(readOnly), "kept");
    EXPECT_EQ(tree.listing(), before);
}

// A link to a directory is refused like the directory itself, whereas a link to a file is
// replaced. The last argument names each case; GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedDestination,
                         ::testing::Values(RefusedCase{"ReadOnlyFile", "C:\\Docs\\readonly.txt", ErrorCode::AccessDenied},
                                           RefusedCase{"Directory", "C:\\DOCS", ErrorCode::AccessDenied},
                                           RefusedCase{"LinkToADirectory", "C:\\Docs\\distlink", ErrorCode::AccessDenied},
                                           RefusedCase{"MissingDirectory", "C:\\Nowhere\\a.txt", ErrorCode::PathNotFound},
                                           RefusedCase{"UnmappedDrive", "Q:\\a.txt", ErrorCode::PathNotFound},
                                           RefusedCase{"InvalidName", "C:\\Docs\\a>b", ErrorCode::InvalidName}),
                         [](const auto &info) { return std::string(info.param.name); });

// A symbolic link where the file goes is replaced by the new file, never written through:
// whatever it points to keeps its bytes, owner and mode, read-only or not; the link stays
// until the new file is complete.
struct LinkCase
{
    const char *name;
    const char *target;  // below the test's tree
    mode_t mode;
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class LinkInTheFilesPlace : public Files, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(LinkInTheFilesPlace, IsReplacedAndWhatItPointsToIsKept)
{
    const LinkCase &c = GetParam();
    const fs::path link = tree.root() / "home/Docs/Readme.txt";
    const dosfs::testing::PlantedLink planted(link, tree.root() / c.target, c.mode);

    File file = fileSystem.create("C:\\Docs\\readme.txt");
    writeAll(file, "new");
    EXPECT_TRUE(fs::is_symlink(link)) << "replaced before close";
    file.close();

    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(tree.read(link), "new");
    EXPECT_EQ(planted.targetChanges(), "");
}

// In the last case the target is read-only and create() still succeeds: the target's mode does not
// count, because the target is not written.
INSTANTIATE_TEST_SUITE_P(Cases, LinkInTheFilesPlace,
                         ::testing::Values(LinkCase{"ToAFileElsewhere", "elsewhere/secret.txt", 0640},
                                           LinkCase{"ToAFileBeside", "home/Docs/Other.txt", 0640},
                                           LinkCase{"ToAReadOnlyFile", "elsewhere/secret.txt", 0440}),
                         [](const auto &info) { return std::string(info.param.name); });

// A copy killed part way where the file system has no unnamed files leaves its temporary file;
// the next file created in that folder removes it, and nothing else: not the temporary file of a
// copy still being written (its writer holds the lock), nor a user's file, folder, link or pipe
// whose name only looks like one.
TEST_F(Files, NextFileRemovesAbandonedTemporaryFilesOnly)
{
    const std::string docs = "home/Docs/";
    const fs::path abandoned = tree.file(docs + ".Ledgra.exe.ledgra-partial-0a1b2c3d", "half");
    const fs::path beingWritten = tree.file(docs + ".Readme.txt.ledgra-partial-zz99yy88", "going on");
    // A flock() lock belongs to the open file description, not to the process. A second open() of
    // the same file conflicts with it even from this process, so the test can play the other
    // writer itself.
    const base::UniqueFd writer(::open(beingWritten.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0);
    // Each name misses the shape by one thing: seven random characters instead of eight, no
    // leading dot, capitals, something after the random part, no destination name.
    for (const char *name : {".Readme.txt.ledgra-partial-0a1b2c3", "Readme.txt.ledgra-partial-0a1b2c3d",
                             ".Readme.txt.ledgra-partial-0A1B2C3D", ".Readme.txt.ledgra-partial-0a1b2c3d.bak",
                             ".ledgra-partial-0a1b2c3d"})
        tree.file(docs + name, "a user's");
    // From here on the names match fully, and the kind of entry is what must save them: a
    // directory, a link and a pipe are not regular files.
    tree.directory(docs + ".Folder.ledgra-partial-0a1b2c3d");
    const dosfs::testing::PlantedLink link(tree.root() / (docs + ".Link.ledgra-partial-0a1b2c3d"),
                                           tree.root() / "elsewhere/user.txt");
    ASSERT_EQ(::mkfifo((tree.root() / (docs + ".Fifo.ledgra-partial-0a1b2c3d")).c_str(), 0644), 0);
    const std::string before = tree.listing();

    File file = fileSystem.create("C:\\Docs\\New.txt");
    file.close();

    // Each side drops one line: the new file from the state after, the abandoned one from the
    // state before. Were another entry gone or added, the two would differ.
    EXPECT_EQ(withoutLine(tree.listing(), docs + "New.txt"),
              withoutLine(before, fs::relative(abandoned, tree.root()).string()))
        << "only the abandoned file goes";
    EXPECT_EQ(link.targetChanges(), "");
}

class SpecialInPlace : public Files, public ::testing::WithParamInterface<SpecialEntry>
{
};

// A pipe, socket or device where the file goes is never opened (a pipe would block for good): the
// new file takes its place once it is complete, as it would a plain file's.
TEST_P(SpecialInPlace, InTheFilesPlaceIsReplacedWithoutBeingOpened)
{
    const fs::path entry = tree.root() / "home/Docs/Readme.txt";
    if (!makeSpecialEntry(GetParam(), entry))
        GTEST_SKIP() << "cannot make this kind of entry here";
    const std::string before = tree.listing();
    // symlink_status() looks at the entry itself, so a link to a pipe counts as a link here.
    const fs::file_type kind = fs::symlink_status(entry).type();
    const dosfs::testing::FifoWatchdog watchdog(dosfs::testing::pipeOf(entry));

    File file = fileSystem.create("C:\\Docs\\readme.txt");
    writeAll(file, "new");
    EXPECT_EQ(fs::symlink_status(entry).type(), kind) << "replaced before close";
    file.close();

    EXPECT_FALSE(watchdog.fired()) << "blocked opening the pipe";
    EXPECT_EQ(fs::symlink_status(entry).type(), fs::file_type::regular);
    EXPECT_EQ(tree.read(entry), "new");
    EXPECT_EQ(tree.listing(), before);
}

// Nor is such an entry opened to be read: it is refused as a file that cannot be read.
TEST_P(SpecialInPlace, AsASourceIsRefusedWithoutBeingOpened)
{
    const fs::path entry = tree.root() / "home/Dist/Readme.txt";
    if (!makeSpecialEntry(GetParam(), entry))
        GTEST_SKIP() << "cannot make this kind of entry here";
    const dosfs::testing::FifoWatchdog watchdog(dosfs::testing::pipeOf(entry));
    try {
        fileSystem.openRead("README.TXT");
        ADD_FAILURE() << "opened";
    } catch (const dosfs::FileError &error) {
        EXPECT_EQ(error.code(), ErrorCode::AccessDenied);
    }
    EXPECT_FALSE(watchdog.fired()) << "blocked opening the pipe";
    EXPECT_TRUE(fileSystem.fileExists("Readme.txt"));
}

// The entry may change between the checks and the open: a plain file when looked at, a pipe when
// opened. The open must neither wait for a writer nor hand the pipe on.
TEST_P(SpecialInPlace, ASourceExchangedAfterItsCheckIsRefusedWithoutWaiting)
{
    const fs::path entry = tree.root() / "home/Dist/Readme.txt";
    tree.file("home/Dist/Readme.txt", "readme");
    bool exchanged = false;
    bool made = false;
    // The last argument is called where the file system opens a path. It swaps the plain file for
    // the special entry at that moment and passes the given flags on unchanged, so whether the
    // open waits for a writer depends on the file system's own flags.
    const DosFileSystem exchanging(tree.root() / "home", tree.root() / "home/Dist", {},
                                   [&](const char *path, int flags) {
                                       exchanged = true;
                                       fs::remove(path);
                                       made = makeSpecialEntry(GetParam(), path);
                                       return ::open(path, flags);
                                   });
    // Given the entry's own path, as there is still a plain file when the watchdog starts; the
    // path is not opened until the limit runs out.
    const dosfs::testing::FifoWatchdog watchdog(entry, std::chrono::seconds(5));
    // No particular code is expected, since the point of failure depends on the kind: opening a
    // socket fails with ENXIO, while a pipe can be opened and has to be turned down afterwards.
    try {
        exchanging.openRead("README.TXT");
        ADD_FAILURE() << "opened";
    } catch (const dosfs::FileError &) {
    }
    // Decided this late because the entry is made inside openRead().
    if (!made)
        GTEST_SKIP() << "cannot make this kind of entry here";
    EXPECT_TRUE(exchanged);
    EXPECT_FALSE(watchdog.fired()) << "blocked opening the pipe";
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialInPlace,
                         ::testing::Values(SpecialEntry::Fifo, SpecialEntry::Socket, SpecialEntry::LinkToFifo,
                                           SpecialEntry::LinkToDevice, SpecialEntry::DeviceNode),
                         [](const auto &info) { return std::string(nameOf(info.param)); });

TEST_F(Files, ReadOnlyPipeIsRefusedLikeAReadOnlyFile)
{
    const fs::path fifo = tree.root() / "home/Docs/Readme.txt";
    // A pipe is normally replaced, but mode 0444 must refuse it before its kind matters.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0444), 0);
    const dosfs::testing::FifoWatchdog watchdog(fifo);
    try {
        fileSystem.create("C:\\Docs\\Readme.txt");
        ADD_FAILURE() << "created";
    } catch (const dosfs::FileError &error) {
        EXPECT_EQ(error.code(), ErrorCode::AccessDenied);
    }
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    EXPECT_FALSE(watchdog.fired());
}

struct RefusedModeCase
{
    const char *name;
    int error;                          // what changing the mode fails with
    std::optional<ErrorCode> fileError; // none: the file is written all the same
};

void PrintTo(const RefusedModeCase &c, std::ostream *os) { *os << c.name; }

class RefusedMode : public ::testing::TestWithParam<RefusedModeCase>
{
};

// File systems without Unix modes (FAT, exFAT) refuse every mode change; the file is written
// all the same. Any other failure of the change is an error, and leaves nothing behind.
TEST_P(RefusedMode, IsNoErrorWhereTheFileSystemKeepsNoModes)
{
    const RefusedModeCase &c = GetParam();
    TempTree tree;
    tree.file("home/Docs/Old.txt", "old");
    int calls = 0;
    // Takes the place of the mode change and fails as a system call does, with errno set and -1
    // returned. Counting the calls shows below that the change was tried once and not repeated.
    const DosFileSystem fileSystem(tree.root() / "home", tree.root() / "home", [&](int, mode_t) {
        ++calls;
        errno = c.error;
        return -1;
    });
    const std::string before = tree.listing();
    try {
        File file = fileSystem.create("C:\\Docs\\Old.txt", 0755);
        writeAll(file, "new");
        file.close();
        EXPECT_EQ(c.fileError, std::nullopt) << "no error";
        EXPECT_EQ(tree.read(tree.root() / "home/Docs/Old.txt"), "new");
    } catch (const dosfs::FileError &error) {
        // Where no error is expected `fileError` is empty, and an empty optional equals no code,
        // so an exception fails the check.
        EXPECT_EQ(error.code(), c.fileError);
        EXPECT_EQ(tree.read(tree.root() / "home/Docs/Old.txt"), "old");
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tree.listing(), before);
}

// EPERM and EOPNOTSUPP are taken to mean that the file system keeps no modes. EROFS and EIO are
// reported as AccessDenied and IoDevice, and the old content stays.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedMode,
                         ::testing::Values(RefusedModeCase{"NotPermitted", EPERM, std::nullopt},
                                           RefusedModeCase{"NotSupported", EOPNOTSUPP, std::nullopt},
                                           RefusedModeCase{"ReadOnlyFileSystem", EROFS, ErrorCode::AccessDenied},
                                           RefusedModeCase{"DeviceError", EIO, ErrorCode::IoDevice}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
