#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <sys/types.h>
#include <memory>

namespace lzexpand {

// Reads a file descriptor through one large buffer, from the offset it had when this was made
// (position 0 here). Short reads only happen at the end of the file, as libmspack expects.
class BufferedInput final
{
public:
    explicit BufferedInput(int fd, std::size_t capacity = 1 << 18);

    // Up to `bytes` bytes into `target`: their count, 0 at the end, -1 on a read error.
    long read(void *target, std::size_t bytes);
    // The next bytes without consuming them, at least `bytes` of them unless the file is shorter
    // (fewer only at the end or on an error).
    std::span<const std::uint8_t> peek(std::size_t bytes);
    // The bytes buffered at the position, refilling when none are; consumed. Empty at the end or
    // on an error.
    std::span<const std::uint8_t> take();
    // Position relative to where reading started; whence is SEEK_SET, SEEK_CUR or SEEK_END.
    bool seek(off_t offset, int whence);
    off_t tell() const { return m_bufferStart + static_cast<off_t>(m_position); }
    // The errno of the read that failed, or 0.
    int error() const { return m_error; }

private:
    bool fill();

    int m_fd;
    off_t m_origin;           // the descriptor's offset at position 0, or -1 when it cannot seek
    std::unique_ptr<std::uint8_t[]> m_buffer;  // not zeroed: small files pay for no more than they use
    std::size_t m_capacity;
    std::size_t m_size = 0;   // valid bytes in m_buffer
    std::size_t m_position = 0;
    off_t m_bufferStart = 0;  // position of m_buffer[0]
    bool m_atEnd = false;
    int m_error = 0;
};

} // namespace lzexpand
