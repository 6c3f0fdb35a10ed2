/*
 * Serves reads, look-ahead and seeks from one buffer over a descriptor. The unread bytes lie
 * between m_position and m_size, and fill() adds more behind them; read(), peek() and take() call
 * it when they run short. seek() moves within the buffer where it can and otherwise empties it and
 * repositions the descriptor.
 */
#include "lzexpand/BufferedInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace lzexpand {

BufferedInput::BufferedInput(int fd, std::size_t capacity)
    : m_fd(fd)
    , m_origin(::lseek(fd, 0, SEEK_CUR))
    , m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(capacity))
    , m_capacity(capacity)
{
}

// Appends to the buffer what the descriptor gives, keeping the unread bytes; false at the end of
// the file or on an error.
bool BufferedInput::fill()
{
    // Both states last: only a seek outside the buffer clears m_atEnd, and nothing clears m_error.
    if (m_atEnd || m_error != 0)
        return false;
    // Moving the unread bytes to the front makes room, and m_bufferStart advances by the same
    // amount so tell() is unchanged. Callers come here with fewer than m_capacity unread bytes, so
    // the read below never asks for 0 bytes, whose result would look like the end.
    if (m_position > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_position, m_size - m_position);
        m_bufferStart += static_cast<off_t>(m_position);
        m_size -= m_position;
        m_position = 0;
    }
    for (;;) {
        const ssize_t got = ::read(m_fd, m_buffer.get() + m_size, m_capacity - m_size);
        if (got > 0) {
            m_size += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            m_atEnd = true;
            return false;
        }
        if (errno != EINTR) {
            m_error = errno;
            return false;
        }
    }
}

long BufferedInput::read(void *target, std::size_t bytes)
{
    auto *out = static_cast<std::uint8_t *>(target);
    std::size_t done = 0;
    while (done < bytes) {
        if (m_position == m_size && !fill())
            break;
        const std::size_t n = std::min(bytes - done, m_size - m_position);
        std::memcpy(out + done, m_buffer.get() + m_position, n);
        m_position += n;
        done += n;
    }
    // If an error follows some delivered bytes, their count is returned now and the next call
    // returns -1.
    if (done == 0 && m_error != 0)
        return -1;
    return static_cast<long>(done);
}

std::span<const std::uint8_t> BufferedInput::peek(std::size_t bytes)
{
    bytes = std::min(bytes, m_capacity);
    while (m_size - m_position < bytes && fill()) {
    }
    return {m_buffer.get() + m_position, std::min(bytes, m_size - m_position)};
}

std::span<const std::uint8_t> BufferedInput::take()
{
    if (m_position == m_size)
        fill();
    // The span points into the buffer, so it holds only until a later call refills it.
    const std::span<const std::uint8_t> bytes(m_buffer.get() + m_position, m_size - m_position);
    m_position = m_size;
    return bytes;
}

bool BufferedInput::seek(off_t offset, int whence)
{
    off_t target = offset;
    if (whence == SEEK_CUR) {
        target += tell();
    } else if (whence == SEEK_END) {
        struct stat st {};
        if (m_origin < 0 || ::fstat(m_fd, &st) != 0)
            return false;
        // Converts a file offset to a position: a 100-byte file first read from offset 20 ends at
        // position 80.
        target += st.st_size - m_origin;
    }
    if (target < 0)
        return false;
    // Consumed bytes stay in the buffer until the next refill, so short seeks back need no system
    // call and work on a pipe too.
    if (target >= m_bufferStart && target <= m_bufferStart + static_cast<off_t>(m_size)) {
        m_position = static_cast<std::size_t>(target - m_bufferStart);
        return true;
    }
    if (m_origin < 0 || ::lseek(m_fd, m_origin + target, SEEK_SET) < 0)
        return false;
    m_bufferStart = target;
    m_size = m_position = 0;
    m_atEnd = false;
    return true;
}

} // namespace lzexpand
