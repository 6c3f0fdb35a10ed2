/*
 * Prepares on disk what the installer needs in a test. The constructor makes a temporary root with
 * an empty home folder and a dist folder filled from content(), then compresses three of the
 * files. createWindows() is a separate, later step, so a test can change either folder before the
 * installer starts. The windows are declared after the temporary root and so are destroyed before
 * it is removed. eventLoopEndsWithin() tells whether the installer ended by itself or was still
 * running when the time was up.
 */
#include "install/tests/DistributionFixture.h"

#include "dde/Conversation.h"
#include "install/window/InstallerWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <stdexcept>

namespace {

// Compresses a file in place with mscompress, which writes NAME_ beside NAME.
void compress(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral(LEDGRA_MSCOMPRESS), {path});
    if (!process.waitForFinished() || process.exitCode() != 0)
        throw std::runtime_error("mscompress failed on " + path.toStdString());
    // QFile::rename does not overwrite, so the plain file has to go before its compressed version
    // can take the name: Readme.txt is removed, then Readme.txt_ becomes Readme.txt.
    QFile::remove(path);
    if (!QFile::rename(path + QLatin1Char('_'), path))
        throw std::runtime_error("no compressed file for " + path.toStdString());
}

} // namespace

DistributionFixture::DistributionFixture()
{
    if (!m_root.isValid())
        throw std::runtime_error("no temporary directory");
    QDir(m_root.path()).mkpath(QStringLiteral("home"));
    for (const QString &name : fileSet())
        write(distPath(name), content(name));
    for (const char *name : {"Ledgra.exe", "Readme.txt", "Vendor.txt"})
        compress(distPath(QString::fromLatin1(name)));
    // The installed program keeps these permission bits.
    QFile::setPermissions(distPath(QStringLiteral("Ledgra.exe")),
                          QFile::permissions(distPath(QStringLiteral("Ledgra.exe"))) | QFile::ExeUser);
}

// Defined here because the header only forward-declares InstallerWindows, and unique_ptr needs the
// complete type to delete it.
DistributionFixture::~DistributionFixture() = default;

const QStringList &DistributionFixture::fileSet()
{
    static const QStringList files{QStringLiteral("Ledgra.exe"), QStringLiteral("License.txt"),
                                   QStringLiteral("File_id.diz"), QStringLiteral("Readme.txt"),
                                   QStringLiteral("Vendor.txt")};
    return files;
}

QByteArray DistributionFixture::content(const QString &name)
{
    // Repetitive enough for the compression to matter, and distinct per file.
    QByteArray bytes;
    // The name goes into the bytes as spelled, so spellings that differ in letter case give
    // different content of equal length.
    for (int line = 0; line < 200; ++line)
        bytes += name.toLatin1() + " line " + QByteArray::number(line) + " \x01\xfe\r\n";
    return bytes;
}

QString DistributionFixture::homePath(const QString &relative) const
{
    return m_root.filePath(QStringLiteral("home/") + relative);
}

QString DistributionFixture::distPath(const QString &relative) const
{
    return m_root.filePath(QStringLiteral("dist/") + relative);
}

void DistributionFixture::createWindows(int screenWidth, std::unique_ptr<dde::Conversation> conversation)
{
    // Destroys an earlier set of windows first; make_unique alone would build the new set while
    // the old one still existed.
    m_windows.reset();
    m_windows = std::make_unique<install::InstallerWindows>(
        screenWidth,
        dosfs::DosFileSystem(homePath().toStdString(), distPath().toStdString()),
        std::move(conversation));
}

void DistributionFixture::write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray DistributionFixture::read(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as one of zero length.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool eventLoopEndsWithin(int milliseconds)
{
    bool timedOut = false;
    // A timer of this call's own, so that it cannot fire into a later test.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    timeout.start(milliseconds);
    // Work queued before this call with a zero timer runs inside the loop, where its quit takes
    // effect.
    QCoreApplication::exec();
    return !timedOut;
}
