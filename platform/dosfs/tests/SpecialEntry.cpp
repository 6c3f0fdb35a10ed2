/*
 * Creates the entry that a SpecialEntry value asks for and finds the pipe behind an entry. A
 * refused mkfifo(), mknod() or socket call comes back as false, whereas a symbolic link that can't
 * be created throws from std::filesystem.
 */
#include "dosfs/tests/SpecialEntry.h"

#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dosfs::testing {

namespace {

bool makeSocket(const fs::path &path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    // The name must be shorter than sun_path: copy() adds no terminating zero, so the zeroed byte
    // after the name serves as one.
    if (name.size() >= sizeof address.sun_path)
        return false;
    name.copy(address.sun_path, name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // bind() is what creates the entry, and it fails if the path already exists.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);  // the socket's entry stays
    return bound;
}

} // namespace

const char *nameOf(SpecialEntry kind)
{
    switch (kind) {
    case SpecialEntry::Fifo:
        return "Fifo";
    case SpecialEntry::Socket:
        return "Socket";
    case SpecialEntry::LinkToFifo:
        return "LinkToFifo";
    case SpecialEntry::LinkToDevice:
        return "LinkToDevice";
    case SpecialEntry::DeviceNode:
        return "DeviceNode";
    }
    return "?";
}

void PrintTo(SpecialEntry kind, std::ostream *os)
{
    *os << nameOf(kind);
}

bool makeSpecialEntry(SpecialEntry kind, const fs::path &path)
{
    switch (kind) {
    case SpecialEntry::Fifo:
        return ::mkfifo(path.c_str(), 0644) == 0;
    case SpecialEntry::Socket:
        return makeSocket(path);
    case SpecialEntry::LinkToFifo: {
        // For /t/dir/x the pipe is /t/fifo-for-x, outside the link's directory. Links with the
        // same file name in sibling directories share that pipe name, so the second mkfifo()
        // fails.
        const fs::path fifo = path.parent_path().parent_path() / ("fifo-for-" + path.filename().string());
        if (::mkfifo(fifo.c_str(), 0644) != 0)
            return false;
        fs::create_symlink(fifo, path);
        return true;
    }
    case SpecialEntry::LinkToDevice:
        fs::create_symlink("/dev/null", path);
        return true;
    case SpecialEntry::DeviceNode:
        return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    }
    return false;
}

fs::path pipeOf(const fs::path &entry)
{
    std::error_code error;
    // Resolving fails for a dangling link or an absent entry, and the path then comes back
    // unchanged.
    const fs::path target = fs::canonical(entry, error);
    return error ? entry : target;
}

} // namespace dosfs::testing
