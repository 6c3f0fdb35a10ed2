#include "ledgra/cli/SheetFile.h"

#include "base/UniqueFd.h"
#include "ledgra/cli/CommandFailure.h"
#include "ledgra/cli/CommandLine.h"
#include "ledgra/cli/InterruptSignals.h"
#include "ledgra/cli/PaperNames.h"
#include "ledgra/cli/SheetDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace ledgra {
namespace {

// Symbolic links followed at most, as the kernel does.
constexpr int kMaxLinks = 40;
// How often a FIFO without a reader is tried again while waiting for one or for a signal.
constexpr int kReaderPollMs = 100;

[[noreturn]] void cannotWrite(const QString &name, const QString &reason)
{
    throw CommandFailure({CommandError::Failed, QStringLiteral("cannot write %1: %2").arg(name, reason)});
}

[[noreturn]] void stopped(const QString &message)
{
    throw CommandFailure({CommandError::Stopped, QStringLiteral("stopped: %1").arg(message)});
}

// The descriptor of this process that `path` names: "-" is standard output; /dev/stdout,
// /dev/fd/N and /proc/self/fd/N lead, through links, to an entry of /proc/PID/fd. Opening such
// an entry anew would replace or truncate what the caller set up (a file opened for appending)
// or fail (a pipe of a shell), so the descriptor itself is written into.
std::optional<int> ownDescriptorNamed(QString path)
{
    if (path == u"-")
        return STDOUT_FILENO;
    const QString ownDescriptors = QStringLiteral("/proc/%1/fd").arg(getpid());
    for (int link = 0; link < kMaxLinks; ++link) {
        const QFileInfo info(path);
        if (QFileInfo(info.absolutePath()).canonicalFilePath() == ownDescriptors) {
            bool number = false;
            const int descriptor = info.fileName().toInt(&number);
            return number ? std::optional<int>(descriptor) : std::nullopt;
        }
        if (!info.isSymLink())
            return std::nullopt;
        path = info.symLinkTarget();
    }
    return std::nullopt;
}

// An existing FIFO or device at `path` (followed through links), to be written into.
bool isSpecialFile(const QString &path)
{
    struct stat status{};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)
        || S_ISSOCK(status.st_mode);
}

// Opens an existing FIFO or device for writing, without truncating or replacing it. A FIFO
// that no one reads yet is waited on, and a signal stops the wait.
base::UniqueFd openInPlace(const QString &path, InterruptSignals &interrupts)
{
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        // Not blocking, so that a FIFO's open does not wait where no signal can end it.
        base::UniqueFd fd(open(name.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
        if (fd.valid()) {
            const int flags = fcntl(fd.get(), F_GETFL);
            if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
                cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
            return fd;
        }
        struct stat status{};
        if (errno != ENXIO || stat(name.constData(), &status) != 0 || !S_ISFIFO(status.st_mode))
            cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
        pollfd signalled{interrupts.descriptor(), POLLIN, 0};
        poll(&signalled, 1, kReaderPollMs);
        if (interrupts.received() != 0)
            stopped(QStringLiteral("nothing was written into %1").arg(path));
    }
}

// Writes the document into a descriptor that stays open for whoever holds it after us. A PDF
// is no text for a terminal's screen: what the descriptor is decides, whatever name led to it
// (/dev/tty, /dev/pts/N, a link to one, /dev/fd/N).
void writeInto(int descriptor, const QString &name, const SheetDocument &document,
               InterruptSignals &interrupts)
{
    if (isatty(descriptor))
        cannotWrite(name, QStringLiteral("it is a terminal; redirect it into a file or a pipe"));
    QFile file;
    if (!file.open(descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        cannotWrite(name, file.errorString());
    if (!writeSheetDocument(file, document, [&interrupts] { return interrupts.received() != 0; }))
        stopped(QStringLiteral("%1 was left unfinished").arg(name));
    if (!file.flush() || file.error() != QFileDevice::NoError)
        cannotWrite(name, file.errorString());
}

void replaceWhole(const QString &path, const SheetDocument &document, InterruptSignals &interrupts)
{
    // Written beside the file under another name, and renamed over it once complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path, file.errorString());
    if (!writeSheetDocument(file, document, [&interrupts] { return interrupts.received() != 0; }))
        stopped(QStringLiteral("%1 was not written").arg(path));
    // commit() renames the file over the old one even when its last buffered write fails (a
    // full disk), and ignores a failed sync: both are checked first, and the temporary file
    // goes with `file`.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        cannotWrite(path, file.errorString());
    if (fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.commit())
        cannotWrite(path, file.errorString());
}

} // namespace

void writeSheetFile(const CommandLineOptions &options, InterruptSignals &interrupts)
{
    const SheetDocument document = sheetDocumentOf(options);
    const QString &path = options.outputFile;

    if (const std::optional<int> descriptor = ownDescriptorNamed(path)) {
        const QString name = *descriptor == STDOUT_FILENO ? QStringLiteral("standard output") : path;
        writeInto(*descriptor, name, document, interrupts);
    } else if (isSpecialFile(path)) {
        const base::UniqueFd fd = openInPlace(path, interrupts);
        writeInto(fd.get(), path, document, interrupts);
    } else {
        replaceWhole(path, document, interrupts);
    }
}

} // namespace ledgra
