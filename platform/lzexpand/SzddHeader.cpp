/*
 * Recognises an SZDD header and takes the mode and length out of its raw bytes.
 */
#include "lzexpand/SzddHeader.h"

#include <algorithm>
#include <array>

namespace lzexpand {

namespace {
constexpr std::array<std::uint8_t, 8> Signature{'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
}

std::optional<SzddHeader> SzddHeader::parse(std::span<const std::uint8_t> bytes)
{
    // The size is tested first, so neither the comparison nor the reads below run past the end.
    if (bytes.size() < Size || !std::equal(Signature.begin(), Signature.end(), bytes.begin()))
        return std::nullopt;
    SzddHeader header;
    header.mode = bytes[ModeOffset];
    const auto *length = bytes.data() + LengthOffset;
    // Bytes 04 01 00 00 give 4 + 256 = 260.
    header.length = static_cast<std::uint32_t>(length[0]) | static_cast<std::uint32_t>(length[1]) << 8
        | static_cast<std::uint32_t>(length[2]) << 16 | static_cast<std::uint32_t>(length[3]) << 24;
    return header;
}

} // namespace lzexpand
