#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lzexpand::testing {

// An SZDD file whose data holds only literals, so its content is known for any input: mscompress
// cannot be used for inputs shorter than 16 bytes. `headerLength` is what the header announces;
// `mode` the compression mode byte.
std::vector<std::uint8_t> literalSzdd(std::span<const std::uint8_t> data, std::uint32_t headerLength,
                                      std::uint8_t mode = 'A');
std::vector<std::uint8_t> literalSzdd(std::span<const std::uint8_t> data);

} // namespace lzexpand::testing
