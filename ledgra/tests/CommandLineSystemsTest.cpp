// Pages of systems of staves written by --output, read back as a printer would see them: every
// line's place, thickness and colour, the bar lines of each system, the staff height on paper
// in millimetres, and the command lines refused before anything is written.
#include "ledgra/layout/SheetLayout.h"
#include "ledgra/layout/SystemsLayout.h"
#include "ledgra/tests/LedgraCommand.h"
#include "print/tests/PageReadback.h"
#include "print/tests/RuledPageCheck.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <cmath>
#include <numeric>

using namespace print::testing;
using namespace ledgra::testing;
using ledgra::SystemsLayout;
using ledgra::SystemsPage;

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so SystemsPage has to be
// known to it before it can be a column. The declaration stands at global scope because the macro
// specialises a template of Qt's own.
Q_DECLARE_METATYPE(SystemsPage)

namespace {

// The dots the PDF writer lays a whole page out in, as Qt's page layout has them.
QSize pageDots(QPageSize::PageSizeId paper, int dpi)
{
    // With null margins the paint rectangle is the whole page, so its size is the full paper in
    // dots. The tests use this one size both to compute the expected lines and as the area to be
    // searched for ink.
    return QPageLayout(QPageSize(paper), QPageLayout::Portrait, QMarginsF()).paintRectPixels(dpi).size();
}

// The two score kinds seen as systems of one staff without bar lines, so that their lines are
// read back in colour the same way.
SystemsLayout asSystems(const ledgra::SheetLayout &sheet)
{
    SystemsLayout layout;
    layout.left = sheet.left;
    layout.right = sheet.right;
    // Lines are taken five at a time, and the condition i + 5 <= size keeps the slice inside the
    // vector: of 12 lines, 0 to 4 and 5 to 9 would become systems and the last two would be left
    // out. An empty sheet gives no systems.
    for (std::size_t i = 0; i + 5 <= sheet.lines.size(); i += 5) {
        const std::vector<int> staff(sheet.lines.begin() + long(i), sheet.lines.begin() + long(i) + 5);
        // Each system holds a single staff, so its top and bottom are that staff's own first and
        // last lines. No bar lines are filled in, and the page check then expects none.
        layout.systems.push_back({{staff}, staff.front(), staff.back()});
    }
    return layout;
}

QStringList entriesIn(const QString &folder)
{
    // QDir::System is what makes a FIFO appear in the listing on Unix, and QDir::Hidden shows a
    // temporary file whose name starts with a dot. Sorting by name lets the result be compared
    // with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// Runs the ledgra command as a separate process for each data row and judges it from outside: exit
// code, standard error, the PDF read back and what is left in the folder. Each _data slot fills
// the table for the test slot of the same name.
class CommandLineSystemsTest final : public QObject
{
    Q_OBJECT

private:
    // Optional so that every row can have a directory of its own: init() creates it and cleanup()
    // destroys it. path() dereferences it unchecked and may therefore be called only between the
    // two.
    std::optional<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }

private slots:
    // QtTest calls this before every data row, not once for each function, so no row sees files of
    // the one before it. If the directory cannot be made, the row's test function is not run.
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }

    // Destroying the QTemporaryDir removes the directory with everything the command wrote into
    // it, also after a failed row.
    void cleanup() { m_dir.reset(); }

    // Each row: the options, the page they should give (systems, staves, staff height, bars),
    // how many systems that makes on the paper, and the pen.
    void systemsAreRuledAsAsked_data()
    {
        // The page column repeats in numbers what the options say in words: staves of a system,
        // systems, staff height in hundredths of a millimetre, bars. Zero systems or zero height
        // stands for an option that was not given, and the systems column then holds the count the
        // paper is expected to take.
        QTest::addColumn<QStringList>("options");
        // The paper size travels as a plain int and is cast back to QPageSize::PageSizeId by the
        // test.
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<SystemsPage>("page");
        QTest::addColumn<int>("systems");
        // Rows without --stave-width expect a pen of 2 dots.
        QTest::addColumn<int>("pen");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<int>("sheets");
        const QRgb black = qRgb(0, 0, 0);
        // At the full score's step a system of s steps takes n·s + 5(n − 1) of its 103 steps.
        QTest::newRow("piano, 4 bars, A4 at 300 dpi")
            << arguments({"--layout", "piano", "--bars", "4", "--paper", "A4", "--resolution", "300"}) << int(QPageSize::A4)
            << 300 << SystemsPage{{5, 5}, 0, 0, 4} << 6 << 2 << black << 1;
        // Letter is 279.4 mm: 134 steps of 1.875 mm between the margins, 4 choir systems of 28.
        QTest::newRow("choir, 7.5 mm, 2 bars, grey, pen 3, Letter at 600 dpi")
            << arguments({"--layout", "choir", "--staff-height", "7.5", "--bars", "2", "--line-colour", "grey",
                          "--stave-width", "3", "--paper", "Letter", "--resolution", "600"})
            << int(QPageSize::Letter) << 600 << SystemsPage{{5, 5, 5, 5}, 0, 750, 2} << 4 << 3 << qRgb(128, 128, 128) << 1;
        // A guitar system takes 4 + 4 + 5 = 13 steps, so six of them take 6·13 + 5·5 = 103, the
        // whole height to the last step. The colour name in mixed case and the paper in lower case
        // must be accepted as well, and both sheets must carry the same lines.
        QTest::newRow("guitar, 4 bars, steelblue, 2 sheets, A4 at 300 dpi")
            << arguments({"--layout", "guitar", "--bars", "4", "--line-colour", "SteelBlue", "--sheets", "2",
                          "--paper", "a4", "--resolution", "300"})
            << int(QPageSize::A4) << 300 << SystemsPage{{5, 6}, 0, 0, 4} << 6 << 2 << qRgb(70, 130, 180) << 2;
        // A tablature staff of six lines takes 5 steps: ten systems need 50 + 45 = 95 of the 103,
        // eleven would need 105. The row also covers the other spelling of the colour option and a
        // hexadecimal colour in capitals.
        QTest::newRow("tab, 16 bars, #4080c0, Letter at 300 dpi")
            << arguments({"--layout", "tab", "--bars", "16", "--line-color", "#4080C0", "--paper", "Letter",
                          "--resolution", "300"})
            << int(QPageSize::Letter) << 300 << SystemsPage{{6}, 0, 0, 16} << 10 << 2 << qRgb(0x40, 0x80, 0xc0) << 1;
        // A single line has no height of its own, so the system takes 4 + 4 + 0 = 8 steps. Eight
        // systems need 64 + 35 = 99 steps, nine would need 112.
        QTest::newRow("a staff and a percussion line, 3 bars reaching beyond the line")
            << arguments({"--system", "5+1", "--bars", "3", "--paper", "A4", "--resolution", "300"}) << int(QPageSize::A4)
            << 300 << SystemsPage{{5, 1}, 0, 0, 3} << 8 << 2 << black << 1;
        // Here the count is asked for rather than filled up. With a step of 1.5 mm a four-line
        // staff takes 3 steps, so eight systems need 24 + 35 = 59 steps, or 88.5 mm, far less than
        // the page has.
        QTest::newRow("bass tablature, 8 systems of 6 mm, 1 bar, lightgrey")
            << arguments({"--system", "4", "--systems", "8", "--staff-height", "6", "--bars", "1", "--line-colour",
                          "lightgrey", "--paper", "A4", "--resolution", "300"})
            << int(QPageSize::A4) << 300 << SystemsPage{{4}, 8, 600, 1} << 8 << 2 << qRgb(211, 211, 211) << 1;
        // At the full score's step this would need 24·4 + 5·23 = 211 steps where there are 103, so
        // the step has to shrink. The thinnest pen used in the table goes with it.
        QTest::newRow("24 staves, smaller than the full score's to fit, pen 1")
            << arguments({"--system", "5", "--systems", "24", "--stave-width", "1", "--paper", "A4", "--resolution", "300"})
            << int(QPageSize::A4) << 300 << SystemsPage{{5}, 24, 0, 0} << 24 << 1 << black << 1;
    }

    void systemsAreRuledAsAsked()
    {
        QFETCH(QStringList, options);
        QFETCH(int, paper);
        QFETCH(int, dpi);
        QFETCH(SystemsPage, page);
        QFETCH(int, systems);
        QFETCH(int, pen);
        QFETCH(QRgb, colour);
        QFETCH(int, sheets);
        const QString pdf = path(QStringLiteral("systems.pdf"));
        const CommandRun run = runLedgra(QStringList{QStringLiteral("--output"), pdf} + options);
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));
        // A successful run must also be silent, so a warning on standard error fails the row
        // although the exit code is 0.
        QCOMPARE(run.standardError, QString());
        // Checked before the pages are read, so that the loop below asks only for pages that
        // exist.
        QCOMPARE(pageCount(pdf), sheets);

        const QSize dots = pageDots(QPageSize::PageSizeId(paper), dpi);
        // The expected lines come from layOutSystems, called with the same dots, resolution and
        // page as the command was asked for. The count of systems is compared with the number
        // written in the row, which does not depend on that function.
        const auto fit = ledgra::layOutSystems(dots.width(), dots.height(), dpi, page);
        // The layout is optional and empty when the systems do not fit, so it has to be tested
        // before it is dereferenced.
        QVERIFY(fit.layout);
        QCOMPARE(int(fit.layout->systems.size()), systems);
        for (int sheet = 1; sheet <= sheets; ++sheet) {
            // The check returns an empty string when the page agrees and a description of the
            // first disagreement otherwise. Pages count from 1.
            const QString fault = systemsPageFault(pdf, sheet, dpi, QRect(QPoint(), dots), *fit.layout, pen, colour);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(sheet).arg(fault)));
        }
    }

    // A colour applies to the two score kinds too; their lines stay where their own rules put
    // them.
    void scoreKindsTakeALineColour_data()
    {
        // No --stave-width is given in either row, so the test expects the usual pen of 2 dots.
        // The rows use one spelling of the colour option each.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<ledgra::ScoreKind>("kind");
        QTest::newRow("full score") << arguments({"--line-colour", "grey"}) << ledgra::ScoreKind::Full;
        QTest::newRow("short score") << arguments({"--line-color", "grey", "--short"}) << ledgra::ScoreKind::Short;
    }

    void scoreKindsTakeALineColour()
    {
        QFETCH(QStringList, options);
        QFETCH(ledgra::ScoreKind, kind);
        const QString pdf = path(QStringLiteral("grey.pdf"));
        const CommandRun run = runLedgra(QStringList{QStringLiteral("--output"), pdf, QStringLiteral("--paper"),
                                                     QStringLiteral("A4"), QStringLiteral("--resolution"),
                                                     QStringLiteral("300")}
                                         + options);
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));
        const QSize dots = pageDots(QPageSize::A4, 300);
        // sheetLayout gives the lines by the score kind's own rules, and asSystems only regroups
        // them. A colour option that moved a line would therefore show up here as a fault.
        const QString fault = systemsPageFault(pdf, 1, 300, QRect(QPoint(), dots),
                                               asSystems(ledgra::sheetLayout(dots.width(), dots.height(), kind)), 2,
                                               qRgb(128, 128, 128));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The staff height asked for, from the middle of the top line to the middle of the bottom
    // one, is on paper within one printer dot, at 300 and 600 dpi, on A4 and Letter; tablature
    // lines keep the staff's step.
    void staffHeightIsTrueOnPaper_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("millimetres");
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<std::vector<int>>("staves");
        // Crossed with two papers and two resolutions, the four sizes make 16 rows. The 3 and 12
        // mm entries are the ends of the range that --staff-height takes.
        const struct
        {
            const char *layout;
            const char *millimetres;
            std::vector<int> staves;
        } sizes[] = {{"guitar", "7.5", {5, 6}}, {"choir", "6.35", {5, 5, 5, 5}}, {"tab", "12", {6}}, {"piano", "3", {5, 5}}};
        for (const auto &size : sizes) {
            for (const char *paper : {"A4", "Letter"}) {
                for (const int dpi : {300, 600}) {
                    // addRow formats the row's name like printf, which keeps the 16 names
                    // distinct.
                    QTest::addRow("%s at %s mm on %s at %d dpi", size.layout, size.millimetres, paper, dpi)
                        << QString::fromLatin1(size.layout) << QString::fromLatin1(size.millimetres)
                        << QString::fromLatin1(paper) << dpi << size.staves;
                }
            }
        }
    }

    void staffHeightIsTrueOnPaper()
    {
        QFETCH(QString, layout);
        QFETCH(QString, millimetres);
        QFETCH(QString, paper);
        QFETCH(int, dpi);
        QFETCH(std::vector<int>, staves);
        const QString pdf = path(QStringLiteral("staves.pdf"));
        const CommandRun run = runLedgra({QStringLiteral("--output"), pdf, QStringLiteral("--layout"), layout,
                                          QStringLiteral("--staff-height"), millimetres, QStringLiteral("--paper"), paper,
                                          QStringLiteral("--resolution"), QString::number(dpi)});
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.standardError));

        // The page is rendered at the resolution it was written for, so one pixel is one printer
        // dot and the tolerance below can be given in dots.
        const PageImage image(pdf, 1, dpi);
        // A strip 8 dots wide down the middle of the page is enough to find every stave line. No
        // --bars is passed in these runs, so no bar line is asked for that could cross the strip.
        const auto lines = image.horizontalLines(QRect(image.size().width() / 2, 0, 8, image.size().height()), qRgb(0, 0, 0));
        const int perSystem = std::accumulate(staves.begin(), staves.end(), 0);
        // Zero lines would also be divisible, hence the separate test for an empty list. Whole
        // systems only, such as multiples of 11 for the guitar, also keep the index first + count
        // - 1 below within the list.
        QVERIFY2(!lines.empty() && lines.size() % perSystem == 0, qPrintable(QString::number(lines.size())));
        // 7.5 mm at 300 dpi is 7.5 / 25.4 · 300 = 88.58 dots. The value stays unrounded, so the
        // tolerance covers the rounding of the printed lines alone.
        const double staffDots = millimetres.toDouble() / 25.4 * dpi;
        // The loop has no step of its own: first moves on by each staff's line count inside, and
        // the staves repeat for every system down the page.
        for (std::size_t first = 0; first < lines.size();) {
            for (const int count : staves) {
                // Measured between line centres, so the pen's thickness does not enter into it.
                const double height = lines[first + count - 1].centre - lines[first].centre;
                // The height asked for spans the four spaces of a five-line staff, and other
                // staves keep the same step. Six tablature lines have five spaces: at 7.5 mm and
                // 300 dpi, 88.58 · 5 / 4 = 110.73 dots.
                const double expected = staffDots * (count - 1) / 4;
                QVERIFY2(std::abs(height - expected) <= 1.0,
                         qPrintable(QStringLiteral("the staff of %1 lines from %2 is %3 dots high, exactly %4")
                                        .arg(count).arg(lines[first].centre).arg(height).arg(expected)));
                first += std::size_t(count);
            }
        }
    }

    // Command lines refused before anything is written, with the usage where the command line
    // itself is wrong rather than a value.
    void refusedWithNothingWritten_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("usage");
        // These texts are only the beginnings of the messages. The test compares with startsWith,
        // so whatever follows them is left open.
        const QString system = QStringLiteral("--system takes the line counts of a system's staves");
        const QString height = QStringLiteral("--staff-height takes millimetres from 3 to 12");
        const QString colour = QStringLiteral("--line-colour takes a colour name");
        QTest::newRow("a staff of 7 lines") << arguments({"--system", "5+7"}) << system << false;
        QTest::newRow("a staff of no lines") << arguments({"--system", "0"}) << system << false;
        QTest::newRow("a + with nothing after it") << arguments({"--system", "5+"}) << system << false;
        // One staff more than the 24 that a page can take.
        QTest::newRow("25 staves in a system")
            << arguments({"--system", "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1"}) << system << false;
        QTest::newRow("an unknown layout")
            << arguments({"--layout", "organ"})
            << QStringLiteral("--layout takes piano, choir, guitar or tab, not \"organ\"") << false;
        QTest::newRow("no system a page")
            << arguments({"--layout", "piano", "--systems", "0"}) << QStringLiteral("--systems takes a whole number from 1 to 24") << false;
        // Seven choir systems would be 7·4 = 28 staves; six make exactly the 24 allowed. The
        // message names the largest count for this system, not the general limit of 24.
        QTest::newRow("more staves than a page takes")
            << arguments({"--layout", "choir", "--systems", "7"})
            << QStringLiteral("--systems takes at most 6 systems of 5+5+5+5 (24 staves a page), not \"7\"") << false;
        // 2.99 and 12.01 lie one hundredth outside the range, the finest step that can be typed,
        // since a third decimal is refused below.
        QTest::newRow("staff height below 3 mm") << arguments({"--layout", "tab", "--staff-height", "2.99"}) << height << false;
        QTest::newRow("staff height above 12 mm") << arguments({"--layout", "tab", "--staff-height", "12.01"}) << height << false;
        QTest::newRow("staff height with a comma") << arguments({"--layout", "tab", "--staff-height", "7,5"}) << height << false;
        QTest::newRow("staff height with three decimals")
            << arguments({"--layout", "tab", "--staff-height", "7.125"}) << height << false;
        QTest::newRow("17 bars")
            << arguments({"--layout", "tab", "--bars", "17"}) << QStringLiteral("--bars takes a whole number from 0 to 16") << false;
        QTest::newRow("an unknown colour") << arguments({"--line-colour", "greyish"}) << colour << false;
        QTest::newRow("an invisible colour") << arguments({"--line-colour", "transparent"}) << colour << false;
        QTest::newRow("a short colour code") << arguments({"--line-color", "#888"}) << colour << false;
        QTest::newRow("a colour with alpha") << arguments({"--line-colour", "#80808080"}) << colour << false;
        // From here on each value would be good by itself and the combination is wrong, so the
        // usage is expected too.
        QTest::newRow("a layout and a system")
            << arguments({"--layout", "piano", "--system", "5+5"})
            << QStringLiteral("--layout and --system cannot be used together") << true;
        QTest::newRow("a short score and a layout")
            << arguments({"--short", "--layout", "piano"}) << QStringLiteral("--short and --layout cannot be used together")
            << true;
        QTest::newRow("bars with a score kind")
            << arguments({"--bars", "4"}) << QStringLiteral("--bars needs --system or --layout") << true;
        QTest::newRow("a staff height with a score kind")
            << arguments({"--short", "--staff-height", "7"}) << QStringLiteral("--staff-height needs --system or --layout")
            << true;
        // Both spellings count as one option, and the message names it in the first spelling even
        // though the second one was the repetition.
        QTest::newRow("colour spelt twice")
            << arguments({"--line-colour", "grey", "--line-color", "grey"})
            << QStringLiteral("--line-colour is given more than once") << true;
        // A4 at 600 dpi: 267.7 mm between the margins; 12 mm staves have a step of 3 mm, a
        // choir system takes 28 steps, two of them 61 and three 94.
        QTest::newRow("three choir systems of 12 mm on A4")
            << arguments({"--layout", "choir", "--staff-height", "12", "--systems", "3"})
            << QStringLiteral("3 systems of 5+5+5+5 with staves 12 mm high do not fit on A4; 2 fit\n") << false;
        // Twelve staves with eleven gaps of 4 steps take 48 + 44 = 92 steps, or 276 mm at 3 mm a
        // step, more than the 267.7 mm between the margins. As not even one system fits, the
        // message has its own wording. The line break in the expected text makes sure that nothing
        // follows on that line.
        QTest::newRow("a system of 12 staves of 12 mm on A4")
            << arguments({"--system", "5+5+5+5+5+5+5+5+5+5+5+5", "--staff-height", "12"})
            << QStringLiteral("no system of 5+5+5+5+5+5+5+5+5+5+5+5 with staves 12 mm high fits on A4\n") << false;
    }

    void refusedWithNothingWritten()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        QFETCH(bool, usage);
        const QString pdf = path(QStringLiteral("sheets.pdf"));
        const CommandRun run = runLedgra(QStringList{QStringLiteral("--output"), pdf, QStringLiteral("--paper"),
                                                     QStringLiteral("A4")}
                                         + options);
        QVERIFY(run.finished);
        // Bad values, bad combinations and systems that do not fit all end with the same code 2;
        // only the usage text tells them apart.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.standardError.startsWith(QStringLiteral("ledgra: ") + message), qPrintable(run.standardError));
        QCOMPARE(run.standardError.contains(QStringLiteral("Usage: ledgra")), usage);
        // The folder must be quite empty, so neither a half-written PDF nor a hidden temporary
        // file may remain.
        QCOMPARE(entriesIn(m_dir->path()), QStringList());
    }

    // Systems that do not fit are refused before the output is opened: a FIFO that nobody reads
    // is not waited on, and a file that was there keeps what it held.
    void unfittingSystemsLeaveTheOutputUntouched()
    {
        const QString fifo = path(QStringLiteral("sheets.fifo"));
        // mkfifo returns 0 on success. The name goes through QFile::encodeName because the call
        // takes the path as the file system's bytes, not as a QString.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString file = path(QStringLiteral("sheets.pdf"));
        {
            // The inner scope closes the file, and so flushes it, before the command is run.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(old.write("the old sheets"), 14);
        }
        // One choir system at 12 mm takes 28 steps of 3 mm, 84 mm, and two take 61 steps, 183 mm,
        // which is more than the 148 mm height of A6. So the message must end by saying that 1
        // fits.
        const QStringList unfitting = arguments({"--layout", "choir", "--staff-height", "12", "--systems", "3",
                                                 "--paper", "A6"});
        for (const QString &output : {fifo, file}) {
            QProcess process;
            prepareLedgra(process, QStringList{QStringLiteral("--output"), output} + unfitting);
            process.start();
            // Opening a FIFO for writing blocks until somebody opens it for reading, which nobody
            // does here. A command that opened its output first would hang until the time limit
            // and come back as not finished.
            const CommandRun run = finishRun(process, 20000);
            QVERIFY2(run.finished, qPrintable(output));
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.standardError.endsWith(QStringLiteral("do not fit on A6; 1 fits\n")), qPrintable(run.standardError));
        }
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old sheets"));
        // The same two entries as before the runs: nothing was removed, replaced by another name
        // or left beside them.
        QCOMPARE(entriesIn(m_dir->path()), (QStringList{QStringLiteral("sheets.fifo"), QStringLiteral("sheets.pdf")}));
    }
};

// Creates a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(CommandLineSystemsTest)
#include "CommandLineSystemsTest.moc"
