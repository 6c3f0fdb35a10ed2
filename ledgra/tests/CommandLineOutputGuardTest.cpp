// --output where the file cannot take the PDF: a disk that fills up, which must leave the old
// file as it was (or no new one) and say so, and a terminal, refused by whatever name reaches it.
#include "ledgra/tests/LedgraCommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace ledgra::testing;

namespace {

// Whether this process has mounts of its own (root only), so that the tests can mount small
// file systems that no one else sees and that go with the process.
bool privateMounts = false;

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

// Writes zeros into `path` until the file system has no room left.
bool fillUp(const QString &path)
{
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray zeros(4096, '\0');
    int error = 0;
    while (error == 0) {
        if (write(fd, zeros.constData(), zeros.size()) < 0)
            error = errno;
    }
    close(fd);
    return error == ENOSPC;
}

// Both ends of a pseudo-terminal, closed with the object.
struct PseudoTerminal
{
    int master = -1;
    int slave = -1;
    PseudoTerminal() { openpty(&master, &slave, nullptr, nullptr, nullptr); }
    ~PseudoTerminal()
    {
        for (const int fd : {master, slave}) {
            if (fd >= 0)
                close(fd);
        }
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // What reached the terminal's screen so far.
    QByteArray shown() const
    {
        QByteArray bytes;
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        char buffer[4096];
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        return bytes;
    }
};

} // namespace

class CommandLineOutputGuardTest final : public QObject
{
    Q_OBJECT

private:
    std::optional<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }

private slots:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }

    void cleanup()
    {
        if (privateMounts)
            umount2(QFile::encodeName(path(QStringLiteral("disk"))).constData(), MNT_DETACH);
        m_dir.reset();
    }

    // The output on a file system with no room left: the sheets' last buffered write (one
    // sheet) or one part way (many) fails. The file that was there keeps its bytes, a new name
    // stays absent, no temporary file is left, and the failure is told with its reason.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<int>("sheets");
        QTest::newRow("over a file, one sheet") << true << 1;
        QTest::newRow("over a file, 40 sheets") << true << 40;
        QTest::newRow("a new name, one sheet") << false << 1;
        QTest::newRow("a new name, 40 sheets") << false << 40;
    }

    void fullDiskKeepsTheOldFile()
    {
        QFETCH(bool, oldFile);
        QFETCH(int, sheets);
        if (!privateMounts)
            QSKIP("needs root, for a small file system in mounts of the test's own");
        const QString disk = path(QStringLiteral("disk"));
        QVERIFY(QDir().mkdir(disk));
        QVERIFY2(mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       "size=64k,mode=0700") == 0,
                 std::strerror(errno));
        const QString pdf = disk + QStringLiteral("/sheets.pdf");
        const QByteArray before = "%PDF-1.4 the old sheets\n";
        if (oldFile) {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
        }
        QVERIFY(fillUp(disk + QStringLiteral("/filler")));
        const QStringList entries = entriesIn(disk);

        const CommandRun run = runLedgra({QStringLiteral("--output"), pdf, QStringLiteral("--sheets"),
                                          QString::number(sheets)});
        QVERIFY(run.finished);
        if (oldFile)
            QCOMPARE(contentsOf(pdf), before);
        QCOMPARE(entriesIn(disk), entries);
        QCOMPARE(run.standardError, QStringLiteral("ledgra: cannot write %1: No space left on device\n").arg(pdf));
        QCOMPARE(run.exitCode, 1);
    }

    // A terminal that the name leads to, by any route, gets no PDF on its screen: the program
    // runs with the pseudo-terminal as its controlling terminal and its descriptor open.
    void terminalIsRefusedWhateverItsName_data()
    {
        QTest::addColumn<QString>("name"); // TTY stands for the terminal's own name, FD for its descriptor
        QTest::newRow("/dev/tty") << QStringLiteral("/dev/tty");
        QTest::newRow("/dev/pts/N") << QStringLiteral("TTY");
        QTest::newRow("a link to /dev/pts/N") << QStringLiteral("LINK");
        QTest::newRow("/dev/fd/N") << QStringLiteral("/dev/fd/FD");
    }

    void terminalIsRefusedWhateverItsName()
    {
        QFETCH(QString, name);
        const PseudoTerminal terminal;
        QVERIFY(terminal.slave >= 0);
        const QString tty = QString::fromLocal8Bit(ttyname(terminal.slave));
        const QString link = path(QStringLiteral("terminal"));
        QVERIFY(QFile::link(tty, link));
        name.replace(QStringLiteral("TTY"), tty)
            .replace(QStringLiteral("LINK"), link)
            .replace(QStringLiteral("FD"), QString::number(terminal.slave));

        QProcess process;
        prepareLedgra(process, {QStringLiteral("--output"), name});
        const int slave = terminal.slave;
        process.setChildProcessModifier([slave] {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
        });
        process.start();
        const CommandRun run = finishRun(process);
        QVERIFY(run.finished);
        QCOMPARE(terminal.shown(), QByteArray());
        QCOMPARE(run.standardError,
                 QStringLiteral("ledgra: cannot write %1: it is a terminal; redirect it into a file or a pipe\n").arg(name));
        QCOMPARE(run.exitCode, 1);
    }
};

int main(int argc, char *argv[])
{
    // Before any thread exists, so that the whole process and the programs it starts share them.
    privateMounts = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QCoreApplication application(argc, argv);
    CommandLineOutputGuardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CommandLineOutputGuardTest.moc"
