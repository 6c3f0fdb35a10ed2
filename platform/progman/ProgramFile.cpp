/*
 * Checks file type, execute permission and first bytes in turn, and the first check that fails
 * makes the answer false.
 */
#include "progman/ProgramFile.h"

#include "base/UniqueFd.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace progman {

bool isProgramFile(const QString &hostPath)
{
    const QByteArray path = QFile::encodeName(hostPath);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const base::UniqueFd fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status{};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // AT_EACCESS tests the effective IDs; the default would test the real ones.
    if (::faccessat(AT_FDCWD, path.constData(), X_OK, AT_EACCESS) != 0)
        return false;
    char head[4] = {};
    ssize_t got = 0;
    // A read may return fewer bytes than asked, so this repeats until four are in, the file ends
    // or a real error occurs; a two-byte "#!" file still passes.
    while (got < static_cast<ssize_t>(sizeof head)) {
        const ssize_t n = ::read(fd.get(), head + got, sizeof head - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    return (got >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0)
           || (got >= 2 && std::memcmp(head, "#!", 2) == 0);
}

} // namespace progman
