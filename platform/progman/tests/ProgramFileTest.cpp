/*
 * Checks progman::isProgramFile on real files in temporary directories. A regular file counts as a
 * program when it is executable and begins with the ELF magic or "#!", so a table of contents and
 * modes varies both conditions. The other test gives it paths that are not regular files, or that
 * do not exist, and expects false for each.
 */
#include "progman/ProgramFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class ProgramFileTest final : public QObject
{
    Q_OBJECT
private slots:
    void regularFiles_data();
    void regularFiles();
    void otherEntries();
};

void ProgramFileTest::regularFiles_data()
{
    // Names and types here must match the QFETCH lines in regularFiles, which Qt Test runs once
    // per row.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("program");

    // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
    // and E is one.
    const QByteArray elf("\x7f" "ELF\x02\x01\x01", 7);
    QTest::newRow("ELF, executable") << elf << 0755 << true;
    QTest::newRow("script, executable") << QByteArray("#!/bin/sh\n") << 0700 << true;
    QTest::newRow("just the two bytes of a script") << QByteArray("#!") << 0755 << true;
    QTest::newRow("text, executable") << QByteArray("Read me first.\r\n") << 0755 << false;
    QTest::newRow("empty, executable") << QByteArray() << 0755 << false;
    QTest::newRow("part of an ELF header") << QByteArray("\x7f" "EL") << 0755 << false;
    QTest::newRow("one '#'") << QByteArray("#") << 0755 << false;
    QTest::newRow("a comment, not a script") << QByteArray("# !/bin/sh\n") << 0755 << false;
    QTest::newRow("ELF in other letters") << QByteArray("\x7f" "elf") << 0755 << false;
    QTest::newRow("compressed program, not expanded") << QByteArray("SZDD\x88\xf0\x27\x33") << 0755
                                                      << false;
    // Same bytes as the first row, so only the missing execute bits can turn the answer to false.
    QTest::newRow("ELF, not executable") << elf << 0644 << false;
    QTest::newRow("script, not executable") << QByteArray("#!/bin/sh\n") << 0600 << false;
}

void ProgramFileTest::regularFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(bool, program);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    // An explicit chmod gives exactly the row's mode, whatever the umask.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
    QCOMPARE(progman::isProgramFile(path), program);

    // Through a link, the file it points to counts.
    const QString link = dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(path, link));
    QCOMPARE(progman::isProgramFile(link), program);
}

// Entries that are no regular file are never programs, whatever their mode, and are never waited
// on: a FIFO without a writer would block an ordinary open for good.
void ProgramFileTest::otherEntries()
{
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    QCOMPARE(::mkfifo(fifo.constData(), 0755), 0);
    QVERIFY(!progman::isProgramFile(QFile::decodeName(fifo)));

    const QByteArray socketPath = QFile::encodeName(dir.filePath(QStringLiteral("socket")));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit in sun_path, 108 bytes on Linux; a longer one would be cut, and the chmod
    // below would not find the socket.
    qstrncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path);
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    // The socket's file outlasts its closed descriptor; execute bits leave its type as the reason
    // for refusal.
    QCOMPARE(::chmod(socketPath.constData(), 0755), 0);
    QVERIFY(!progman::isProgramFile(QFile::decodeName(socketPath)));

    const QString directory = dir.filePath(QStringLiteral("directory"));
    QVERIFY(QDir().mkdir(directory));
    QVERIFY(!progman::isProgramFile(directory));
    QVERIFY(!progman::isProgramFile(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(!progman::isProgramFile(QStringLiteral("/dev/null")));
}

QTEST_GUILESS_MAIN(ProgramFileTest)
#include "ProgramFileTest.moc"
