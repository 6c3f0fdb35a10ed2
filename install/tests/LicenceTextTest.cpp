#include "install/logic/LicenceText.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    // A plain literal converts only up to its first NUL, so the row holding one passes its length,
    // 3.
    QByteArray bytes;
    QString expected;
};

class LicenceTextTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(LicenceTextTest, DecodesAndMakesEveryBreakCrLf)
{
    const Case &c = GetParam();
    const QString text = install::decodeLicenceText(c.bytes);
    EXPECT_EQ(text, c.expected) << c.name << ": got \"" << text.toStdString() << '"';
}

// Some literals are split after a hex escape because a following hex digit would join it: "\x9f"
// "e" must not read as \x9fe.
INSTANTIATE_TEST_SUITE_P(Table, LicenceTextTest, ::testing::Values(
    Case{"empty", QByteArray(), QString()},
    Case{"no break", "terms", u"terms"_qs},
    Case{"lone LF", "a\nb\n", u"a\r\nb\r\n"_qs},
    Case{"lone CR", "a\rb\r", u"a\r\nb\r\n"_qs},
    Case{"CR LF kept", "a\r\nb\r\n", u"a\r\nb\r\n"_qs},
    Case{"LF CR is two breaks", "a\n\rb", u"a\r\n\r\nb"_qs},
    Case{"CR CR LF is two breaks", "a\r\r\nb", u"a\r\n\r\nb"_qs},
    Case{"blank lines", "\n\n", u"\r\n\r\n"_qs},
    Case{"UTF-8", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac", u"Grüße €"_qs},
    Case{"UTF-8 byte-order mark dropped", "\xef\xbb\xbf" "a\nb", u"a\r\nb"_qs},
    Case{"Windows-1252 letters", "Gr\xfc\xdf" "e", u"Grüße"_qs},
    Case{"Windows-1252 punctuation", "\x80 \x93q\x94 \x85 \x99", u"€ “q” … ™"_qs},
    Case{"Windows-1252 undefined bytes", QByteArray("\x81\x8d\x8f\x90\x9d"),
         QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d")},
    // One invalid sequence makes the whole file Windows-1252, valid-looking UTF-8 included.
    Case{"mixed bytes", "caf\xc3\xa9 \xe9\n", u"cafÃ© é\r\n"_qs},
    Case{"overlong UTF-8", "\xc0\xaf", u"À¯"_qs},
    Case{"NUL byte kept", QByteArray("a\0b", 3), QString::fromUtf16(u"a\u0000b", 3)}));

} // namespace
