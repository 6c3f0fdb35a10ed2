/*
 * Reads an integer in one pass: blanks, a sign, an optional "$", then digits accumulated in 64
 * bits. Any character left over, or a value out of range, gives no result.
 */
#include "ledgra/text/IntegerText.h"

#include <cstdint>
#include <limits>

namespace ledgra {
namespace {

// Returns -1 for a character that is no digit in the given base.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (base == 16 && u >= u'a' && u <= u'f')
        v = u - u'a' + 10;
    else if (base == 16 && u >= u'A' && u <= u'F')
        v = u - u'A' + 10;
    return v;
}

} // namespace

std::optional<int> parseInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The "$" comes after the sign, so "-$10" is -16.
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    }
    // Without this, "", "-" and "$" would read as 0.
    if (i == text.size())
        return std::nullopt;

    // The magnitude may reach 2^31 only for a negative number; the bound stops any overflow.
    const std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i], base);
        if (d < 0)
            return std::nullopt;
        // The magnitude was at most 2^31 before this step, so even times 16 it fits 64 bits.
        magnitude = magnitude * base + d;
        if (magnitude > limit)
            return std::nullopt;
    }
    // Negated while still 64 bits wide, since 2^31 itself does not fit an int.
    return static_cast<int>(negative ? -magnitude : magnitude);
}

} // namespace ledgra
