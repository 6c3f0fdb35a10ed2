/*
 * Converts between resolution names and dots per inch. Parsing works in 64-bit numbers and narrows
 * to int only after the range check, and dotsOfName() relies on parseResolution() for both
 * directions. Names are written in dpi alone, so "118dpcm" read in comes back out as "300dpi".
 */
#include "print/core/Resolution.h"

#include <QRegularExpression>

#include <charconv>
#include <cstdint>

namespace print {
namespace {

constexpr std::int64_t kMaxDpi = 100000;

// Takes a positive number off the front of the text; zero, a negative or an overflowing number
// gives nothing and leaves the text as it was.
std::optional<std::int64_t> takeNumber(std::string_view &text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || value <= 0)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

} // namespace

std::optional<int> parseResolution(std::string_view text)
{
    auto value = takeNumber(text);
    if (!value)
        return std::nullopt;
    if (!text.empty() && text.front() == 'x') {
        text.remove_prefix(1);
        value = takeNumber(text); // the vertical resolution
        if (!value)
            return std::nullopt;
    }
    std::int64_t dpi = 0;
    if (text == "dpi") {
        dpi = *value;
    } else if (text == "dpcm") {
        // Checked before the multiplication, so that a huge number cannot overflow it.
        if (*value > kMaxDpi)
            return std::nullopt;
        // 118 dpcm gives (29972 + 50) / 100 = 300 dpi.
        dpi = (*value * 254 + 50) / 100; // 2.54 cm to the inch, to the nearest dot
    } else {
        return std::nullopt;
    }
    if (dpi < 1 || dpi > kMaxDpi)
        return std::nullopt;
    return static_cast<int>(dpi);
}

std::optional<Dots> dotsOfName(const QByteArray &text)
{
    // "600dpi" or "360x720dpi"; the across value is the first number.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)(?:x(\\d+))?(dpi|dpcm)$"));
    const auto match = pattern.match(QString::fromLatin1(text));
    const auto down = parseResolution(text.toStdString());
    if (!match.hasMatch() || !down)
        return std::nullopt;
    if (match.captured(2).isEmpty())
        return Dots{*down, *down};
    // The across number needs the shared unit put back: "360x720dpi" is parsed here as "360dpi",
    // while the whole text has already given 720 for down.
    const auto across = parseResolution(match.captured(1).toStdString() + match.captured(3).toStdString());
    if (!across)
        return std::nullopt;
    return Dots{*across, *down};
}

bool isUsableResolution(Dots dots)
{
    const auto usable = [](int value) { return value >= kMinDotsPerInch && value <= kMaxDotsPerInch; };
    return usable(dots.x) && usable(dots.y);
}

int dotsPerInchOf(const std::optional<Dots> &resolution)
{
    return resolution && resolution->y > 0 ? resolution->y : kFallbackDotsPerInch;
}

QByteArray resolutionName(Dots dots)
{
    // Equal directions collapse to one number, which dotsOfName() reads back as both.
    if (dots.x == dots.y)
        return QByteArray::number(dots.y) + "dpi";
    return QByteArray::number(dots.x) + 'x' + QByteArray::number(dots.y) + "dpi";
}

QString resolutionLabel(Dots dots)
{
    if (dots.x == dots.y)
        return QStringLiteral("%1 dpi").arg(dots.y);
    return QStringLiteral("%1 \u00d7 %2 dpi").arg(dots.x).arg(dots.y);
}

} // namespace print
