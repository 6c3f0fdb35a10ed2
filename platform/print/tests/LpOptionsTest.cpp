// The lpoptions files as `lp` reads them: the lines, their options (against libcups' own
// parser), the default destination and each destination's saved options.
#include "print/core/LpOptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace print;

namespace {

// Both sides of a comparison have to be in one order, because == on the options goes position by
// position. Names that differ only in case count as equal here, and std::sort fixes no order
// between equals, so a list should hold each name once.
JobOptions sorted(JobOptions options)
{
    std::sort(options.begin(), options.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    return options;
}

// What libcups' cupsParseOptions makes of `text`, in its own order (by name).
JobOptions libcupsOptions(const QByteArray &text)
{
    // Has to start as null with a count of 0: cupsParseOptions adds to the array it is given and
    // allocates it as needed.
    cups_option_t *options = nullptr;
    const int count = cupsParseOptions(text.constData(), 0, &options);
    JobOptions parsed;
    // The names and values belong to the libcups array, so they are taken over before
    // cupsFreeOptions releases them.
    for (int i = 0; i < count; ++i)
        parsed.emplace_back(options[i].name, options[i].value);
    cupsFreeOptions(count, options);
    return parsed;
}

// Builds from two texts what LpOptions::read() builds from disk, so the table tests need neither
// files nor environment. The order counts: the system's lines first, then the user's.
LpOptions files(const QByteArray &system, const QByteArray &user)
{
    return {lpOptionsLines(system), lpOptionsLines(user)};
}

} // namespace

class OptionsText : public testing::TestWithParam<const char *>
{
};

// Quotes, escapes, collections, booleans, repeated names: read as libcups reads them.
TEST_P(OptionsText, IsReadAsLibcupsReadsIt)
{
    const QByteArray text = GetParam();
    // Only our own result is sorted, as libcups' list already comes by name. The text is printed
    // on failure because the parameter alone would show as a pointer.
    EXPECT_EQ(sorted(parsedOptions(text)), libcupsOptions(text)) << text.constData();
}

// The rows hold input only. What is expected comes from libcups at run time, so a new row needs no
// worked-out result, and the test follows the libcups it is linked with.
INSTANTIATE_TEST_SUITE_P(Table, OptionsText, testing::Values(
    "sides=two-sided-long-edge number-up=2",
    "  media=A4   Resolution=600dpi  ",
    "job-sheets=none,none copies=2",
    "printer-info='Office Laser' note=\"Room 12\"",
    "name=a\\ b other=c\\\\d quoted='it\\'s'",
    "media-col={media-size={x-dimension=21000 y-dimension=29700} media-type=plain} copies=1",
    "collate nocollate fitplot Noduplex no",
    "a=1 A=2 b= c",
    "x=\"one two\"three y=,\"a b\"",
    "{sides=one-sided copies=3}",
    "=value orphan",
    "cupsPrintQuality=High print-quality=4",
    "key = value",
    "unterminated='quote"));

struct LinesCase
{
    const char *what;
    const char *text;
    // Each expected line reads: whether it is a Default line, the queue, the instance (empty
    // without one) and the options.
    std::vector<LpOptionsLine> lines;
};

class Lines : public testing::TestWithParam<LinesCase>
{
};

TEST_P(Lines, AreTheDestinationLinesOfTheFile)
{
    // The whole vector is compared, so the number of lines and their order in the file matter as
    // well as their content.
    EXPECT_EQ(lpOptionsLines(GetParam().text), GetParam().lines) << GetParam().what;
}

// For example, "default b/fine Resolution=1200dpi" gives {true, "b", "fine", ...}: the keyword is
// matched in any case and the name is split at the slash. "Destination x" gives nothing although
// it begins with "Dest", and "Default /inst a=b" gives nothing because no queue stands before the
// slash.
INSTANTIATE_TEST_SUITE_P(Table, Lines, testing::Values(
    LinesCase{"dest and default, any case", "Dest a sides=one-sided\ndefault b/fine Resolution=1200dpi\nDEST c\n",
              {{false, "a", "", {{"sides", "one-sided"}}},
               {true, "b", "fine", {{"Resolution", "1200dpi"}}},
               {false, "c", "", {}}}},
    LinesCase{"comments, blanks, other lines", "# saved\n\n  Dest a copies=2 # two\nDestination x\nOption y\n",
              {{false, "a", "", {{"copies", "2"}}}}},
    LinesCase{"an escaped hash is kept", "Dest a note=Room\\#12\n", {{false, "a", "", {{"note", "Room#12"}}}}},
    LinesCase{"CR, CR LF and tabs", "Dest\ta\tsides=one-sided\r\nDest b\rDest c/i", 
              {{false, "a", "", {{"sides", "one-sided"}}}, {false, "b", "", {}}, {false, "c", "i", {}}}},
    LinesCase{"no destination named", "Dest\nDefault /inst a=b\n", {}}));

struct DefaultCase
{
    const char *what;
    // The values of LPDEST and PRINTER are passed in as arguments, so the rows do not touch the
    // real environment; an empty one counts as not set.
    QByteArray lpdest;
    QByteArray printer;
    const char *system;
    const char *user;
    // No value means that nothing local names a default and the choice is left to the scheduler.
    std::optional<LocalDefault> expected;
};

class Default : public testing::TestWithParam<DefaultCase>
{
};

TEST_P(Default, IsChosenAsLpChoosesIt)
{
    const auto &c = GetParam();
    EXPECT_EQ(localDefault(c.lpdest, c.printer, files(c.system, c.user)), c.expected) << c.what;
}

using Source = LocalDefault::Source;
// The order of precedence is LPDEST, PRINTER, the user's file, the system's file. With PRINTER
// "lp" and "Default c" in the system's file, PRINTER is passed over and c is chosen. In the user's
// file "Dest x, Default d/i, Default e", the Dest line is skipped, the first Default gives "d/i"
// with its instance, and e is not reached.
INSTANTIATE_TEST_SUITE_P(Table, Default, testing::Values(
    DefaultCase{"nothing local: the scheduler's", "", "", "Dest a x=1\n", "Dest b sides=one-sided\n", std::nullopt},
    DefaultCase{"a Dest line is no default", "", "", "", "Dest Sheets sides=one-sided\n", std::nullopt},
    DefaultCase{"LPDEST first", "a/fine", "b", "Default c\n", "Default d\n", LocalDefault{"a/fine", Source::Lpdest}},
    DefaultCase{"then PRINTER", "", "b", "Default c\n", "Default d\n", LocalDefault{"b", Source::Printer}},
    DefaultCase{"PRINTER=lp is no printer", "", "lp", "Default c\n", "", LocalDefault{"c", Source::SystemOptions}},
    DefaultCase{"the user's file before the system's", "", "", "Default c\n", "Dest x\nDefault d/i a=b\nDefault e\n",
                LocalDefault{"d/i", Source::UserOptions}},
    DefaultCase{"the system's first Default line", "", "", "Default c\nDefault f\n", "", LocalDefault{"c", Source::SystemOptions}}));

struct SavedCase
{
    const char *what;
    const char *system;
    const char *user;
    QByteArray destination;
    JobOptions saved;
};

class Saved : public testing::TestWithParam<SavedCase>
{
};

TEST_P(Saved, AreWhatLpSends)
{
    const auto &c = GetParam();
    // Both sides are sorted because the order in which the two files' options are merged is not
    // part of what is tested.
    EXPECT_EQ(sorted(savedOptionsOf(files(c.system, c.user), c.destination)), sorted(c.saved)) << c.what;
}

// Merging goes option by option: the system's sides=one-sided copies=2 and the user's copies=3
// media=A4 give one-sided, 3 and A4. "Dest Q" applies to q, since destinations are matched without
// regard to case, but queue and instance must both match.
INSTANTIATE_TEST_SUITE_P(Table, Saved, testing::Values(
    SavedCase{"none saved", "", "", "q", {}},
    SavedCase{"the user's replace the system's", "Dest q sides=one-sided copies=2\n", "dest Q copies=3 media=A4\n", "q",
              {{"sides", "one-sided"}, {"copies", "3"}, {"media", "A4"}}},
    SavedCase{"only the first line of a file counts", "", "Dest q copies=2\nDest q media=A4\n", "q", {{"copies", "2"}}},
    SavedCase{"a Default line saves options too", "", "Default q/i number-up=2\n", "q/I", {{"number-up", "2"}}},
    SavedCase{"an instance takes nothing from its queue's lines", "Dest q sides=one-sided\n", "Dest q/fine Resolution=1200dpi\n",
              "q/fine", {{"Resolution", "1200dpi"}}},
    SavedCase{"the queue takes nothing from its instances'", "", "Dest q/fine Resolution=1200dpi\n", "q", {}}));

TEST(LpOptions, InstancesAreNamedOnceEachWithTheQueuesSpelling)
{
    // Asked for "office", the system's file gives fine and the user's Default line adds duplex.
    // OFFICE/FINE repeats an instance already listed, "Dest office" has none, and other/x belongs
    // to another queue.
    const LpOptions options = files("Dest Office/fine a=1\nDest other/x\n", "Default office/duplex\nDest OFFICE/FINE b=2\nDest office\n");
    EXPECT_EQ(instancesOf(options, "office"), (std::vector<QByteArray>{"office/fine", "office/duplex"}));
    EXPECT_TRUE(instancesOf(options, "none").empty());
}

TEST(LpOptions, FilesAreFoundWhereTheEnvironmentSays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString home = folder.filePath(QStringLiteral("home"));
    const QString root = folder.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.cups")) && QDir().mkpath(root));
    const auto write = [](const QString &path, const QByteArray &text) {
        QFile file(path);
        // Comparing with the size catches a short write; the file is closed when the lambda
        // returns, before anything reads it.
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    ASSERT_TRUE(write(home + QStringLiteral("/.cups/lpoptions"), "Default mine\n"));
    ASSERT_TRUE(write(root + QStringLiteral("/lpoptions"), "Dest theirs copies=2\n"));
    // Both variables must be set before read(), which finds the two files through them.
    qputenv("HOME", home.toLocal8Bit());
    qputenv("CUPS_SERVERROOT", root.toLocal8Bit());
    const LpOptions read = LpOptions::read();
    EXPECT_EQ(read.user, (std::vector<LpOptionsLine>{{true, "mine", "", {}}}));
    EXPECT_EQ(read.system, (std::vector<LpOptionsLine>{{false, "theirs", "", {{"copies", "2"}}}}));
    // A second read() follows the changed HOME, so the earlier result is not kept, and a missing
    // file gives no lines instead of an error.
    qputenv("HOME", (home + QStringLiteral("/missing")).toLocal8Bit());
    EXPECT_TRUE(LpOptions::read().user.empty());
}
