#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lzexpand {

// Writes to a file descriptor through one large buffer, and never more than `limit` bytes in all.
class BufferedOutput final
{
public:
    BufferedOutput(int fd, std::uint64_t limit, std::size_t capacity = 1 << 18);

    // Takes `bytes` bytes. Returns false on a write error, or when they would pass the limit: then
    // the part up to the limit is taken and limitReached() says so.
    bool write(const void *source, std::size_t bytes)
    {
        // libmspack's decoder hands over one byte per call: keep that case short.
        if (bytes == 1 && m_size < m_room && m_taken < m_limit) {
            m_buffer[m_size++] = *static_cast<const std::uint8_t *>(source);
            ++m_taken;
            return true;
        }
        return writeAny(source, bytes);
    }
    // Writes out what is buffered; false on a write error.
    bool flush();

    std::uint64_t taken() const { return m_taken; }
    bool limitReached() const { return m_limitReached; }
    // The errno of the write that failed, or 0.
    int error() const { return m_error; }

private:
    bool writeAny(const void *source, std::size_t bytes);
    bool writeOut(const std::uint8_t *data, std::size_t bytes);

    int m_fd;
    std::uint64_t m_limit;
    std::unique_ptr<std::uint8_t[]> m_buffer;  // not zeroed: small files pay for no more than they use
    std::size_t m_capacity;
    std::size_t m_size = 0;
    std::size_t m_room;  // the buffer's size, or 0 after an error so that write() takes the long way
    std::uint64_t m_taken = 0;
    bool m_limitReached = false;
    int m_error = 0;
};

} // namespace lzexpand
