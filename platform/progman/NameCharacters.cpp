/*
 * Decodes UTF-16 into code points and stops at the first one that fails any of three tests; an
 * empty result means the text is usable.
 */
#include "progman/NameCharacters.h"

#include <QChar>

namespace progman {
namespace {

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isBidiControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
           || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::optional<char32_t> firstUnusableCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // A pair counts as one character: D83D DE00 becomes U+1F600, and the extra step skips its
        // low half, which would otherwise count as lone.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            return c; // lone
        }
        if (!isXmlCharacter(c) || QChar::isNonCharacter(c) || isBidiControl(c))
            return c;
    }
    return std::nullopt;
}

QString codePointName(char32_t c)
{
    // Four is the minimum width: 0x7 gives U+0007, 0x1F600 keeps five digits.
    return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace progman
