/*
 * Collects output in a buffer and counts it against a limit. Single bytes usually stay in the
 * inline write(); the rest goes through writeAny(), which flushes when the buffer would overflow.
 * Nothing is flushed on destruction, so the caller must finish with flush() and check its result.
 */
#include "lzexpand/BufferedOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lzexpand {

BufferedOutput::BufferedOutput(int fd, std::uint64_t limit, std::size_t capacity)
    : m_fd(fd)
    , m_limit(limit)
    , m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(capacity))
    , m_capacity(capacity)
    , m_room(capacity)
{
}

bool BufferedOutput::writeOut(const std::uint8_t *data, std::size_t bytes)
{
    // write() may accept only part of the data, so the loop goes on with the rest.
    while (bytes > 0) {
        const ssize_t done = ::write(m_fd, data, bytes);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            m_room = 0;
            return false;
        }
        data += done;
        bytes -= static_cast<std::size_t>(done);
    }
    return true;
}

bool BufferedOutput::flush()
{
    if (m_error != 0)
        return false;
    const bool ok = writeOut(m_buffer.get(), m_size);
    m_size = 0;
    return ok;
}

bool BufferedOutput::writeAny(const void *source, std::size_t bytes)
{
    if (m_error != 0)
        return false;
    const auto *data = static_cast<const std::uint8_t *>(source);
    // m_taken never exceeds m_limit, so this can't wrap. With limit 10 and 8 taken, a 5-byte write
    // takes 2 and returns false.
    const std::uint64_t room = m_limit - m_taken;
    const bool passesLimit = bytes > room;
    if (passesLimit) {
        bytes = static_cast<std::size_t>(room);
        m_limitReached = true;
    }
    m_taken += bytes;
    if (bytes == 0)
        return !passesLimit;
    // Older bytes go out first to keep the order. Data of at least the buffer's size then skips
    // the copy.
    if (m_size + bytes > m_capacity) {
        if (!flush())
            return false;
        if (bytes >= m_capacity)
            return writeOut(data, bytes) && !passesLimit;
    }
    std::memcpy(m_buffer.get() + m_size, data, bytes);
    m_size += bytes;
    return !passesLimit;
}

} // namespace lzexpand
