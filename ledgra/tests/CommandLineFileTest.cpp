// The printer program's command line as a user runs it from a shell with no display: the PDF
// --output writes, read back page by page as a printer would see it, into files, pipes, FIFOs
// and devices; its refusals; files that cannot be written, which must leave nothing behind;
// and the command lines that must never reach the windowing toolkit's abort.
#include "ledgra/layout/SheetLayout.h"
#include "ledgra/tests/LedgraCommand.h"
#include "print/tests/PageReadback.h"
#include "print/tests/RuledPageCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cmath>
#include <optional>
#include <thread>

using namespace print::testing;
using namespace ledgra::testing;
using ledgra::ScoreKind;

namespace {

// A4 and Letter in points; a PDF page box holds whole points.
const QSizeF kA4(595.28, 841.89);
const QSizeF kLetter(612, 792);

// Every entry below a folder, by its path from there.
QStringList entriesIn(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Each page of `pdf` is one sheet on `paper`, ruled edge to edge as the layout puts it on a
// printable area as large as the page, at `dpi`, with a pen `pen` dots wide.
QString sheetsFault(const QString &pdf, int sheets, const QSizeF &paper, int dpi, ScoreKind kind, int pen)
{
    if (const int pages = pageCount(pdf); pages != sheets)
        return QStringLiteral("%1 pages, expected %2").arg(pages).arg(sheets);
    for (int page = 1; page <= sheets; ++page) {
        const QSizeF points = pageSizeInPoints(pdf, page);
        if (std::abs(points.width() - paper.width()) > 0.5 || std::abs(points.height() - paper.height()) > 0.5)
            return QStringLiteral("page %1 is %2 x %3 pt").arg(page).arg(points.width()).arg(points.height());
        const QSize dots(qRound(points.width() * dpi / 72), qRound(points.height() * dpi / 72));
        const QString fault = ruledPageFault(pdf, page, dpi, QRect(QPoint(), dots),
                                             ledgra::sheetLayout(dots.width(), dots.height(), kind), pen);
        if (!fault.isEmpty())
            return QStringLiteral("page %1: %2").arg(page).arg(fault);
    }
    return {};
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Runs the program with `folder` read-only even for root: in a mount namespace of its own, the
// folder bind-mounted read-only over itself. None where such a namespace cannot be made (no
// privilege for it), or where the folder still takes a file there.
std::optional<CommandRun> runLedgraWithReadOnlyFolder(const QString &folder, const QStringList &arguments)
{
    const QString mountReadOnly = QStringLiteral(R"(mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1")");
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                            QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                                            mountReadOnly + QStringLiteral(R"( && ! touch "$1/probe" 2>/dev/null)"),
                                            QStringLiteral("sh"), folder});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return std::nullopt;
    QProcess process;
    prepareLedgra(process, arguments);
    const QString program = process.program();
    process.setProgram(QStringLiteral("unshare"));
    process.setArguments(QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                     QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                                     mountReadOnly + QStringLiteral(R"( && shift && exec "$@")"), QStringLiteral("sh"),
                                     folder, program}
                         + arguments);
    process.start();
    return finishRun(process);
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

// The kind of file at `path` (S_IFREG, S_IFIFO, ...), and its inode; {0, 0} when there is none.
std::pair<mode_t, ino_t> fileKind(const QString &path)
{
    struct stat status{};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return {0, 0};
    return {status.st_mode & S_IFMT, status.st_ino};
}

// A signal (or two) sent as the program starts: blocked and raised in the child before it runs,
// so it waits for the program to look, whatever the program is doing by then.
void raiseAtStart(QProcess &process, int signal, int another = 0)
{
    process.setChildProcessModifier([signal, another] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, signal);
        if (another)
            sigaddset(&blocked, another);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        raise(signal);
        if (another)
            raise(another);
    });
}

} // namespace

class CommandLineFileTest final : public QObject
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
        // A folder a row made read-only must be emptied all the same.
        QFile::setPermissions(path(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_dir.reset();
    }

    void ruledSheetsOnThePaperAskedFor_data()
    {
        QTest::addColumn<QString>("paperName");
        QTest::addColumn<QSizeF>("paper");
        QTest::newRow("A4") << QStringLiteral("A4") << kA4;
        QTest::newRow("Letter") << QStringLiteral("letter") << kLetter;
    }

    void ruledSheetsOnThePaperAskedFor()
    {
        QFETCH(QString, paperName);
        QFETCH(QSizeF, paper);
        const QString pdf = path(QStringLiteral("sheets.pdf"));
        const CommandRun run = runLedgra(QStringList{QStringLiteral("--output"), pdf, QStringLiteral("--paper"), paperName}
                                         + arguments({"--sheets", "3", "--short", "--stave-width", "3", "--resolution", "400"}));
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));
        QCOMPARE(run.standardError, QString());
        QCOMPARE(entriesIn(m_dir->path()), QStringList{QStringLiteral("sheets.pdf")});
        const QString fault = sheetsFault(pdf, 3, paper, 400, ScoreKind::Short, 3);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // One full-score sheet at 600 dpi with lines 2 dots wide, on A4, or on Letter where the
    // locale's paper is Letter (a locale made for the test, so that none need be installed).
    void defaultsAreOneFullScoreSheetOnTheLocalesPaper_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSizeF>("paper");
        QTest::newRow("C locale: A4") << QStringLiteral("C") << kA4;
        QTest::newRow("en_US paper: Letter") << QStringLiteral("en_US") << kLetter;
    }

    void defaultsAreOneFullScoreSheetOnTheLocalesPaper()
    {
        QFETCH(QString, locale);
        QFETCH(QSizeF, paper);
        QProcessEnvironment environment = environmentWithoutDisplay();
        environment.remove(QStringLiteral("LC_ALL"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("LC_PAPER"), locale);
        if (locale != QLatin1String("C")) {
            const QString locales = path(QStringLiteral("locales"));
            QVERIFY(QDir().mkpath(locales));
            QProcess localedef;
            localedef.start(QStringLiteral("localedef"),
                            {QStringLiteral("-i"), locale, QStringLiteral("-f"), QStringLiteral("UTF-8"),
                             locales + u'/' + locale});
            QVERIFY(localedef.waitForFinished(60000));
            QVERIFY2(localedef.exitCode() == 0, localedef.readAllStandardError().constData());
            environment.insert(QStringLiteral("LOCPATH"), locales);
        }
        const QString pdf = path(QStringLiteral("sheet.pdf"));
        const CommandRun run = runLedgra({QStringLiteral("--output"), pdf}, environment);
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));
        const QString fault = sheetsFault(pdf, 1, paper, 600, ScoreKind::Full, 2);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void badValuesAreRefusedAndNothingIsWritten_data()
    {
        QTest::addColumn<QStringList>("commandLine");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("usage");
        // FILE stands for a file in the test's folder.
        const auto output = [](std::initializer_list<const char *> rest) {
            return arguments({"--output", "FILE"}) + arguments(rest);
        };
        const auto print = [](std::initializer_list<const char *> rest) {
            return arguments({"--print"}) + arguments(rest);
        };
        const QString sheets = QStringLiteral("--sheets takes a whole number from 1 to 500");
        const QString width = QStringLiteral("--stave-width takes a whole number from 1 to 10");
        const QString copies = QStringLiteral("--copies takes a whole number from 1 to 999");
        QTest::newRow("sheets 0") << output({"--sheets", "0"}) << sheets << false;
        QTest::newRow("sheets 501") << output({"--sheets", "501"}) << sheets << false;
        QTest::newRow("sheets not a number") << output({"--sheets=ten"}) << sheets << false;
        QTest::newRow("stave width 0") << output({"--stave-width", "0"}) << width << false;
        QTest::newRow("stave width 11") << output({"--stave-width", "11"}) << width << false;
        QTest::newRow("stave width not whole") << output({"--stave-width", "2.5"}) << width << false;
        QTest::newRow("copies 0") << print({"--copies", "0"}) << copies << false;
        QTest::newRow("copies 1000") << print({"--copies", "1000"}) << copies << false;
        QTest::newRow("copies not a number") << print({"--copies", "-1"}) << copies << false;
        QTest::newRow("sheets 0 when printing") << print({"--sheets", "0"}) << sheets << false;
        QTest::newRow("resolution 0")
            << output({"--resolution", "0"}) << QStringLiteral("--resolution takes a whole number from 72 to 4800") << false;
        QTest::newRow("unknown paper")
            << output({"--paper", "A99"}) << QStringLiteral("--paper takes the name of a paper") << false;
        QTest::newRow("unknown option") << output({"--colour"}) << QStringLiteral("unknown option --colour") << true;
        QTest::newRow("missing value")
            << output({"--sheets"}) << QStringLiteral("missing value after '--sheets'") << true;
        QTest::newRow("output without a file")
            << arguments({"--output"}) << QStringLiteral("missing value after '--output'") << true;
        QTest::newRow("a file name alone")
            << arguments({"FILE"}) << QStringLiteral("unexpected argument \"") << true;
        QTest::newRow("a stray argument after --") << output({"--", "x.pdf"})
                                                   << QStringLiteral("unexpected argument \"x.pdf\"") << true;
        QTest::newRow("repeated option, one dash and two")
            << output({"-sheets", "2", "--sheets=3"}) << QStringLiteral("--sheets is given more than once") << true;
        QTest::newRow("repeated output") << output({"-output", "FILE"})
                                         << QStringLiteral("--output is given more than once") << true;
        QTest::newRow("the toolkit's option with ours")
            << output({"-platform", "offscreen"}) << QStringLiteral("-platform is for the window") << true;
    }

    void badValuesAreRefusedAndNothingIsWritten()
    {
        QFETCH(QStringList, commandLine);
        QFETCH(QString, message);
        QFETCH(bool, usage);
        commandLine.replaceInStrings(QStringLiteral("FILE"), path(QStringLiteral("sheets.pdf")));
        QProcessEnvironment environment = environmentWithoutDisplay();
        // Were a print tried after all, it would find no scheduler rather than the machine's.
        environment.insert(QStringLiteral("CUPS_SERVER"), path(QStringLiteral("no-scheduler.sock")));
        const CommandRun run = runLedgra(commandLine, environment);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.standardError.startsWith(QStringLiteral("ledgra: ") + message), qPrintable(run.standardError));
        QCOMPARE(run.standardError.contains(QStringLiteral("Usage: ledgra")), usage);
        QCOMPARE(run.standardOutput, QString());
        QCOMPARE(entriesIn(m_dir->path()), QStringList());
    }

    // Command lines that once ended in the toolkit's abort (exit 134) with no display, and
    // --help and --version in both spellings: each ends on its own, with its own exit code.
    void neverTheToolkitsAbort_data()
    {
        QTest::addColumn<QStringList>("commandLine");
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, or none
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("standardOutput"); // what it begins with
        QTest::addColumn<QString>("standardError");  // what a line of it begins with
        const QString usage = QStringLiteral("Usage: ledgra");
        const QString noDisplay = QStringLiteral("ledgra: no display for the window");
        QTest::newRow("no arguments") << QStringList() << QString() << 1 << QString() << noDisplay;
        QTest::newRow("-- alone") << arguments({"--"}) << QString() << 1 << QString() << noDisplay;
        QTest::newRow("the toolkit's options only")
            << arguments({"-style", "fusion", "-reverse"}) << QString() << 1 << QString() << noDisplay;
        QTest::newRow("a platform that cannot start")
            << QStringList() << QStringLiteral("no-such-platform") << 1 << QString()
            << QStringLiteral("ledgra: the window could not open its display (QT_QPA_PLATFORM=no-such-platform)");
        QTest::newRow("-h") << arguments({"-h"}) << QString() << 0 << usage << QString();
        QTest::newRow("--help") << arguments({"--help"}) << QString() << 0 << usage << QString();
        QTest::newRow("-v") << arguments({"-v"}) << QString() << 0 << QStringLiteral("ledgra 4.0\n") << QString();
        QTest::newRow("--version")
            << arguments({"--version"}) << QString() << 0 << QStringLiteral("ledgra 4.0\n") << QString();
        QTest::newRow("a file name alone")
            << arguments({"out.pdf"}) << QString() << 2 << QString() << QStringLiteral("Usage: ledgra");
        QTest::newRow("-output") << arguments({"-output", "x.pdf"}) << QString() << 0 << QString() << QString();
    }

    void neverTheToolkitsAbort()
    {
        QFETCH(QStringList, commandLine);
        QFETCH(QString, platform);
        QFETCH(int, exitCode);
        QFETCH(QString, standardOutput);
        QFETCH(QString, standardError);
        QProcessEnvironment environment = environmentWithoutDisplay();
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        QProcess process;
        prepareLedgra(process, commandLine, environment);
        process.setWorkingDirectory(m_dir->path());
        process.start();
        const CommandRun run = finishRun(process);
        QVERIFY(run.finished);
        QVERIFY2(run.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.standardError)));
        QVERIFY2(run.standardOutput.startsWith(standardOutput), qPrintable(run.standardOutput));
        if (standardOutput.isEmpty())
            QCOMPARE(run.standardOutput, QString());
        if (standardError.isEmpty()) {
            QCOMPARE(run.standardError, QString());
        } else {
            // A display that fails is told in one line of ours, which names the ways without
            // one; the toolkit may say why above it.
            const QStringList lines = run.standardError.split(u'\n');
            const auto line = std::find_if(lines.begin(), lines.end(),
                                           [&](const QString &l) { return l.startsWith(standardError); });
            QVERIFY2(line != lines.end(), qPrintable(run.standardError));
            if (exitCode == 1) {
                QVERIFY2(line->contains(QStringLiteral("--output")) && line->contains(QStringLiteral("--print")),
                         qPrintable(*line));
                QCOMPARE(line + 2, lines.end()); // the last line, ended
            }
        }
        if (commandLine.contains(QStringLiteral("-output"))) {
            const QString fault = sheetsFault(path(QStringLiteral("x.pdf")), 1, pageSizeInPoints(path(QStringLiteral("x.pdf"))),
                                              600, ScoreKind::Full, 2);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    void helpNamesEveryOptionAndItsLimits()
    {
        const CommandRun help = runLedgra({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        for (const char *text : {"--output", "--print", "--sheets", "--short", "--stave-width", "--paper",
                                 "--resolution", "--printer", "--copies", "-h, --help", "-v, --version",
                                 "1 to 500", "1 to 10", "1 to 999", "72 to 4800", "\"--\""})
            QVERIFY2(help.standardOutput.contains(QString::fromLatin1(text)), text);
    }

    // The lowest and the highest value of every option of --output give the sheets asked for.
    void lowestAndHighestValues_data()
    {
        QTest::addColumn<int>("sheets");
        QTest::addColumn<int>("staveWidth");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<bool>("readBack"); // rasterised to check the lines; 4800 dpi is too large
        QTest::newRow("lowest") << 1 << 1 << 72 << true;
        QTest::newRow("highest") << 500 << 10 << 4800 << false;
    }

    void lowestAndHighestValues()
    {
        QFETCH(int, sheets);
        QFETCH(int, staveWidth);
        QFETCH(int, dpi);
        QFETCH(bool, readBack);
        const QString pdf = path(QStringLiteral("sheets.pdf"));
        const CommandRun run = runLedgra({QStringLiteral("--output"), pdf, QStringLiteral("--paper"), QStringLiteral("A4"),
                                          QStringLiteral("--sheets"), QString::number(sheets),
                                          QStringLiteral("--stave-width"), QString::number(staveWidth),
                                          QStringLiteral("--resolution"), QString::number(dpi)});
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));
        QCOMPARE(pageCount(pdf), sheets);
        const QSizeF last = pageSizeInPoints(pdf, sheets);
        QVERIFY2(std::abs(last.width() - kA4.width()) < 0.5 && std::abs(last.height() - kA4.height()) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(last.width()).arg(last.height())));
        if (readBack) {
            const QString fault = sheetsFault(pdf, sheets, kA4, dpi, ScoreKind::Full, staveWidth);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    // "-" and /dev/stdout write into the descriptor the program was given: a pipe gets the
    // whole PDF, and a file opened for appending keeps what it held before.
    void standardOutputIsWrittenInto_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("intoAFile");
        QTest::newRow("- into a pipe") << QStringLiteral("-") << false;
        QTest::newRow("/dev/stdout into a pipe") << QStringLiteral("/dev/stdout") << false;
        QTest::newRow("- into a file opened for appending") << QStringLiteral("-") << true;
        QTest::newRow("/dev/stdout into a file opened for appending") << QStringLiteral("/dev/stdout") << true;
    }

    void standardOutputIsWrittenInto()
    {
        QFETCH(QString, name);
        QFETCH(bool, intoAFile);
        const QString appended = path(QStringLiteral("appended"));
        const QByteArray before("what the file held\n");
        QProcess process;
        prepareLedgra(process, {QStringLiteral("--output"), name, QStringLiteral("--sheets"), QStringLiteral("2")});
        process.setWorkingDirectory(m_dir->path());
        if (intoAFile) {
            writeFile(appended, before);
            process.setStandardOutputFile(appended, QIODevice::Append);
        }
        const auto [kindBefore, inodeBefore] = fileKind(appended);
        process.start();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QByteArray written = intoAFile ? contentsOf(appended) : process.readAllStandardOutput();
        if (intoAFile) {
            QVERIFY2(written.startsWith(before), written.left(40).constData());
            QCOMPARE(fileKind(appended), std::make_pair(kindBefore, inodeBefore));
            written.remove(0, before.size());
        }
        // Nothing else made: no file named "-", no temporary file.
        QCOMPARE(entriesIn(m_dir->path()), intoAFile ? QStringList{QStringLiteral("appended")} : QStringList());
        const QString pdf = path(QStringLiteral("read.pdf"));
        writeFile(pdf, written);
        const QString fault = sheetsFault(pdf, 2, pageSizeInPoints(pdf), 600, ScoreKind::Full, 2);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A PDF is no text for a terminal's screen: standard output on a terminal is refused, by any
    // name that reaches it as the program's own descriptor, and nothing shows on the terminal.
    void standardOutputOnATerminalIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("told");
        QTest::newRow("-") << QStringLiteral("-") << QStringLiteral("standard output");
        QTest::newRow("/dev/stdout") << QStringLiteral("/dev/stdout") << QStringLiteral("standard output");
    }

    void standardOutputOnATerminalIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, told);
        int terminal = -1;
        int screen = -1;
        QCOMPARE(openpty(&screen, &terminal, nullptr, nullptr, nullptr), 0);
        const auto closeScreen = qScopeGuard([screen] { close(screen); });
        QCOMPARE(fcntl(terminal, F_SETFD, FD_CLOEXEC), 0);
        QCOMPARE(fcntl(screen, F_SETFD, FD_CLOEXEC), 0);
        // What reaches the terminal, read as it comes so that a program that writes there never
        // waits for room; the reading ends when the program, the terminal's last user, has ended.
        QByteArray shown;
        std::thread reader([screen, &shown] {
            char buffer[4096];
            for (ssize_t n; (n = read(screen, buffer, sizeof buffer)) > 0;)
                shown.append(buffer, n);
        });
        QProcess process;
        prepareLedgra(process, {QStringLiteral("--output"), name});
        process.setWorkingDirectory(m_dir->path());
        process.setChildProcessModifier([terminal] { dup2(terminal, STDOUT_FILENO); });
        process.start();
        close(terminal);
        const CommandRun run = finishRun(process, 20000);
        reader.join();
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.standardError.startsWith(QStringLiteral("ledgra: cannot write %1: ").arg(told))
                     && run.standardError.contains(QStringLiteral("terminal")),
                 qPrintable(run.standardError));
        QVERIFY2(shown.isEmpty(), shown.left(40).constData());
        QCOMPARE(entriesIn(m_dir->path()), QStringList());
    }

    // An existing FIFO is written into, for its reader, and stays a FIFO.
    void fifoIsWrittenIntoForItsReader()
    {
        const QString fifo = path(QStringLiteral("sheets.fifo"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QByteArray received;
        std::atomic<bool> programEnded = false;
        // The reader opens after the program has started, so the program waits for it. It
        // never blocks: a program that replaced the FIFO instead would leave it waiting.
        std::thread reader([&fifo, &received, &programEnded] {
            QThread::msleep(300);
            const int fd = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            for (char buffer[65536]; fd >= 0;) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0)
                    received.append(buffer, n);
                else if ((n == 0 && !received.isEmpty()) || programEnded || (n < 0 && errno != EAGAIN))
                    break; // the writer closed it, or never came
                else
                    QThread::msleep(20);
            }
            if (fd >= 0)
                close(fd);
        });
        const CommandRun run = runLedgra({QStringLiteral("--output"), fifo, QStringLiteral("--short")});
        programEnded = true;
        reader.join();
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));
        QCOMPARE(fileKind(fifo).first, mode_t(S_IFIFO));
        QCOMPARE(entriesIn(m_dir->path()), QStringList{QStringLiteral("sheets.fifo")});
        const QString pdf = path(QStringLiteral("read.pdf"));
        writeFile(pdf, received);
        const QString fault = sheetsFault(pdf, 1, pageSizeInPoints(pdf), 600, ScoreKind::Short, 2);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A FIFO nobody reads is waited on, and Ctrl+C ends the wait: nothing written, the FIFO kept.
    void fifoWithoutAReaderStopsOnCtrlC()
    {
        const QString fifo = path(QStringLiteral("sheets.fifo"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcess process;
        prepareLedgra(process, {QStringLiteral("--output"), fifo});
        raiseAtStart(process, SIGINT);
        process.start();
        const CommandRun run = finishRun(process, 20000);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 128 + SIGINT);
        QCOMPARE(run.standardError, QStringLiteral("ledgra: stopped: nothing was written into %1\n").arg(fifo));
        QCOMPARE(fileKind(fifo).first, mode_t(S_IFIFO));
    }

    // Ctrl+C and SIGTERM both: the command stops once, with the status of the first signal
    // taken. Both are there as it starts, and the first taken is the lower, SIGINT.
    void theFirstSignalSetsTheExitStatus()
    {
        const QString pdf = path(QStringLiteral("sheets.pdf"));
        QProcess process;
        prepareLedgra(process, {QStringLiteral("--output"), pdf, QStringLiteral("--sheets"), QStringLiteral("3")});
        raiseAtStart(process, SIGTERM, SIGINT);
        process.start();
        const CommandRun run = finishRun(process, 20000);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 128 + SIGINT);
        QCOMPARE(run.standardError, QStringLiteral("ledgra: stopped: %1 was not written\n").arg(pdf));
        QCOMPARE(entriesIn(m_dir->path()), QStringList());
    }

    // A device is written into and stays the device; as root this once replaced /dev/null with a
    // regular file. Root gets a null device of its own in the test's folder, so that a program
    // with that fault spoils no device of the machine; anyone else cannot replace /dev/null.
    void deviceStaysADevice()
    {
        QString device = QStringLiteral("/dev/null");
        if (geteuid() == 0) {
            device = path(QStringLiteral("null"));
            if (mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0
                || QFile(device).open(QIODevice::WriteOnly) == false)
                QSKIP("this machine lets root make no null device of its own");
        }
        const auto before = fileKind(device);
        QCOMPARE(before.first, mode_t(S_IFCHR));
        const CommandRun run = runLedgra({QStringLiteral("--output"), device, QStringLiteral("--sheets"), QStringLiteral("3")});
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));
        QCOMPARE(fileKind(device), before);
    }

    // A device node that no driver serves is refused at once, not waited on as a FIFO without
    // its reader is: "ledgra --output /dev/lp0" on a machine without a printer port. Making the
    // node takes root.
    void aDeviceWithoutADriverIsRefusedAtOnce()
    {
        const QString device = path(QStringLiteral("lp0"));
        if (mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(0, 0)) != 0)
            QSKIP("making a device node takes root");
        QProcess process;
        prepareLedgra(process, {QStringLiteral("--output"), device});
        process.start();
        const CommandRun run = finishRun(process, 20000);
        QVERIFY2(run.finished, "still waiting after 20 s");
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.standardError,
                 QStringLiteral("ledgra: cannot write %1: %2\n").arg(device, QString::fromLocal8Bit(std::strerror(ENXIO))));
        QCOMPARE(fileKind(device).first, mode_t(S_IFCHR));
    }

    // A regular file is replaced by a new, complete one: one that shares its old contents (a
    // hard link) keeps them, and no temporary file is left.
    void regularFileIsReplacedWhole()
    {
        const QString pdf = path(QStringLiteral("sheets.pdf"));
        const QString link = path(QStringLiteral("old-sheets.pdf"));
        writeFile(pdf, "the old sheets");
        QCOMPARE(::link(QFile::encodeName(pdf).constData(), QFile::encodeName(link).constData()), 0);
        const CommandRun run = runLedgra({QStringLiteral("--output"), pdf, QStringLiteral("--sheets"), QStringLiteral("2")});
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));
        QCOMPARE(contentsOf(link), QByteArray("the old sheets"));
        QCOMPARE(fileKind(pdf).first, mode_t(S_IFREG));
        QCOMPARE(entriesIn(m_dir->path()), (QStringList{QStringLiteral("old-sheets.pdf"), QStringLiteral("sheets.pdf")}));
        const QString fault = sheetsFault(pdf, 2, pageSizeInPoints(pdf), 600, ScoreKind::Full, 2);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void unwritableOutputLeavesNoFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("leftInTheTestFolder");
        QTest::newRow("folder that does not exist") << QStringLiteral("missing") << QStringList();
        // A file where a folder should be stops root as much as anyone.
        QTest::newRow("path through a file") << QStringLiteral("plain") << QStringList{QStringLiteral("plain")};
        QTest::newRow("folder that takes no writes") << QStringLiteral("locked") << QStringList{QStringLiteral("locked")};
    }

    void unwritableOutputLeavesNoFile()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, leftInTheTestFolder);
        if (folder == QLatin1String("plain"))
            writeFile(path(folder), "not a folder");
        const QString pdf = path(folder + QStringLiteral("/sheets.pdf"));
        const QStringList arguments{QStringLiteral("--output"), pdf, QStringLiteral("--sheets"), QStringLiteral("5")};
        CommandRun run;
        if (folder == QLatin1String("locked")) {
            QVERIFY(QDir(m_dir->path()).mkdir(folder));
            QVERIFY(QFile::setPermissions(path(folder), QFile::ReadOwner | QFile::ExeOwner));
            // Permission bits do not stop root: for root the folder is a read-only mount.
            if (geteuid() == 0) {
                const std::optional<CommandRun> readOnly = runLedgraWithReadOnlyFolder(path(folder), arguments);
                if (!readOnly)
                    QSKIP("this machine lets root make no mount namespace with a read-only bind mount");
                run = *readOnly;
            } else {
                run = runLedgra(arguments);
            }
        } else {
            run = runLedgra(arguments);
        }
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.standardError.startsWith(QStringLiteral("ledgra: cannot write %1: ").arg(pdf)),
                 qPrintable(run.standardError));
        QCOMPARE(entriesIn(m_dir->path()), leftInTheTestFolder);
    }

    // A write that fails part way (here the file-size limit, which binds root too) or a signal
    // while the file is written: the file that was there stays as it was, and nothing else is
    // left beside it.
    void failedOrStoppedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("signalled");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("file too large") << false << 1 << QStringLiteral("ledgra: cannot write %1: ");
        QTest::newRow("SIGTERM") << true << 128 + SIGTERM << QStringLiteral("ledgra: stopped: %1 was not written\n");
    }

    void failedOrStoppedWriteKeepsTheOldFile()
    {
        QFETCH(bool, signalled);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString pdf = path(QStringLiteral("sheets.pdf"));
        writeFile(pdf, "the old sheets");
        QProcess process;
        prepareLedgra(process, {QStringLiteral("--output"), pdf, QStringLiteral("--sheets"), QStringLiteral("500")});
        if (signalled) {
            // It comes while the file is open, before its first page.
            raiseAtStart(process, SIGTERM);
        } else {
            // 500 sheets take some hundred kilobytes.
            process.setChildProcessModifier([] {
                const rlimit limit{32768, 32768};
                setrlimit(RLIMIT_FSIZE, &limit);
                signal(SIGXFSZ, SIG_IGN);
            });
        }
        process.start();
        const CommandRun run = finishRun(process);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.standardError.startsWith(message.arg(pdf)), qPrintable(run.standardError));
        QCOMPARE(contentsOf(pdf), QByteArray("the old sheets"));
        QCOMPARE(entriesIn(m_dir->path()), QStringList{QStringLiteral("sheets.pdf")});
    }
};

QTEST_GUILESS_MAIN(CommandLineFileTest)
#include "CommandLineFileTest.moc"
