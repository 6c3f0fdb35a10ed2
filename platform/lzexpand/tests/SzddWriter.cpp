/*
 * Builds an SZDD file in memory: the 14-byte header, then the data in groups of up to eight
 * literals.
 */
#include "lzexpand/tests/SzddWriter.h"

#include <algorithm>

namespace lzexpand::testing {

std::vector<std::uint8_t> literalSzdd(std::span<const std::uint8_t> data, std::uint32_t headerLength,
                                      std::uint8_t mode)
{
    std::vector<std::uint8_t> file{'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, mode, 0};
    // Appends the length lowest byte first, as the header demands.
    for (int shift = 0; shift < 32; shift += 8)
        file.push_back(static_cast<std::uint8_t>(headerLength >> shift));
    // Each control byte announces up to eight items; a set bit is a literal byte.
    for (std::size_t i = 0; i < data.size(); i += 8) {
        const std::size_t count = std::min<std::size_t>(8, data.size() - i);
        // Sets one bit for each literal in the group: ten bytes of data give 0xFF before the first
        // eight and 0x03 before the last two. Empty data leaves the header alone.
        file.push_back(static_cast<std::uint8_t>((1u << count) - 1));
        file.insert(file.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                    data.begin() + static_cast<std::ptrdiff_t>(i + count));
    }
    return file;
}

std::vector<std::uint8_t> literalSzdd(std::span<const std::uint8_t> data)
{
    return literalSzdd(data, static_cast<std::uint32_t>(data.size()));
}

} // namespace lzexpand::testing
