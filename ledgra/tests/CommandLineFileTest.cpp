// The printer program's --output as a user runs it from a shell with no display: the PDF it
// writes, read back page by page as a printer would see it; its refusals; and files that
// cannot be written, which must leave nothing behind.
#include "LedgraCommand.h"
#include "PageReadback.h"
#include "RuledPageCheck.h"
#include "SheetLayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cmath>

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

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

} // namespace

class CommandLineFileTest final : public QObject
{
    Q_OBJECT

private:
    std::optional<QTemporaryDir> dir_;
    QString path(const QString &name) const { return dir_->filePath(name); }

private slots:
    void init()
    {
        dir_.emplace();
        QVERIFY(dir_->isValid());
    }

    void cleanup()
    {
        // A folder a row made read-only must be emptied all the same.
        QFile::setPermissions(path(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir_.reset();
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
        QCOMPARE(entriesIn(dir_->path()), QStringList{QStringLiteral("sheets.pdf")});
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
        QTest::newRow("missing value") << output({"--sheets"}) << QStringLiteral("--sheets needs a value") << true;
        QTest::newRow("output without a file")
            << arguments({"--output"}) << QStringLiteral("--output needs a value") << true;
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
        QCOMPARE(entriesIn(dir_->path()), QStringList());
    }

    void helpAndVersion()
    {
        const CommandRun help = runLedgra({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.standardOutput.startsWith(QStringLiteral("Usage: ledgra")), qPrintable(help.standardOutput));
        for (const char *option : {"--output", "--print", "--sheets", "--short", "--stave-width", "--paper",
                                   "--resolution", "--printer", "--copies", "--version"})
            QVERIFY2(help.standardOutput.contains(QString::fromLatin1(option)), option);
        QCOMPARE(help.standardError, QString());

        const CommandRun version = runLedgra({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.standardOutput, QStringLiteral("ledgra 4.0\n"));
        QCOMPARE(version.standardError, QString());
    }

    void unwritableOutputLeavesNoFile_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("refusedForRoot");
        QTest::addColumn<QStringList>("leftInTheTestFolder");
        QTest::newRow("folder that does not exist") << QStringLiteral("missing") << true << QStringList();
        // A file where a folder should be stops root as much as anyone.
        QTest::newRow("path through a file") << QStringLiteral("plain") << true << QStringList{QStringLiteral("plain")};
        QTest::newRow("folder without write permission")
            << QStringLiteral("locked") << false << QStringList{QStringLiteral("locked")};
    }

    void unwritableOutputLeavesNoFile()
    {
        QFETCH(QString, folder);
        QFETCH(bool, refusedForRoot);
        QFETCH(QStringList, leftInTheTestFolder);
        if (!refusedForRoot && geteuid() == 0)
            QSKIP("root writes into a folder whatever its permission bits; the path through a file "
                  "is the case refused for root too");
        if (folder == QLatin1String("plain"))
            writeFile(path(folder), "not a folder");
        if (folder == QLatin1String("locked")) {
            QVERIFY(QDir(dir_->path()).mkdir(folder));
            QVERIFY(QFile::setPermissions(path(folder), QFile::ReadOwner | QFile::ExeOwner));
        }
        const QString pdf = path(folder + QStringLiteral("/sheets.pdf"));
        const CommandRun run = runLedgra({QStringLiteral("--output"), pdf, QStringLiteral("--sheets"), QStringLiteral("5")});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.standardError.startsWith(QStringLiteral("ledgra: cannot write %1: ").arg(pdf)),
                 qPrintable(run.standardError));
        QCOMPARE(entriesIn(dir_->path()), leftInTheTestFolder);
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
            // The signal waits, blocked, for the program to look: it comes while the file is
            // open, before its first page.
            process.setChildProcessModifier([] {
                sigset_t terminate;
                sigemptyset(&terminate);
                sigaddset(&terminate, SIGTERM);
                sigprocmask(SIG_BLOCK, &terminate, nullptr);
                raise(SIGTERM);
            });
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
        QCOMPARE(entriesIn(dir_->path()), QStringList{QStringLiteral("sheets.pdf")});
    }
};

QTEST_GUILESS_MAIN(CommandLineFileTest)
#include "CommandLineFileTest.moc"
