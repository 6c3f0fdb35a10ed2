#include "PrintChoices.h"

#include <QLocale>
#include <QPageSize>
#include <QRect>

#include <gtest/gtest.h>

using namespace print;

namespace {

const Paper kLetter{"na_letter_8.5x11in", 21590, 27940, 635, 635, 635, 635};
const Paper kA4{"iso_a4_210x297mm", 21000, 29700, 635, 635, 635, 635};

Destination destination(const char *name, bool isDefault = false)
{
    return {name, isDefault, {}};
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
    details.resolutions = {{300, 300}, {600, 600}, {360, 720}};
    details.defaultResolution = Dots{600, 600};
    const auto &c = GetParam();
    EXPECT_EQ(startingChoice(details, c.saved, c.chosenLast), c.expected) << c.what;
}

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
    const auto papers = papersOf({"iso_a4_210x297mm", "na_letter_8.5x11in", "na_legal_8.5x14in", "odd"},
                                 described);
    ASSERT_EQ(papers.size(), 3u);
    EXPECT_EQ(papers[0], (Paper{"iso_a4_210x297mm", 21000, 29700, 100, 200, 300, 400}));
    EXPECT_EQ(papers[1], kLetter);
    EXPECT_EQ(papers[2], (Paper{"na_legal_8.5x14in", 21590, 35560, 0, 0, 0, 0}));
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
    EXPECT_EQ(dotsPerInchOf(Dots{360, 720}), 720);
    EXPECT_EQ(dotsPerInchOf(Dots{600, 600}), 600);
    EXPECT_EQ(dotsPerInchOf(std::nullopt), kFallbackDotsPerInch);
}

TEST(PrintChoices, JobOptionsCarryPaperCopiesAndResolution)
{
    EXPECT_EQ(jobOptionsOf({"q", 1, "", std::nullopt}), JobOptions{});
    const JobOptions expected{{"media", "iso_a4_210x297mm"},
                              {"copies", "3"},
                              {"printer-resolution", "360x720dpi"},
                              {"Resolution", "360x720dpi"}};
    EXPECT_EQ(jobOptionsOf({"q", 3, "iso_a4_210x297mm", Dots{360, 720}}), expected);
}

TEST(PrintChoices, AStoppedRunSaysHowManySheetsWereSent)
{
    const QString reason = QStringLiteral("The print spooler does not answer");
    EXPECT_EQ(stoppedRunMessage(reason, 0), reason + QStringLiteral("; no sheet was sent"));
    EXPECT_EQ(stoppedRunMessage(reason, 1), reason + QStringLiteral("; 1 sheet was sent"));
    EXPECT_EQ(stoppedRunMessage(reason, 17), reason + QStringLiteral("; 17 sheets were sent"));
}
