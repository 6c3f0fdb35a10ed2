#include "dosfs/DosFileSystem.h"

#include "dosfs/DosPath.h"
#include "dosfs/ErrorCodes.h"
#include "dosfs/FileError.h"
#include "dosfs/TemporaryFiles.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace dosfs {

namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

std::optional<struct stat> statOf(const fs::path &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return st;
}

bool isDirectory(const fs::path &path)
{
    const auto st = statOf(path);
    return st && S_ISDIR(st->st_mode);
}

// Windows refuses to overwrite a read-only file; here that is an entry without any write
// permission bit (even for root) or one this user may not write.
void refuseReadOnly(const fs::path &path, const struct stat &st)
{
    if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throw FileError(ErrorCode::AccessDenied);
}

struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};

// The name under which `wanted` exists in `directory`: itself when it exists as written, else the
// first (in byte order) entry that differs from it only in letter case.
std::optional<std::string> matchEntry(const fs::path &directory, const std::string &wanted)
{
    struct stat st {};
    if (::lstat((directory / wanted).c_str(), &st) == 0)
        return wanted;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
    if (!dir)
        return std::nullopt;
    std::optional<std::string> found;
    while (const dirent *entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (equalsIgnoringCase(name, wanted) && (!found || name < *found))
            found = std::string(name);
    }
    return found;
}

// `path` relative to `base` when it lies inside it (or is it), component by component.
std::optional<std::vector<std::string>> componentsBelow(const fs::path &path, const fs::path &base)
{
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++p) {
        if (b->empty())
            continue;  // a trailing separator on the base
        if (p == path.end() || *p != *b)
            return std::nullopt;
    }
    std::vector<std::string> rest;
    for (; p != path.end(); ++p) {
        if (!p->empty())
            rest.push_back(p->string());
    }
    return rest;
}

// The full DOS path of a host path: on drive C: below the home directory, else on drive Z:.
DosPath locate(const fs::path &host, const fs::path &home)
{
    DosPath path;
    path.rooted = true;
    if (auto below = componentsBelow(host, home)) {
        path.drive = 'C';
        path.components = std::move(*below);
    } else {
        path.drive = 'Z';
        path.components = *componentsBelow(host, "/");
    }
    return path;
}

} // namespace

struct DosFileSystem::Resolved
{
    fs::path host;
    bool parentExists = false;  // every directory on the way exists
};

DosFileSystem::DosFileSystem(fs::path home, fs::path workingDirectory, SetMode setMode, OpenFile openFile)
    : m_home(fs::weakly_canonical(home.empty() ? fs::path("/") : home))
    , m_workingDirectory(workingDirectory.empty() ? fs::path() : fs::weakly_canonical(workingDirectory))
    , m_setMode(setMode ? std::move(setMode) : SetMode(::fchmod))
    , m_openFile(openFile ? std::move(openFile) : OpenFile([](const char *path, int flags) { return ::open(path, flags); }))
{
}

fs::path DosFileSystem::defaultHome()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

Result<fs::path> DosFileSystem::workingDirectory() const
{
    if (!m_workingDirectory.empty())
        return m_workingDirectory;
    std::error_code error;
    fs::path current = fs::current_path(error);
    if (error)
        return failure(fromErrno(error.value()));
    return current;
}

std::string DosFileSystem::currentDirectory() const
{
    return dosPathOf(check(workingDirectory()));
}

std::string DosFileSystem::dosPathOf(const fs::path &hostPath) const
{
    const fs::path absolute = hostPath.is_absolute() ? hostPath : check(workingDirectory()) / hostPath;
    return locate(absolute.lexically_normal(), m_home).text();
}

Result<DosFileSystem::Resolved> DosFileSystem::resolve(std::string_view dosPath) const
{
    const Result<DosPath> parsed = DosPath::parse(dosPath);
    if (!parsed)
        return parsed.failure();
    const DosPath &path = *parsed;
    // The current directory only matters to a path that lacks a drive or a root.
    DosPath current;
    if (!path.drive || !path.rooted) {
        const Result<fs::path> working = workingDirectory();
        if (!working)
            return working.failure();
        current = locate(*working, m_home);
    }
    const DosPath full = path.fullFrom(current);
    fs::path root;
    if (full.drive == 'C')
        root = m_home;
    else if (full.drive == 'Z')
        root = "/";
    else
        return failure(ErrorCode::PathNotFound);

    const std::vector<std::string> &names = full.components;

    fs::path host = root;
    bool onExistingDirectories = isDirectory(root);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        std::optional<std::string> name;
        if (onExistingDirectories)
            name = matchEntry(host, names[i]);
        host /= name ? *name : names[i];
        if (!last && (!name || !isDirectory(host)))
            onExistingDirectories = false;
    }
    return Resolved{std::move(host), onExistingDirectories};
}

bool DosFileSystem::directoryExists(std::string_view dosPath) const
{
    const Result<Resolved> path = resolve(dosPath);
    return path && path->parentExists && isDirectory(path->host);
}

bool DosFileSystem::fileExists(std::string_view dosPath) const
{
    const Result<Resolved> path = resolve(dosPath);
    if (!path || !path->parentExists)
        return false;
    const auto st = statOf(path->host);
    return st && !S_ISDIR(st->st_mode);
}

std::optional<DosFileSystem::Identity> DosFileSystem::identity(std::string_view dosPath) const
{
    const Result<Resolved> path = resolve(dosPath);
    if (!path || !path->parentExists)
        return std::nullopt;
    const auto st = statOf(path->host);
    if (!st)
        return std::nullopt;
    return Identity{st->st_dev, st->st_ino};
}

Outcome DosFileSystem::makeDirectory(std::string_view dosPath) const
{
    const Result<Resolved> path = resolve(dosPath);
    if (!path)
        return path.failure();
    if (!path->parentExists)
        return failure(ErrorCode::PathNotFound);
    if (::mkdir(path->host.c_str(), 0777) != 0)
        return failure(fromErrno(errno));
    return {};
}

Result<fs::path> DosFileSystem::hostPath(std::string_view dosPath) const
{
    Result<Resolved> path = resolve(dosPath);
    if (!path)
        return path.failure();
    return std::move(path).value().host;
}

File DosFileSystem::openRead(std::string_view dosPath) const
{
    const Resolved path = check(resolve(dosPath));
    if (!path.parentExists)
        throw FileError(ErrorCode::PathNotFound);
    // Only a plain file is opened: opening a pipe waits for a writer that may never come, and
    // opening a device may act on it.
    const auto st = statOf(path.host);
    if (!st)
        throw FileError(fromErrno(errno));
    if (!S_ISREG(st->st_mode))
        throw FileError(ErrorCode::AccessDenied);
    // Non-blocking and checked again, should the entry have been exchanged since.
    base::UniqueFd fd(m_openFile(path.host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid())
        throw FileError(fromErrno(errno));
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0)
        throw FileError(fromErrno(errno));
    if (!S_ISREG(opened.st_mode))
        throw FileError(ErrorCode::AccessDenied);
    // A plain file never blocks; the descriptor is handed on as an ordinary blocking one.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw FileError(fromErrno(errno));
    return File(std::move(fd), File::Mode::Read, {}, {}, false);
}

File DosFileSystem::create(std::string_view dosPath, mode_t permissions) const
{
    const Resolved path = check(resolve(dosPath));
    if (!path.parentExists)
        throw FileError(ErrorCode::PathNotFound);

    // What is in the file's place is never opened, nor written through: the new content goes to
    // a file of its own, which replaces that entry when it is complete, whether the entry is a
    // plain file, a pipe, a socket, a device or a symbolic link (whatever the link points to
    // stays as it is, as with dpkg).
    const fs::path &destination = path.host;
    struct stat st {};
    if (::lstat(destination.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // A link to a directory stands for the directory, as it does everywhere else here.
            struct stat target {};
            if (::stat(destination.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
                throw FileError(ErrorCode::AccessDenied);
        } else if (S_ISDIR(st.st_mode)) {
            throw FileError(ErrorCode::AccessDenied);
        } else {
            refuseReadOnly(destination, st);
        }
    }

    const fs::path directory = destination.parent_path();
    // What a copy killed part way left here (possible only without unnamed files, or in the
    // moment an unnamed file is named) goes before anything else is written.
    removeAbandonedTemporaryFiles(directory);
    const mode_t bits = permissions & 0777;
    base::UniqueFd fd(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, bits));
    bool anonymous = fd.valid();
    fs::path temporary;
    if (anonymous) {
        // Held while it is written, so that its name, once it has one, is never taken for a
        // leftover.
        ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } else {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw FileError(fromErrno(errno));
        // The file system has no unnamed files: use a named one, removed again on failure and
        // by the next copy into this directory when this process is killed first.
        fd = createTemporaryFile(destination, temporary);
        if (!fd.valid())
            throw FileError(fromErrno(errno));
    }
    File file(std::move(fd), File::Mode::Write, destination, std::move(temporary), anonymous);
    // Applied explicitly: creation masks the bits with the umask, and a named temporary file
    // starts as 0600. File systems without Unix modes (FAT, exFAT, some network shares) refuse
    // the change; the file is written all the same, with the modes that file system gives every
    // file.
    if (m_setMode(file.handle(), bits) != 0 && errno != EPERM && errno != EOPNOTSUPP)
        throw FileError(fromErrno(errno));
    return file;
}

} // namespace dosfs
