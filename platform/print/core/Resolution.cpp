#include "print/core/Resolution.h"

#include <charconv>
#include <cstdint>

namespace print {
namespace {

constexpr std::int64_t kMaxDpi = 100000;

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
        if (*value > kMaxDpi)
            return std::nullopt;
        dpi = (*value * 254 + 50) / 100; // 2.54 cm to the inch, to the nearest dot
    } else {
        return std::nullopt;
    }
    if (dpi < 1 || dpi > kMaxDpi)
        return std::nullopt;
    return static_cast<int>(dpi);
}

} // namespace print
