#include "ledgra/text/TimeFormat.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTime>

namespace {

struct FormatCase
{
    bool leadingZero;
    const char *separator;
    bool twelveHour;
    QTime time;
    const char *expected;
};

class FormatTimeTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatTimeTest, BuildsHourSeparatorSecondsAndDesignator)
{
    const FormatCase &c = GetParam();
    ledgra::LongTimeFormat format;
    format.leadingZero = c.leadingZero;
    format.separator = QString::fromUtf8(c.separator);
    format.twelveHour = c.twelveHour;
    format.amDesignator = QStringLiteral("AM");
    format.pmDesignator = QStringLiteral("PM");
    EXPECT_EQ(ledgra::formatTime(format, c.time).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTimeTest,
    ::testing::Values(
        FormatCase{false, ":", false, QTime(21, 5, 7), "21:05:07"},
        FormatCase{false, ":", false, QTime(9, 5, 7), "9:05:07"},
        FormatCase{false, ":", false, QTime(0, 0, 0), "0:00:00"},
        FormatCase{true, ":", false, QTime(9, 5, 7), "09:05:07"},
        FormatCase{true, ":", false, QTime(0, 0, 9), "00:00:09"},
        FormatCase{false, ":", true, QTime(21, 5, 7), "9:05:07 PM"},
        FormatCase{false, ":", true, QTime(9, 5, 7), "9:05:07 AM"},
        FormatCase{true, ":", true, QTime(21, 5, 7), "09:05:07 PM"},
        FormatCase{true, ":", true, QTime(10, 59, 59), "10:59:59 AM"},
        // Midnight and noon are 12 on a 12-hour clock, not 0.
        FormatCase{false, ":", true, QTime(0, 30, 0), "12:30:00 AM"},
        FormatCase{false, ":", true, QTime(12, 0, 0), "12:00:00 PM"},
        FormatCase{false, ".", false, QTime(21, 5, 7), "21.05.07"}));

struct LocaleCase
{
    const char *locale;
    QTime time;
    const char *expected;
};

class LocaleTimeTest : public ::testing::TestWithParam<LocaleCase>
{
};

// The clock follows each locale's own settings: hour width, separator, 12-hour designator.
TEST_P(LocaleTimeTest, FormatsWithTheLocaleSettings)
{
    const LocaleCase &c = GetParam();
    EXPECT_EQ(ledgra::formatLongTime(QLocale(QString::fromUtf8(c.locale)), c.time).toStdString(),
              c.expected)
        << c.locale;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTimeTest,
    ::testing::Values(
        // 24-hour with a leading zero.
        LocaleCase{"de_DE", QTime(21, 5, 7), "21:05:07"},
        LocaleCase{"de_DE", QTime(9, 5, 7), "09:05:07"},
        // 24-hour without one, and with a separator of its own.
        LocaleCase{"fi_FI", QTime(21, 5, 7), "21.05.07"},
        LocaleCase{"fi_FI", QTime(9, 5, 7), "9.05.07"},
        // 12-hour, with the locale's designators.
        LocaleCase{"en_US", QTime(21, 5, 7), "9:05:07 PM"},
        LocaleCase{"en_US", QTime(9, 5, 7), "9:05:07 AM"},
        LocaleCase{"el_GR", QTime(21, 5, 7), "9:05:07 μ.μ."},
        // The designator goes last even where the locale writes it first.
        LocaleCase{"ko_KR", QTime(21, 5, 7), "9:05:07 오후"},
        // Units spelt out in the long format: the short format's separator, or a colon.
        LocaleCase{"fr_CA", QTime(9, 5, 7), "09:05:07"},
        LocaleCase{"ja_JP", QTime(21, 5, 7), "21:05:07"}));

} // namespace
