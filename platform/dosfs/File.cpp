#include "dosfs/File.h"

#include "dosfs/ErrorCodes.h"
#include "dosfs/FileError.h"
#include "dosfs/TemporaryFiles.h"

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
    : m_fd(std::move(fd))
    , m_mode(mode)
    , m_destination(std::move(destination))
    , m_temporary(std::move(temporary))
    , m_anonymous(anonymous)
{
}

// Spelled out so that the moved-from file surely names no temporary file it would remove.
File::File(File &&other) noexcept
    : m_fd(std::move(other.m_fd))
    , m_mode(other.m_mode)
    , m_destination(std::exchange(other.m_destination, {}))
    , m_temporary(std::exchange(other.m_temporary, {}))
    , m_anonymous(other.m_anonymous)
{
}

File &File::operator=(File &&other) noexcept
{
    if (this != &other) {
        abandon();
        m_fd = std::move(other.m_fd);
        m_mode = other.m_mode;
        m_destination = std::exchange(other.m_destination, {});
        m_temporary = std::exchange(other.m_temporary, {});
        m_anonymous = other.m_anonymous;
    }
    return *this;
}

File::~File() { abandon(); }

mode_t File::permissions() const
{
    struct stat st {};
    if (::fstat(m_fd.get(), &st) != 0)
        throw FileError(fromErrno(errno));
    return st.st_mode & 0777;
}

void File::abandon() noexcept
{
    m_fd.reset();
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

void File::close()
{
    if (!m_fd.valid())
        return;
    if (m_mode == Mode::Read) {
        if (const int error = m_fd.reset())
            throw FileError(fromErrno(error));
        return;
    }
    if (::fsync(m_fd.get()) != 0) {
        const int error = errno;
        abandon();
        throw FileError(fromErrno(error));
    }
    const fs::path directory = m_destination.parent_path();
    if (m_anonymous) {
        // Give the unnamed file a name beside the destination, then rename it over the
        // destination; should the process die in between, it is a temporary file like any other.
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
        for (;;) {
            fs::path candidate = directory / temporaryNameFor(m_destination.filename().string());
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                m_temporary = std::move(candidate);
                break;
            }
            if (errno != EEXIST) {
                const int error = errno;
                abandon();
                throw FileError(fromErrno(error));
            }
        }
    }
    if (::rename(m_temporary.c_str(), m_destination.c_str()) != 0) {
        const int error = errno;
        abandon();
        throw FileError(fromErrno(error));
    }
    m_temporary.clear();
    syncDirectory(directory);
    if (const int error = m_fd.reset())
        throw FileError(fromErrno(error));
}

} // namespace dosfs
