#include "DosFileSystem.h"

#include "DosPath.h"
#include "ErrorCodes.h"
#include "FileError.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <pwd.h>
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

struct DosLocation
{
    char drive;
    std::vector<std::string> components;
};

DosLocation locate(const fs::path &host, const fs::path &home)
{
    if (auto below = componentsBelow(host, home))
        return {'C', std::move(*below)};
    return {'Z', *componentsBelow(host, "/")};
}

} // namespace

struct DosFileSystem::Resolved
{
    int error = 0;
    fs::path host;
    bool parentExists = false;  // every directory on the way exists
};

DosFileSystem::DosFileSystem(fs::path home, fs::path workingDirectory)
    : home_(fs::weakly_canonical(home.empty() ? fs::path("/") : home))
    , workingDirectory_(workingDirectory.empty() ? fs::path() : fs::weakly_canonical(workingDirectory))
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

fs::path DosFileSystem::workingDirectory() const
{
    if (!workingDirectory_.empty())
        return workingDirectory_;
    std::error_code error;
    fs::path current = fs::current_path(error);
    if (error)
        throw FileError(fromErrno(error.value()));
    return current;
}

std::string DosFileSystem::currentDirectory() const
{
    const DosLocation here = locate(workingDirectory(), home_);
    std::string text{here.drive, ':', '\\'};
    for (std::size_t i = 0; i < here.components.size(); ++i) {
        if (i > 0)
            text += '\\';
        text += here.components[i];
    }
    return text;
}

DosFileSystem::Resolved DosFileSystem::resolve(std::string_view dosPath) const
{
    Resolved result;
    const DosPath path = DosPath::parse(dosPath);
    if (path.error != 0) {
        result.error = path.error;
        return result;
    }
    const bool startsHere = !path.rooted;
    std::optional<DosLocation> here;
    if (!path.drive || startsHere) {
        try {
            here = locate(workingDirectory(), home_);
        } catch (const FileError &error) {
            result.error = error.code();
            return result;
        }
    }
    const char drive = path.drive ? path.drive : here->drive;
    fs::path root;
    if (drive == 'C')
        root = home_;
    else if (drive == 'Z')
        root = "/";
    else {
        result.error = code::PathNotFound;
        return result;
    }

    std::vector<std::string> names;
    if (startsHere && here->drive == drive)
        names = here->components;
    for (const std::string &name : path.components) {
        if (name != "..")
            names.push_back(name);
        else if (!names.empty())
            names.pop_back();
    }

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
    result.host = std::move(host);
    result.parentExists = onExistingDirectories;
    return result;
}

bool DosFileSystem::directoryExists(std::string_view dosPath) const
{
    const Resolved path = resolve(dosPath);
    return path.error == 0 && path.parentExists && isDirectory(path.host);
}

bool DosFileSystem::fileExists(std::string_view dosPath) const
{
    const Resolved path = resolve(dosPath);
    if (path.error != 0 || !path.parentExists)
        return false;
    const auto st = statOf(path.host);
    return st && !S_ISDIR(st->st_mode);
}

int DosFileSystem::makeDirectory(std::string_view dosPath) const
{
    const Resolved path = resolve(dosPath);
    if (path.error != 0)
        return path.error;
    if (!path.parentExists)
        return code::PathNotFound;
    return ::mkdir(path.host.c_str(), 0777) == 0 ? code::Success : fromErrno(errno);
}

fs::path DosFileSystem::hostPath(std::string_view dosPath) const
{
    Resolved path = resolve(dosPath);
    check(path.error);
    return std::move(path.host);
}

File DosFileSystem::openRead(std::string_view dosPath) const
{
    const Resolved path = resolve(dosPath);
    check(path.error);
    if (!path.parentExists)
        throw FileError(code::PathNotFound);
    UniqueFd fd(::open(path.host.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        throw FileError(fromErrno(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw FileError(fromErrno(errno));
    if (S_ISDIR(st.st_mode))
        throw FileError(code::AccessDenied);
    return File(std::move(fd), File::Mode::Read, {}, {}, false);
}

File DosFileSystem::create(std::string_view dosPath, mode_t permissions) const
{
    const Resolved path = resolve(dosPath);
    check(path.error);
    if (!path.parentExists)
        throw FileError(code::PathNotFound);

    // A link is followed: the file it points to gets the new content and the link stays.
    fs::path destination = path.host;
    struct stat st {};
    if (::lstat(destination.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code error;
        fs::path target = fs::canonical(destination, error);
        if (!error)
            destination = std::move(target);
    }
    if (::stat(destination.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw FileError(code::AccessDenied);
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe cannot be replaced: it is written in place.
            UniqueFd fd(::open(destination.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
            if (!fd.valid())
                throw FileError(fromErrno(errno));
            return File(std::move(fd), File::Mode::Write, {}, {}, false);
        }
        // Windows refuses to overwrite a read-only file; here that is a file without any write
        // permission bit (even for root) or one this user may not write.
        if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, destination.c_str(), W_OK, AT_EACCESS) != 0)
            throw FileError(code::AccessDenied);
    }

    const fs::path directory = destination.parent_path();
    const mode_t bits = permissions & 0777;
    UniqueFd fd(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, bits));
    bool anonymous = fd.valid();
    fs::path temporary;
    if (!anonymous) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw FileError(fromErrno(errno));
        // The file system has no unnamed files: use a named one, removed again on failure.
        std::string pattern = (directory / ("." + destination.filename().string() + ".XXXXXX")).string();
        fd.reset(::mkstemp(pattern.data()));
        if (!fd.valid())
            throw FileError(fromErrno(errno));
        temporary = pattern;
    }
    File file(std::move(fd), File::Mode::Write, destination, std::move(temporary), anonymous);
    // Applied explicitly: creation masks the bits with the umask, and mkstemp ignores them.
    if (::fchmod(file.handle(), bits) != 0)
        throw FileError(fromErrno(errno));
    return file;
}

} // namespace dosfs
