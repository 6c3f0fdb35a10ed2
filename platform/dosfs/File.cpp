#include "File.h"

#include "ErrorCodes.h"
#include "FileError.h"
#include "TemporaryFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace dosfs {

namespace {

// Makes the directory entry of a rename survive a crash; a failure here leaves the new file in
// place, so it is not reported.
void syncDirectory(const fs::path &directory)
{
    base::UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

} // namespace

File::File(base::UniqueFd fd, Mode mode, fs::path destination, fs::path temporary, bool anonymous)
    : fd_(std::move(fd))
    , mode_(mode)
    , destination_(std::move(destination))
    , temporary_(std::move(temporary))
    , anonymous_(anonymous)
{
}

// Spelled out so that the moved-from file surely names no temporary file it would remove.
File::File(File &&other) noexcept
    : fd_(std::move(other.fd_))
    , mode_(other.mode_)
    , destination_(std::exchange(other.destination_, {}))
    , temporary_(std::exchange(other.temporary_, {}))
    , anonymous_(other.anonymous_)
{
}

File &File::operator=(File &&other) noexcept
{
    if (this != &other) {
        abandon();
        fd_ = std::move(other.fd_);
        mode_ = other.mode_;
        destination_ = std::exchange(other.destination_, {});
        temporary_ = std::exchange(other.temporary_, {});
        anonymous_ = other.anonymous_;
    }
    return *this;
}

File::~File() { abandon(); }

mode_t File::permissions() const
{
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0)
        throw FileError(fromErrno(errno));
    return st.st_mode & 0777;
}

void File::abandon() noexcept
{
    fd_.reset();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void File::close()
{
    if (!fd_.valid())
        return;
    if (mode_ == Mode::Read) {
        if (const int error = fd_.reset())
            throw FileError(fromErrno(error));
        return;
    }
    if (::fsync(fd_.get()) != 0) {
        const int error = errno;
        abandon();
        throw FileError(fromErrno(error));
    }
    const fs::path directory = destination_.parent_path();
    if (anonymous_) {
        // Give the unnamed file a name beside the destination, then rename it over the
        // destination; should the process die in between, it is a temporary file like any other.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        for (;;) {
            fs::path candidate = directory / temporaryNameFor(destination_.filename().string());
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary_ = std::move(candidate);
                break;
            }
            if (errno != EEXIST) {
                const int error = errno;
                abandon();
                throw FileError(fromErrno(error));
            }
        }
    }
    if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        const int error = errno;
        abandon();
        throw FileError(fromErrno(error));
    }
    temporary_.clear();
    syncDirectory(directory);
    if (const int error = fd_.reset())
        throw FileError(fromErrno(error));
}

} // namespace dosfs
