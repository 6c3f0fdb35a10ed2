/*
 * Checks the rules that turn what the scheduler and the saved options say into what the print
 * dialog offers, shows and sends. No dialog is opened and no scheduler asked: inputs are built by
 * hand and results are compared whole, order included. Many rules are tables: a case struct holds
 * inputs and expected result, a fixture takes it as its parameter, one TEST_P compares, and a text
 * from the row is printed on failure. The rest are plain tests where several checks share one
 * setup.
 */
#include "print/core/Destinations.h"
#include "print/core/LpOptions.h"
#include "print/core/Papers.h"
#include "print/core/PrintOptions.h"
#include "print/core/PrinterStateText.h"
#include "print/core/Resolution.h"
#include "print/core/RunMessage.h"
#include "print/core/ShownText.h"

#include <QLocale>
#include <QPageSize>
#include <QRect>

#include <gtest/gtest.h>

using namespace print;

namespace {

// Sizes and margins are whole hundredths of a millimetre, so an inch is 2540: Letter is 8.5 × 2540
// = 21590 by 11 × 2540 = 27940, and the margin of 635 on each side is a quarter of an inch.
const Paper kLetter{"na_letter_8.5x11in", 21590, 27940, 635, 635, 635, 635, {}};
const Paper kA4{"iso_a4_210x297mm", 21000, 29700, 635, 635, 635, 635, {}};

Destination destination(const char *name, bool isDefault = false)
{
    Destination d;
    d.name = name;
    d.isDefault = isDefault;
    return d;
}

// The options libcups lists for a queue beside the user's saved ones (as cupsGetDests2 gives
// them for a PPD queue of the private scheduler).
const JobOptions kListedOptions{
    {"copies", "1"}, {"device-uri", "file:///dev/null"}, {"finishings", "3"},
    {"job-cancel-after", "10800"}, {"job-hold-until", "no-hold"}, {"job-priority", "50"},
    {"job-sheets", "none,none"}, {"marker-change-time", "0"}, {"number-up", "1"},
    {"print-color-mode", "monochrome"}, {"printer-commands", "none"},
    {"printer-info", "Office Laser"}, {"printer-is-accepting-jobs", "true"},
    {"printer-is-shared", "true"}, {"printer-is-temporary", "false"},
    {"printer-location", "Room 12"}, {"printer-make-and-model", "Ledgra Test Printer 600"},
    {"printer-state", "3"}, {"printer-state-change-time", "1797383904"},
    {"printer-state-reasons", "none"}, {"printer-type", "135236"},
    {"printer-uri-supported", "ipp://localhost/printers/ledgra-600"}};

// Works on a copy, so the shared constants stay as they are. The added options go to the end
// because the lists are compared in order.
JobOptions withOptions(JobOptions options, const JobOptions &more)
{
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

} // namespace

struct PreselectionCase
{
    const char *what;
    std::vector<Destination> listed;
    QByteArray chosenLast;
    QByteArray expected;
};

class Preselection : public testing::TestWithParam<PreselectionCase>
{
};

TEST_P(Preselection, ChosenLastElseDefaultElseFirst)
{
    const auto &c = GetParam();
    EXPECT_EQ(preselectedPrinter(c.listed, c.chosenLast), c.expected) << c.what;
}

// In the second row `a` is the default and still loses to `b`, chosen last. The last row needs the
// whole name compared, instance included: matching the queue part alone would stop at `a`, which
// is listed first.
INSTANTIATE_TEST_SUITE_P(Table, Preselection, testing::Values(
    PreselectionCase{"none listed", {}, "a", ""},
    PreselectionCase{"chosen last and listed", {destination("a", true), destination("b")}, "b", "b"},
    PreselectionCase{"chosen last is gone", {destination("a"), destination("b", true)}, "c", "b"},
    PreselectionCase{"nothing chosen yet", {destination("a"), destination("b", true)}, "", "b"},
    PreselectionCase{"no default", {destination("a"), destination("b")}, "", "a"},
    PreselectionCase{"an instance", {destination("a"), destination("a/fine")}, "a/fine", "a/fine"}));

struct StartingCase
{
    const char *what;
    JobOptions saved;
    std::optional<PropertyChoice> chosenLast;
    PropertyChoice expected;
};

class Starting : public testing::TestWithParam<StartingCase>
{
};

TEST_P(Starting, ChosenLastElseSavedElsePrinterDefault)
{
    PrinterDetails details;
    details.papers = {kLetter, kA4};
    details.defaultPaper = kLetter.name;
    // The default, 600 x 600, stands second here, so a fallback to the first listed resolution
    // would give 300 x 300 and fail.
    details.resolutions = {{300, 300}, {600, 600}, {360, 720}};
    details.defaultResolution = Dots{600, 600};
    const auto &c = GetParam();
    EXPECT_EQ(startingChoice(details, c.saved, c.chosenLast), c.expected) << c.what;
}

// One number, as in 300dpi, stands for both directions. In the last row neither A5 nor 1200 dpi is
// offered: the paper drops past the saved options, which name none, to the default Letter, while
// the resolution drops only as far as the saved 300. Each half therefore falls back by itself.
INSTANTIATE_TEST_SUITE_P(Table, Starting, testing::Values(
    StartingCase{"printer defaults", {}, std::nullopt, {kLetter.name, Dots{600, 600}}},
    StartingCase{"saved media by PWG name", {{"media", "iso_a4_210x297mm"}}, std::nullopt,
                 {kA4.name, Dots{600, 600}}},
    StartingCase{"saved page size by its usual name", {{"PageSize", "A4"}}, std::nullopt,
                 {kA4.name, Dots{600, 600}}},
    StartingCase{"saved driver resolution", {{"Resolution", "360x720dpi"}}, std::nullopt,
                 {kLetter.name, Dots{360, 720}}},
    StartingCase{"saved IPP resolution", {{"printer-resolution", "300dpi"}}, std::nullopt,
                 {kLetter.name, Dots{300, 300}}},
    StartingCase{"saved paper the printer lacks", {{"media", "iso_a3_297x420mm"}}, std::nullopt,
                 {kLetter.name, Dots{600, 600}}},
    StartingCase{"chosen last beats saved", {{"media", "A4"}, {"Resolution", "300dpi"}},
                 PropertyChoice{kLetter.name, Dots{360, 720}}, {kLetter.name, Dots{360, 720}}},
    StartingCase{"chosen last no longer offered", {{"Resolution", "300dpi"}},
                 PropertyChoice{"iso_a5_148x210mm", Dots{1200, 1200}}, {kLetter.name, Dots{300, 300}}}));

TEST(PrintChoices, APrinterThatNamesNothingStartsWithNothing)
{
    // With no resolutions listed there is nothing to hold the saved one against, so 600dpi is
    // taken; the paper name stays empty.
    EXPECT_EQ(startingChoice(PrinterDetails{}, {{"Resolution", "600dpi"}}, std::nullopt),
              (PropertyChoice{"", Dots{600, 600}}));
    EXPECT_EQ(startingChoice(PrinterDetails{}, {}, std::nullopt), PropertyChoice{});
}

struct PaperNameCase
{
    QByteArray name;
    std::optional<std::pair<int, int>> size;
};

class PaperName : public testing::TestWithParam<PaperNameCase>
{
};

TEST_P(PaperName, GivesTheSizeInHundredthsOfAMillimetre)
{
    EXPECT_EQ(paperSizeOfName(GetParam().name), GetParam().size) << GetParam().name.constData();
}

// The size is read from the end of the name and scaled by its unit: 3x5in gives 3 × 2540 = 7620 by
// 5 × 2540 = 12700, and 297mm gives 29700. A name without dimensions, a side of zero and the unit
// cm all give no value.
INSTANTIATE_TEST_SUITE_P(Table, PaperName, testing::Values(
    PaperNameCase{"na_letter_8.5x11in", std::pair(21590, 27940)},
    PaperNameCase{"iso_a4_210x297mm", std::pair(21000, 29700)},
    PaperNameCase{"custom_min_3x5in", std::pair(7620, 12700)},
    PaperNameCase{"A4", std::nullopt},
    PaperNameCase{"iso_a4_0x297mm", std::nullopt},
    PaperNameCase{"na_letter_8.5x11cm", std::nullopt}));

TEST(PrintChoices, PapersTakeTheMarginsOfTheDescribedPaperOfTheirSize)
{
    // A PPD's A4 is described in whole points: 209.90 x 297.04 mm.
    const std::vector<Paper> described{{"", 20990, 29704, 100, 200, 300, 400},
                                       {"", 21590, 27940, 635, 635, 635, 635}};
    // The described A4 is 20990 x 29704 and the named one 21000 x 29700, so sizes are matched with
    // some slack: 10 and 4 hundredths of a millimetre here. The result keeps the size from the
    // name and takes only the margins. `odd` carries no size and is dropped.
    const auto papers = papersOf({"iso_a4_210x297mm", "na_letter_8.5x11in", "na_legal_8.5x14in", "odd"},
                                 described);
    ASSERT_EQ(papers.size(), 3u);
    EXPECT_EQ(papers[0], (Paper{"iso_a4_210x297mm", 21000, 29700, 100, 200, 300, 400, {}}));
    EXPECT_EQ(papers[1], kLetter);
    // No described paper is 14 × 2540 = 35560 long, so Legal is still offered, with margins of
    // zero.
    EXPECT_EQ(papers[2], (Paper{"na_legal_8.5x14in", 21590, 35560, 0, 0, 0, 0, {}}));
}

struct LayoutCase
{
    const char *what;
    QByteArray paper;
    QPageSize::PageSizeId fallback; // the locale's paper
    int dpi;
    QRect printable;
};

class Layout : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(Layout, PrintableAreaInDots)
{
    PrinterDetails details;
    details.papers = {kLetter, kA4};
    const auto &c = GetParam();
    const QPageLayout layout = pageLayoutOf(details, c.paper, QPageSize(c.fallback));
    EXPECT_EQ(layout.paintRectPixels(c.dpi), c.printable) << c.what;
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
}

// Qt gives these page sizes in whole points, and that decides the last dot. A4 is 595 x 842
// points: at 300 dpi 595 × 300 / 72 = 2479.2, so 2479 dots, and 75 off each side for a
// quarter-inch margin leaves 2329. Converting 210 mm directly would give 2480. Letter is 612 x 792
// points, so at 600 dpi it has 5100 x 6600 dots, and 4800 x 6300 within margins of 150.
INSTANTIATE_TEST_SUITE_P(Table, Layout, testing::Values(
    LayoutCase{"Letter at 600 dpi", "na_letter_8.5x11in", QPageSize::A4, 600,
               QRect(150, 150, 4800, 6300)},
    LayoutCase{"A4 at 300 dpi", "iso_a4_210x297mm", QPageSize::Letter, 300,
               QRect(75, 75, 2329, 3358)},
    LayoutCase{"A4 at 720 dpi", "iso_a4_210x297mm", QPageSize::Letter, 720,
               QRect(180, 180, 5590, 8060)},
    LayoutCase{"no paper named, A4 locale", "", QPageSize::A4, 300,
               QRect(0, 0, 2479, 3508)},
    LayoutCase{"no paper named, Letter locale", "", QPageSize::Letter, 300,
               QRect(0, 0, 2550, 3300)}));

TEST(PrintChoices, SheetsAreDrawnAtTheVerticalResolution)
{
    // One number has to serve both directions; for 360 x 720 it is the 720 down the sheet. Without
    // a resolution the fallback constant is used, so a caller still gets a number to lay the page
    // out with.
    EXPECT_EQ(dotsPerInchOf(Dots{360, 720}), 720);
    EXPECT_EQ(dotsPerInchOf(Dots{600, 600}), 600);
    EXPECT_EQ(dotsPerInchOf(std::nullopt), kFallbackDotsPerInch);
}

struct JobOptionsCase
{
    const char *what;
    PrintSettings settings;
    JobOptions saved;
    JobOptions expected;
};

class JobOptionsOf : public testing::TestWithParam<JobOptionsCase>
{
};

TEST_P(JobOptionsOf, CarryTheDialogsChoicesAndEverySavedJobOption)
{
    const auto &c = GetParam();
    // Compares order as well: the dialog's options come first, then the kept saved ones in the
    // order they were saved.
    EXPECT_EQ(jobOptionsOf(c.settings, c.saved), c.expected) << c.what;
}

const JobOptions kDialogOptions{{"media", "iso_a4_210x297mm"},
                                {"copies", "3"},
                                {"printer-resolution", "360x720dpi"},
                                {"Resolution", "360x720dpi"}};
// The printer's defaults among the listed options: the same as sending none.
const JobOptions kListedDefaults{{"finishings", "3"}, {"job-cancel-after", "10800"},
                                 {"job-hold-until", "no-hold"}, {"job-priority", "50"},
                                 {"job-sheets", "none,none"}, {"number-up", "1"},
                                 {"print-color-mode", "monochrome"}};

// `copies` from kListedOptions is missing in the third row's result because the dialog settles the
// count itself. One copy is sent as no option at all, and a saved count of 2 is dropped even then,
// or the job would print twice. Paper and resolution differ: when the dialog has none to give, the
// saved `media` and `Resolution` stay. A chosen paper removes `media`, `PageSize` and `PageRegion`
// together, since each of them would name another paper.
INSTANTIATE_TEST_SUITE_P(Table, JobOptionsOf, testing::Values(
    JobOptionsCase{"nothing chosen, nothing saved", {"q", 1, "", std::nullopt}, {}, {}},
    JobOptionsCase{"paper, copies and resolution", {"q", 3, "iso_a4_210x297mm", Dots{360, 720}}, {},
                   kDialogOptions},
    JobOptionsCase{"the printer's description is no job option",
                   {"q", 3, "iso_a4_210x297mm", Dots{360, 720}}, kListedOptions,
                   withOptions(kDialogOptions, kListedDefaults)},
    JobOptionsCase{"saved sides, number-up and media source go with the job",
                   {"q", 1, "iso_a4_210x297mm", std::nullopt},
                   {{"sides", "two-sided-long-edge"}, {"number-up", "2"}, {"media-source", "tray-2"},
                    {"printer-info", "Office"}, {"marker-levels", "80"}},
                   {{"media", "iso_a4_210x297mm"}, {"sides", "two-sided-long-edge"}, {"number-up", "2"},
                    {"media-source", "tray-2"}}},
    JobOptionsCase{"the dialog's paper, resolution and copies replace the saved ones",
                   {"q", 3, "iso_a4_210x297mm", Dots{360, 720}},
                   {{"media", "na_letter_8.5x11in"}, {"PageSize", "Letter"}, {"PageRegion", "Letter"},
                    {"Resolution", "1200dpi"}, {"printer-resolution", "1200dpi"}, {"copies", "2"},
                    {"Duplex", "DuplexNoTumble"}},
                   withOptions(kDialogOptions, {{"Duplex", "DuplexNoTumble"}})},
    JobOptionsCase{"one copy chosen over two saved: none asked for",
                   {"q", 1, "", std::nullopt}, {{"copies", "2"}}, {}},
    JobOptionsCase{"what the printer names none of stays as saved",
                   {"q", 1, "", std::nullopt}, {{"media", "A4"}, {"Resolution", "300dpi"}},
                   {{"media", "A4"}, {"Resolution", "300dpi"}}}));

TEST(PrintChoices, AStoppedRunSaysHowManySheetsWereSent)
{
    const QString reason = QStringLiteral("The print spooler does not answer");
    EXPECT_EQ(stoppedRunMessage(reason, 0), reason + QStringLiteral("; no sheet was sent"));
    EXPECT_EQ(stoppedRunMessage(reason, 1), reason + QStringLiteral("; 1 sheet was sent"));
    EXPECT_EQ(stoppedRunMessage(reason, 17), reason + QStringLiteral("; 17 sheets were sent"));
}

TEST(PrintChoices, TheListIsTheQueuesEachFollowedByItsInstances)
{
    const PrinterState paused{PrinterState::Activity::Paused, true, {}, {"paused"}};
    Destination office = destination("office");
    office.description = "Office Laser";
    office.state = paused;
    const std::vector<Destination> queues{destination("aaa"), office, destination("zeta")};
    // Two sets of lines are merged. `gone/x` belongs to no listed queue and must not appear;
    // `OFFICE` has to match the queue `office` despite its case.
    const LpOptions options{lpOptionsLines("Dest office/fine Resolution=1200dpi\nDest gone/x a=b\n"),
                            lpOptionsLines("Dest OFFICE sides=one-sided\nDest office/duplex number-up=2\n")};

    const auto listed = destinationsOf(queues, options, "Office/Duplex");
    std::vector<QByteArray> names;
    for (const Destination &d : listed)
        names.push_back(d.name);
    // An instance follows its queue at once; those of the first set come before those of the
    // second, so `fine` precedes `duplex`.
    EXPECT_EQ(names, (std::vector<QByteArray>{"aaa", "office", "office/fine", "office/duplex", "zeta"}));
    EXPECT_EQ(listed[1].options, (JobOptions{{"sides", "one-sided"}}));
    // The queue's own `sides` is not handed down: an instance carries just the options of its
    // line.
    EXPECT_EQ(listed[2].options, (JobOptions{{"Resolution", "1200dpi"}}));
    // An instance is described as its queue.
    EXPECT_EQ(listed[3].description, "Office Laser");
    EXPECT_EQ(listed[3].state, paused);
    for (const Destination &d : listed)
        EXPECT_EQ(d.isDefault, d.name == "office/duplex") << d.name.constData();

    // A default that names an instance no line names is listed too; one that names no queue
    // marks nothing.
    const auto withNamedInstance = destinationsOf(queues, options, "zeta/draft");
    EXPECT_EQ(withNamedInstance.back().name, "zeta/draft");
    EXPECT_TRUE(withNamedInstance.back().isDefault);
    const auto stale = destinationsOf(queues, options, "gone");
    EXPECT_TRUE(std::none_of(stale.begin(), stale.end(), [](const Destination &d) { return d.isDefault; }));
}

struct ShownTextCase
{
    const char *what;
    QByteArray sent;
    QByteArray shown;
};

class ShownText : public testing::TestWithParam<ShownTextCase>
{
};

TEST_P(ShownText, HasNoControlCharacters)
{
    EXPECT_EQ(shownText(GetParam().sent), GetParam().shown) << GetParam().what;
}

// A removed control character or whole escape sequence counts as white space, and runs of white
// space shrink to one space and vanish at the ends: `a`, ESC c, `b` becomes `a b`. U+009B, sent as
// C2 9B, opens a sequence as ESC [ does, so its 31m goes too. Some literals are split because a \x
// escape takes every hex digit that follows it: unsplit, the c after \x1b would become part of the
// number.
INSTANTIATE_TEST_SUITE_P(Table, ShownText, testing::Values(
    ShownTextCase{"plain", "Practice Room Laser", "Practice Room Laser"},
    ShownTextCase{"accents and symbols", "Salle \xc3\xa9t\xc3\xa9 \xe2\x80\x94 2", "Salle \xc3\xa9t\xc3\xa9 \xe2\x80\x94 2"},
    ShownTextCase{"colour escape sequences", "Laser\x1b[31m red\x1b[0m", "Laser red"},
    ShownTextCase{"a title sequence, and a sequence cut off", "\x1b]0;pwned\x07Hall\x1b]2;x\x1b\\ 2\x1b[", "Hall 2"},
    ShownTextCase{"ESC and one character", "a\x1b" "cb", "a b"},
    ShownTextCase{"bell, CR and LF", "one\a\r\ntwo\tthree", "one two three"},
    ShownTextCase{"C1 controls and DEL", "a\xc2\x9b" "31mb\xc2\x85" "c\x7f", "a b c"},
    ShownTextCase{"direction overrides", "abc\xe2\x80\xae" "evil\xe2\x81\xa6", "abc evil"},
    ShownTextCase{"white space around", "  \n Office  \x00 ", "Office"},
    ShownTextCase{"bytes that are no UTF-8", "caf\xe9", "caf\xef\xbf\xbd"},
    ShownTextCase{"only controls", "\x1b\x07\x08", ""}));

TEST(PrintChoices, ShownTextIsCutAtItsLimitWithAnEllipsis)
{
    // The default limit is 255 characters, and the ellipsis comes on top: 300 give 255 plus one.
    // Text of exactly the limit, as in the third check, is left whole.
    EXPECT_EQ(shownText(QByteArray(300, 'x')), QByteArray(255, 'x') + "\xe2\x80\xa6");
    EXPECT_EQ(shownText("abcdef", 3), "abc\xe2\x80\xa6");
    EXPECT_EQ(shownText("abc", 3), "abc");
    // A character outside the basic plane is one character, not two halves.
    EXPECT_EQ(shownText("\xf0\x9f\x8e\xb5\xf0\x9f\x8e\xb5", 1), "\xf0\x9f\x8e\xb5\xe2\x80\xa6");
}

TEST(PrintChoices, ResolutionsOutsideWhatASheetCanBeDrawnAtAreUnusable)
{
    // Both ends of the range from 72 to 9600 are usable, and each direction is judged by itself:
    // 71 or 9601 on one side is enough to refuse the pair.
    for (const Dots dots : {Dots{72, 72}, Dots{600, 600}, Dots{360, 720}, Dots{9600, 9600}})
        EXPECT_TRUE(isUsableResolution(dots)) << dots.x << 'x' << dots.y;
    for (const Dots dots : {Dots{1, 1}, Dots{71, 600}, Dots{600, 9601}, Dots{0, 0}, Dots{-300, 300}})
        EXPECT_FALSE(isUsableResolution(dots)) << dots.x << 'x' << dots.y;
    // Nor is a saved one taken.
    PrinterDetails details;
    details.resolutions = {{600, 600}};
    // 1dpi can be read but is out of range, so the choice falls to the one resolution listed,
    // although no default is named.
    EXPECT_EQ(startingChoice(details, {{"Resolution", "1dpi"}}, std::nullopt).resolution, (Dots{600, 600}));
}

TEST(PrintChoices, PapersOfNoUsableSizeAreNotOffered)
{
    // Letter's first and third margins add up to 22000, more than its width of 21590, so nothing
    // is left to print on and the paper is dropped rather than offered without margins.
    const std::vector<Paper> described{{"", 21590, 27940, 11000, 0, 11000, 0}, {"", 2000, 2000, -50, -50, 0, 0}};
    const auto papers = papersOf({"na_letter_8.5x11in", "custom_tiny_5x5mm", "custom_huge_20000x30000mm",
                                  "om_square_20x20mm", "iso_a4_210x297mm"},
                                 described);
    // Letter's margins meet in the middle; 5 mm and 20 m are no paper; negative margins are none.
    ASSERT_EQ(papers.size(), 2u);
    // 2000 x 2000 is 20 mm square and still counts as a paper; its margins of -50 are replaced by
    // 0.
    EXPECT_EQ(papers[0], (Paper{"om_square_20x20mm", 2000, 2000, 0, 0, 0, 0, {}}));
    EXPECT_EQ(papers[1].name, "iso_a4_210x297mm");
}

struct PrinterLabelCase
{
    const char *what;
    Destination destination;
    QString label;
};

class PrinterLabel : public testing::TestWithParam<PrinterLabelCase>
{
};

TEST_P(PrinterLabel, TellsDescriptionNameLocationAndState)
{
    EXPECT_EQ(printerLabel(GetParam().destination), GetParam().label) << GetParam().what;
}

Destination described(const char *name, const char *info, const char *location, PrinterState state = {},
                      bool isDefault = false)
{
    Destination d = destination(name, isDefault);
    d.description = info;
    d.location = location;
    d.state = std::move(state);
    return d;
}

const PrinterState kPaused{PrinterState::Activity::Paused, true, {}, {"paused"}};
const PrinterState kOutOfPaper{PrinterState::Activity::Idle, false, "Out of paper.", {}};
// The message is only blanks and so counts as none; the label falls back to the reasons.
const PrinterState kRejectingForReasons{PrinterState::Activity::Idle, false, "  ",
                                        {"media-empty-error", "toner-low-warning"}};
// `paused` is not given as the reason for refusing, so the label ends at "Not accepting jobs".
const PrinterState kRejectingSilently{PrinterState::Activity::Paused, false, {}, {"paused"}};

// The name goes in brackets after the description, or stands alone if the description is empty or
// repeats the queue's name, as for office/fine. Dashes join the parts, and a comma joins the
// default mark and the states. Reasons are made readable: media-empty-error loses its severity and
// its hyphens and gives "Media empty". The full stop that ends a message is cut.
INSTANTIATE_TEST_SUITE_P(Table, PrinterLabel, testing::Values(
    PrinterLabelCase{"no description", described("office", "", ""), "office"},
    PrinterLabelCase{"description is the name", described("office", "office", ""), "office"},
    PrinterLabelCase{"description of an instance's queue", described("office/fine", "office", ""),
                     "office/fine"},
    PrinterLabelCase{"description and location", described("office", "Office Laser", "Room 12"),
                     QString::fromUtf8("Office Laser (office) \u2014 Room 12")},
    PrinterLabelCase{"the default", described("office/fine", "Office Laser", "", {}, true),
                     QString::fromUtf8("Office Laser (office/fine) \u2014 Default")},
    PrinterLabelCase{"paused", described("office", "", "Hall", kPaused),
                     QString::fromUtf8("office \u2014 Hall \u2014 Paused")},
    PrinterLabelCase{"not accepting jobs, with its message", described("office", "", "", kOutOfPaper, true),
                     QString::fromUtf8("office \u2014 Default, Not accepting jobs: Out of paper")},
    PrinterLabelCase{"not accepting jobs, with its reasons", described("office", "", "", kRejectingForReasons),
                     QString::fromUtf8("office \u2014 Not accepting jobs: Media empty, Toner low")},
    PrinterLabelCase{"paused and not accepting jobs", described("office", "", "", kRejectingSilently),
                     QString::fromUtf8("office \u2014 Paused, Not accepting jobs")},
    PrinterLabelCase{"control characters in what the server sent", described("off\x1b[2Jice", "Laser\r\nFake (x)", "\aHall"),
                     QString::fromUtf8("Laser Fake (x) (off ice) \u2014 Hall")}));

TEST(PrintChoices, TheStateLineSaysWhatTheStateMeansForPrinting)
{
    // An empty line means that there is nothing to tell: a printer that takes jobs and is not
    // paused gets none, even when it has a message.
    EXPECT_EQ(printerStateLine(PrinterState{}), QString());
    EXPECT_EQ(printerStateLine(PrinterState{PrinterState::Activity::Printing, true, "Printing page 2", {}}),
              QString());
    EXPECT_EQ(printerStateLine(kPaused),
              QStringLiteral("Paused: the sheets wait in its queue until it is resumed."));
    // The message brings its own full stop, and the line still ends in a single one. Refusing
    // outranks being paused: the printer in the next check is both, and only the refusal is told.
    EXPECT_EQ(printerStateLine(kOutOfPaper), QStringLiteral("Not accepting jobs: Out of paper."));
    EXPECT_EQ(printerStateLine(kRejectingSilently), QStringLiteral("Not accepting jobs."));
    EXPECT_EQ(refusalReason(kRejectingForReasons), QStringLiteral("Media empty, Toner low"));
}

struct PapersCase
{
    const char *what;
    std::vector<QByteArray> supported;
    std::vector<Paper> described;
    std::vector<Paper> expected;
};

class PapersOf : public testing::TestWithParam<PapersCase>
{
};

TEST_P(PapersOf, OnePaperPerSizeWithMarginsWhereThereAreAny)
{
    EXPECT_EQ(papersOf(GetParam().supported, GetParam().described), GetParam().expected) << GetParam().what;
}

// A PPD's A4 and its borderless variant as the scheduler describes them.
const Paper kA4Described{"", 20990, 29704, 635, 635, 635, 635, {}};
const Paper kA4DescribedBorderless{"", 20990, 29704, 0, 0, 0, 0, {}};
const Paper kA4Borderless{"om_a-4-fullbleed_209.9x297.04mm", 20990, 29704, 0, 0, 0, 0, {}};

// Sizes within the slack count as one paper (21000 against 20990 here), and the name with margins
// wins over the borderless one. In the second row the winner takes the place of the first of its
// size, so A4 comes before Letter although its own name stands last. If only the borderless name
// is supported, it keeps zero margins, and the described A4 with margins is not applied to it.
INSTANTIATE_TEST_SUITE_P(Table, PapersOf, testing::Values(
    PapersCase{"normal and borderless", {"iso_a4_210x297mm", "om_a-4-fullbleed_209.9x297.04mm"},
               {kA4Described, kA4DescribedBorderless}, {kA4}},
    PapersCase{"borderless listed first", {"om_a-4-fullbleed_209.9x297.04mm", "na_letter_8.5x11in", "iso_a4_210x297mm"},
               {kA4DescribedBorderless, kLetter, kA4Described}, {kA4, kLetter}},
    PapersCase{"only borderless", {"om_a-4-fullbleed_209.9x297.04mm"}, {kA4Described, kA4DescribedBorderless},
               {kA4Borderless}},
    PapersCase{"one name, described with and without margins", {"iso_a4_210x297mm"},
               {kA4DescribedBorderless, kA4Described}, {kA4}},
    PapersCase{"two names of one size: the first", {"iso_a4_210x297mm", "om_210x297mm_210x297mm"}, {kA4Described},
               {kA4}},
    PapersCase{"a custom size", {"custom_70.56x105.83mm_70.56x105.83mm"}, {},
               {Paper{"custom_70.56x105.83mm_70.56x105.83mm", 7056, 10583, 0, 0, 0, 0, {}}}}));

struct PaperLabelCase
{
    const char *what;
    Paper paper;
    QLocale::Territory territory;
    QString label;
};

class PaperLabel : public testing::TestWithParam<PaperLabelCase>
{
};

TEST_P(PaperLabel, UsualNameElseRegisteredNameElseSize)
{
    const auto &c = GetParam();
    // The language stays English and only the territory changes, which is what picks inches or
    // millimetres.
    EXPECT_EQ(paperLabel(c.paper, QLocale(QLocale::English, c.territory)), c.label) << c.what;
}

Paper paper(const char *name, int width, int length, const char *standardName = "")
{
    return {name, width, length, 0, 0, 0, 0, standardName};
}

// Inches are the hundredths divided by 2540 and rounded to two places: 7056 / 2540 = 2.778, shown
// as 2.78, while 100.00 mm loses its zeros. The word "borderless" does not follow from zero
// margins: the papers made by paper() have none either, and the third row is plain A4; what
// differs in the last row is the name. A registered name such as 3.3x5.7 is only a size, so the
// formatted size replaces it.
INSTANTIATE_TEST_SUITE_P(Table, PaperLabel, testing::Values(
    PaperLabelCase{"A4", kA4, QLocale::UnitedKingdom, "A4"},
    PaperLabelCase{"Letter", kLetter, QLocale::UnitedStates, "Letter / ANSI A"},
    PaperLabelCase{"a PPD's A4 in whole points", paper("om_a4_209.9x297.04mm", 20990, 29704), QLocale::UnitedKingdom,
                   "A4"},
    PaperLabelCase{"custom size, metric locale", paper("custom_70.56x105.83mm_70.56x105.83mm", 7056, 10583),
                   QLocale::UnitedKingdom, QString::fromUtf8("70.56 \u00d7 105.83 mm")},
    PaperLabelCase{"custom size, US locale", paper("custom_70.56x105.83mm_70.56x105.83mm", 7056, 10583),
                   QLocale::UnitedStates, QString::fromUtf8("2.78 \u00d7 4.17 in")},
    PaperLabelCase{"custom size of whole units", paper("custom_100x150mm_100x150mm", 10000, 15000),
                   QLocale::Germany, QString::fromUtf8("100 \u00d7 150 mm")},
    PaperLabelCase{"a registered name the toolkit does not know", paper("oe_odd_3.3x5.7in", 8382, 14478, "Odd"),
                   QLocale::UnitedStates, "Odd"},
    PaperLabelCase{"a registered name that is only a size", paper("oe_odd_3.3x5.7in", 8382, 14478, "3.3x5.7"),
                   QLocale::UnitedStates, QString::fromUtf8("3.3 \u00d7 5.7 in")},
    PaperLabelCase{"only borderless", kA4Borderless, QLocale::UnitedKingdom, "A4 (borderless)"}));
