#include "dosfs/TemporaryFiles.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dosfs {

namespace {

constexpr std::string_view kMarker = ".ledgra-partial-";
constexpr std::size_t kSuffixLength = 8;
constexpr std::string_view kSuffixDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
// Names taken by others before a free one is found, at most.
constexpr int kMaxAttempts = 100;

std::string randomSuffix()
{
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::string suffix(kSuffixLength, '0');
    for (char &c : suffix)
        c = kSuffixDigits[generator() % kSuffixDigits.size()];
    return suffix;
}

bool sameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};

} // namespace

std::string temporaryNameFor(const std::string &destinationName)
{
    const std::size_t room = NAME_MAX - 1 - kMarker.size() - kSuffixLength;
    std::string kept = destinationName.substr(0, room);
    // Not in the middle of a UTF-8 sequence.
    if (kept.size() < destinationName.size()) {
        while (!kept.empty() && (static_cast<unsigned char>(destinationName[kept.size()]) & 0xC0) == 0x80)
            kept.pop_back();
    }
    return "." + kept + std::string(kMarker) + randomSuffix();
}

bool isTemporaryName(std::string_view name)
{
    if (name.size() < 1 + kMarker.size() + kSuffixLength || name.front() != '.')
        return false;
    const std::string_view suffix = name.substr(name.size() - kSuffixLength);
    const std::string_view marker = name.substr(name.size() - kSuffixLength - kMarker.size(), kMarker.size());
    return marker == kMarker && suffix.find_first_not_of(kSuffixDigits) == std::string_view::npos;
}

base::UniqueFd createTemporaryFile(const fs::path &destination, fs::path &created)
{
    const fs::path directory = destination.parent_path();
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        fs::path candidate = directory / temporaryNameFor(destination.filename().string());
        base::UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid()) {
            if (errno == EEXIST)
                continue;
            return fd;
        }
        // Locked before anyone could take it for a leftover, unless a cleaner came between the
        // creation and the lock: it then holds the lock, or has removed the name (which may be
        // another file's by now), and another name is tried. Without locks it is written all the
        // same; nothing is removed there.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                continue;
        } else {
            struct stat opened {};
            struct stat named {};
            if (::fstat(fd.get(), &opened) != 0 || ::lstat(candidate.c_str(), &named) != 0
                || !sameEntry(opened, named))
                continue;
        }
        created = std::move(candidate);
        return fd;
    }
    errno = EEXIST;
    return base::UniqueFd();
}

void removeAbandonedTemporaryFiles(const fs::path &directory)
{
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
    if (!dir)
        return;
    const int at = ::dirfd(dir.get());
    while (const dirent *entry = ::readdir(dir.get())) {
        const char *name = entry->d_name;
        if (!isTemporaryName(name))
            continue;
        // Only a regular file is opened: opening a device may act on it.
        struct stat seen {};
        if (::fstatat(at, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode))
            continue;
        // Written to, for a network file system whose locks need a descriptor open for writing.
        base::UniqueFd fd(::openat(at, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.valid())
            fd.reset(::openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !sameEntry(opened, seen))
            continue;
        // Held by a copy that is still being written, or no locks here: left alone.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Removed only while that name still is the file checked.
        struct stat now {};
        if (::fstatat(at, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameEntry(now, opened))
            ::unlinkat(at, name, 0);
    }
}

} // namespace dosfs
