/*
 * Checks how paper names and a locale's sheet size become a QPageSize: known names must give the
 * expected id, near misses must give an empty optional, and a size must come out as Letter or A4.
 */
#include "ledgra/cli/PaperNames.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TEST(PaperNamesTest, NamesInAnyLetterCase)
{
    // B4 alone is the ISO size, the same as ISOB4; the Japanese sheet needs its JIS prefix.
    const struct
    {
        const char *name;
        QPageSize::PageSizeId id;
    } cases[] = {
        {"A4", QPageSize::A4}, {"a4", QPageSize::A4}, {"Letter", QPageSize::Letter},
        {"LETTER", QPageSize::Letter}, {"Legal", QPageSize::Legal}, {"A3", QPageSize::A3},
        {"B4", QPageSize::B4}, {"JIS B4", QPageSize::JisB4}, {"ISOB4", QPageSize::B4},
        {"A5", QPageSize::A5}, {"Tabloid", QPageSize::Tabloid},
    };
    for (const auto &c : cases) {
        const auto paper = ledgra::paperByName(QString::fromUtf8(c.name));
        ASSERT_TRUE(paper.has_value()) << c.name;
        EXPECT_EQ(paper->id(), c.id) << c.name;
    }
}

TEST(PaperNamesTest, UnknownNamesAreNoPaper)
{
    // One trailing space, as in "A4 ", is enough to make a name unknown.
    for (const char *name : {"", "A99", "Custom", "A4 ", "210x297mm"})
        EXPECT_FALSE(ledgra::paperByName(QString::fromUtf8(name)).has_value()) << '"' << name << '"';
}

TEST(PaperNamesTest, LocalePaperIsLetterOnlyForLetterSize)
{
    // Letter is 215.9 × 279.4 mm, passed here in whole millimetres.
    EXPECT_EQ(ledgra::paperForLocaleSize(216, 279).id(), QPageSize::Letter);
    EXPECT_EQ(ledgra::paperForLocaleSize(210, 297).id(), QPageSize::A4);
    EXPECT_EQ(ledgra::paperForLocaleSize(0, 0).id(), QPageSize::A4); // the C library knows none
}

} // namespace
