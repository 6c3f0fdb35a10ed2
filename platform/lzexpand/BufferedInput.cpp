/*
 * Keeps one window of the file in memory and serves plain reads, look-ahead and whole chunks from
 * it. The unread bytes lie from position_ up to size_, and bufferStart_ ties the window to file
 * positions. When the window runs short, read(), peek() and take() call fill(), which does the
 * reading from the descriptor; seek() moves within the window or drops it. A read error stays set
 * for good, while the end-of-file mark is cleared by a seek that leaves the window.
 */
#include "BufferedInput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace lzexpand {

BufferedInput::BufferedInput(int fd, std::size_t capacity)
    : fd_(fd)
    , origin_(::lseek(fd, 0, SEEK_CUR))
    , buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity))
    , capacity_(capacity)
{
}

// Appends to the buffer what the descriptor gives, keeping the unread bytes; false at the end of
// the file or on an error.
bool BufferedInput::fill()
{
    if (atEnd_ || error_ != 0)
        return false;
    // Slides the unread bytes to the front to free the tail. bufferStart_ grows by the same
    // amount, so tell() gives the same position as before.
    if (position_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + position_, size_ - position_);
        bufferStart_ += static_cast<off_t>(position_);
        size_ -= position_;
        position_ = 0;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.get() + size_, capacity_ - size_);
        if (got > 0) {
            size_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        if (errno != EINTR) {
            error_ = errno;
            return false;
        }
    }
}

long BufferedInput::read(void *target, std::size_t bytes)
{
    auto *out = static_cast<std::uint8_t *>(target);
    std::size_t done = 0;
    while (done < bytes) {
        if (position_ == size_ && !fill())
            break;
        const std::size_t n = std::min(bytes - done, size_ - position_);
        std::memcpy(out + done, buffer_.get() + position_, n);
        position_ += n;
        done += n;
    }
    // An error after some bytes were copied is held back: this call returns the short count, and
    // the next one, finding nothing buffered, returns -1.
    if (done == 0 && error_ != 0)
        return -1;
    return static_cast<long>(done);
}

std::span<const std::uint8_t> BufferedInput::peek(std::size_t bytes)
{
    // Without this cap a full buffer would make fill() ask for 0 bytes and take the answer for the
    // end of the file.
    bytes = std::min(bytes, capacity_);
    while (size_ - position_ < bytes && fill()) {
    }
    return {buffer_.get() + position_, std::min(bytes, size_ - position_)};
}

std::span<const std::uint8_t> BufferedInput::take()
{
    if (position_ == size_)
        fill();
    const std::span<const std::uint8_t> bytes(buffer_.get() + position_, size_ - position_);
    position_ = size_;
    return bytes;
}

bool BufferedInput::seek(off_t offset, int whence)
{
    off_t target = offset;
    if (whence == SEEK_CUR) {
        target += tell();
    } else if (whence == SEEK_END) {
        struct stat st {};
        if (origin_ < 0 || ::fstat(fd_, &st) != 0)
            return false;
        // With origin_ 6 and a file of 106 bytes, the end is position 100.
        target += st.st_size - origin_;
    }
    if (target < 0)
        return false;
    // The window's end counts as inside. This path makes no system call, so it also works on a
    // pipe.
    if (target >= bufferStart_ && target <= bufferStart_ + static_cast<off_t>(size_)) {
        position_ = static_cast<std::size_t>(target - bufferStart_);
        return true;
    }
    if (origin_ < 0 || ::lseek(fd_, origin_ + target, SEEK_SET) < 0)
        return false;
    bufferStart_ = target;
    size_ = position_ = 0;
    atEnd_ = false;
    return true;
}

} // namespace lzexpand
