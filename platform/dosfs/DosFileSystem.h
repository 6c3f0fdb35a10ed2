#pragma once

#include "dosfs/ErrorCodes.h"
#include "dosfs/File.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace dosfs {

// Windows file-system semantics on the host file system, for programs that work on DOS paths.
//
// Drives: C: is the user's home directory, Z: is the host's root "/"; every other letter is
// unmapped and every operation on it fails. A path without a drive is relative to the current
// directory; one that starts with a separator is on the current drive (the drive of
// currentDirectory()). '\' and '/' both separate components; ".." and "." are applied to the text,
// as Windows does. An existing entry whose name differs only in (ASCII) letter case is that entry,
// an exact match first. Names holding control characters or any of <>:"|?* are refused.
// Failures carry the codes of ErrorCodes.h; FileError turns them into the run-time's texts.
class DosFileSystem final
{
public:
    // How a new file gets its permission bits, as fchmod(2) does it: 0, or -1 with errno set.
    using SetMode = std::function<int(int fd, mode_t mode)>;
    // How an existing file is opened for reading, as open(2) does it: a descriptor, or -1 with
    // errno set.
    using OpenFile = std::function<int(const char *hostPath, int flags)>;

    // home: the host directory drive C: stands for. workingDirectory: the host directory relative
    // paths start from; empty means the process's working directory at each call. setMode:
    // fchmod(2) when empty; a test puts in its own to stand for a file system without modes.
    // openFile: open(2) when empty; a test puts in its own to change the entry between the
    // checks and the open.
    explicit DosFileSystem(std::filesystem::path home = defaultHome(),
                           std::filesystem::path workingDirectory = {}, SetMode setMode = {},
                           OpenFile openFile = {});

    // What an entry is, whatever path reaches it: two paths name the same file or directory
    // exactly when their identities are equal.
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity &) const = default;
    };

    // $HOME, or the home directory of the user's password entry when it is unset.
    static std::filesystem::path defaultHome();

    // The host directory drive C: stands for.
    const std::filesystem::path &home() const { return m_home; }
    // The DOS path of a host path ("/tmp/dist" is "Z:\tmp\dist", the home directory "C:\"); a
    // relative one starts from the working directory. Throws FileError when that is needed and gone.
    std::string dosPathOf(const std::filesystem::path &hostPath) const;

    // The current directory as a DOS path: "C:\dist" under the home directory, "Z:\tmp\dist"
    // elsewhere, "C:\" for the home directory itself. Throws FileError when the host has none.
    std::string currentDirectory() const;

    // An existing directory (a link to one counts).
    bool directoryExists(std::string_view dosPath) const;
    // An existing entry that is not a directory.
    bool fileExists(std::string_view dosPath) const;
    // The identity of an existing entry (links followed), or nothing when there is none.
    std::optional<Identity> identity(std::string_view dosPath) const;
    // Creates one directory; its parent must exist. Fails with PathNotFound for a missing parent
    // or an unmapped drive, AlreadyExists when any entry has the name.
    Outcome makeDirectory(std::string_view dosPath) const;

    // The host path a DOS path stands for, existing components in their host spelling; fails
    // for an unmapped drive or an invalid name.
    Result<std::filesystem::path> hostPath(std::string_view dosPath) const;

    // Opens an existing plain file for reading. Throws FileError (FileNotFound, PathNotFound,
    // AccessDenied for a directory, a pipe, a socket, a device or an unreadable file, ...); never
    // opens, and so never waits on, anything but a plain file.
    File openRead(std::string_view dosPath) const;
    // Creates a file, or replaces one, for writing; the new file gets `permissions` (rwx bits)
    // where the file system keeps them. Whatever is in the file's place (a file, a pipe, a socket,
    // a device, a symbolic link) is not opened: it is replaced when the new file is closed, and a
    // link's target is never written. Temporary files that an earlier, killed copy left in the
    // directory are removed first. Throws FileError: AccessDenied for a read-only entry or a
    // directory (or a link to one) of that name or a directory that cannot be written;
    // PathNotFound when the directory is missing.
    File create(std::string_view dosPath, mode_t permissions = 0644) const;

private:
    struct Resolved;
    Result<Resolved> resolve(std::string_view dosPath) const;
    Result<std::filesystem::path> workingDirectory() const;

    std::filesystem::path m_home;
    std::filesystem::path m_workingDirectory;
    SetMode m_setMode;
    OpenFile m_openFile;
};

} // namespace dosfs
