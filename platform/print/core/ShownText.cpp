#include "print/core/ShownText.h"

#include <QString>

#include <algorithm>

namespace print {

QByteArray shownText(QByteArrayView text, qsizetype limit)
{
    const QString decoded = QString::fromUtf8(text);
    QString shown;
    shown.reserve(std::min(decoded.size(), limit));
    bool gap = false;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        const char32_t code = c.unicode();
        // A terminal's escape sequence goes as a whole: ESC [ (or CSI, U+009B), its parameters
        // and its final character; ESC ] up to BEL or ESC \; or ESC and the one after it.
        if (code == 0x1b || code == 0x9b) {
            const qsizetype size = decoded.size();
            const auto at = [&](qsizetype j) { return j < size ? decoded[j].unicode() : char16_t(0); };
            qsizetype j = i + 1;
            if (code == 0x9b || at(j) == u'[') {
                j += code == 0x1b ? 1 : 0;
                while (j < size && at(j) >= 0x20 && at(j) <= 0x3f)
                    ++j;
                if (at(j) >= 0x40 && at(j) <= 0x7e)
                    ++j;
            } else if (at(j) == u']') {
                ++j;
                while (j < size && at(j) != 0x07 && !(at(j) == 0x1b && at(j + 1) == u'\\'))
                    ++j;
                j += at(j) == 0x07 ? 1 : j < size ? 2 : 0;
            } else if (j < size) {
                ++j;
            }
            i = j - 1;
            gap = !shown.isEmpty();
            continue;
        }
        // Direction overrides and isolates would turn the text around the name they follow.
        const bool overridesDirection = (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069);
        if (c.category() == QChar::Other_Control || c.isSpace() || overridesDirection) {
            gap = !shown.isEmpty();
            continue;
        }
        if (characters == limit) {
            shown += u'\u2026';
            break;
        }
        if (gap) {
            shown += u' ';
            gap = false;
        }
        shown += c;
        // A pair of surrogates is one character.
        if (!c.isHighSurrogate())
            ++characters;
    }
    return shown.toUtf8();
}

} // namespace print
