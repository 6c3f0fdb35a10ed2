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
        if (bytes == 1 && size_ < room_ && taken_ < limit_) {
            buffer_[size_++] = *static_cast<const std::uint8_t *>(source);
            ++taken_;
            return true;
        }
        return writeAny(source, bytes);
    }
    // Writes out what is buffered; false on a write error.
    bool flush();

    std::uint64_t taken() const { return taken_; }
    bool limitReached() const { return limitReached_; }
    // The errno of the write that failed, or 0.
    int error() const { return error_; }

private:
    bool writeAny(const void *source, std::size_t bytes);
    bool writeOut(const std::uint8_t *data, std::size_t bytes);

    int fd_;
    std::uint64_t limit_;
    std::unique_ptr<std::uint8_t[]> buffer_;  // not zeroed: small files pay for no more than they use
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::size_t room_;  // the buffer's size, or 0 after an error so that write() takes the long way
    std::uint64_t taken_ = 0;
    bool limitReached_ = false;
    int error_ = 0;
};

} // namespace lzexpand
