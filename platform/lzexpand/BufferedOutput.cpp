/*
 * Collects bytes in a buffer and writes them to the descriptor when it would overflow or on
 * flush(), which the owner must call at the end because no destructor does it. taken_ counts
 * accepted bytes, buffered ones included, and is what the limit is measured against. The first
 * write error stays set and makes later calls fail.
 */
#include "BufferedOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lzexpand {

BufferedOutput::BufferedOutput(int fd, std::uint64_t limit, std::size_t capacity)
    : fd_(fd)
    , limit_(limit)
    , buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity))
    , capacity_(capacity)
    , room_(capacity)
{
}

bool BufferedOutput::writeOut(const std::uint8_t *data, std::size_t bytes)
{
    while (bytes > 0) {
        const ssize_t done = ::write(fd_, data, bytes);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            room_ = 0;
            return false;
        }
        data += done;
        bytes -= static_cast<std::size_t>(done);
    }
    return true;
}

bool BufferedOutput::flush()
{
    if (error_ != 0)
        return false;
    const bool ok = writeOut(buffer_.get(), size_);
    size_ = 0;
    return ok;
}

bool BufferedOutput::writeAny(const void *source, std::size_t bytes)
{
    if (error_ != 0)
        return false;
    const auto *data = static_cast<const std::uint8_t *>(source);
    // With limit 4 and nothing taken, a write of 10 bytes stores 4, sets limitReached_ and returns
    // false.
    const std::uint64_t room = limit_ - taken_;
    const bool passesLimit = bytes > room;
    if (passesLimit) {
        bytes = static_cast<std::size_t>(room);
        limitReached_ = true;
    }
    taken_ += bytes;
    if (bytes == 0)
        return !passesLimit;
    if (size_ + bytes > capacity_) {
        if (!flush())
            return false;
        // The flush above keeps the order: older bytes go out before this block bypasses the
        // buffer.
        if (bytes >= capacity_)
            return writeOut(data, bytes) && !passesLimit;
    }
    std::memcpy(buffer_.get() + size_, data, bytes);
    size_ += bytes;
    return !passesLimit;
}

} // namespace lzexpand
