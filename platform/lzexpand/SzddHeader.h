#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace lzexpand {

// The 14-byte header of an SZDD file: signature (8 bytes), compression mode (1), the last
// character of the original name (1), the expanded length (4, little-endian).
struct SzddHeader final
{
    static constexpr std::size_t Size = 14;
    static constexpr std::size_t ModeOffset = 8;
    static constexpr std::size_t MissingCharOffset = 9;
    static constexpr std::size_t LengthOffset = 10;
    static constexpr std::uint8_t ModeLzss = 'A';

    std::uint8_t mode = 0;
    std::uint32_t length = 0;

    // The header at the start of `bytes`, or nothing when they do not start with the SZDD
    // signature or are shorter than a header.
    static std::optional<SzddHeader> parse(std::span<const std::uint8_t> bytes);
};

} // namespace lzexpand
