/*
 * Copies one open descriptor to another and expands the data on the way when it starts with an
 * SZDD header of mode 'A'. copy() checks both descriptors, peeks at the header and takes one of
 * two paths: copyPlain() moves chunks from the input buffer to the output buffer, while expand()
 * lets libmspack pull and push through MspackStreams over the same two buffers. Both paths succeed
 * through finish(), because the count holds only once the last flush has worked. Failures travel
 * as a CopyError with a text, which LZCopy() reduces to a negative number.
 */
#include "lzexpand/LZCopy.h"

#include "lzexpand/BufferedInput.h"
#include "lzexpand/BufferedOutput.h"
#include "lzexpand/MspackStreams.h"
#include "lzexpand/SzddHeader.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mspack.h>
#include <string>
#include <system_error>

namespace lzexpand {

namespace {

using Copied = base::Result<std::uint64_t, CopyError>;
using Failure = base::Failure<CopyError>;

// Lets unique_ptr return the decompressor to libmspack, which allocated it, on each way out of
// expand().
struct DecompressorDeleter
{
    void operator()(msszdd_decompressor *d) const { mspack_destroy_szdd_decompressor(d); }
};

std::string hostWords(int errnum)
{
    return std::system_category().message(errnum);
}

// A read of the source that failed, or, when every read succeeded, data that ends too early.
Failure readFailure(const BufferedInput &input)
{
    if (input.error() == 0)
        return {CopyError::Truncated, "the compressed data ends before the length its header gives"};
    return {CopyError::ReadFailed, "cannot read the source: " + hostWords(input.error())};
}

// A write that failed; a full disk, a full quota and a file too large all mean there is no room.
Failure writeFailure(const BufferedOutput &output)
{
    const int errnum = output.error();
    const bool noRoom = errnum == ENOSPC || errnum == EDQUOT || errnum == EFBIG;
    // With errnum 0 there is no host message worth adding, as it would describe success.
    return {noRoom ? CopyError::DiskFull : CopyError::WriteFailed,
            "cannot write the destination" + (errnum ? ": " + hostWords(errnum) : std::string())};
}

Failure outOfMemory()
{
    return {CopyError::OutOfMemory, "out of memory"};
}

// Writes out what is still buffered; the result is the byte count, or a write failure.
Copied finish(BufferedOutput &output)
{
    if (!output.flush())
        return writeFailure(output);
    return output.taken();
}

Copied copyPlain(BufferedInput &input, BufferedOutput &output)
{
    for (;;) {
        const auto chunk = input.take();
        // An empty chunk stands for both the end of the file and a failed read; the error check
        // after the loop tells them apart.
        if (chunk.empty())
            break;
        if (!output.write(chunk.data(), chunk.size()))
            return writeFailure(output);
    }
    if (input.error() != 0)
        return readFailure(input);
    return finish(output);
}

Copied expand(BufferedInput &input, BufferedOutput &output)
{
    // Declared before the decompressor so that it is destroyed after it: destroying the
    // decompressor still calls free through this table.
    MspackStreams streams(input, output);
    std::unique_ptr<msszdd_decompressor, DecompressorDeleter> decompressor(
        mspack_create_szdd_decompressor(streams.system()));
    if (!decompressor)
        return outOfMemory();
    // libmspack reads the header itself, which works because copy() only peeked and the input
    // still stands at its first byte.
    msszddd_header *header = decompressor->open(decompressor.get(), streams.inputName());
    if (!header) {
        // Only want of memory is singled out; other failures to open are put down to the source.
        if (decompressor->last_error(decompressor.get()) == MSPACK_ERR_NOMEMORY)
            return outOfMemory();
        return readFailure(input);
    }
    const int result = decompressor->extract(decompressor.get(), header, streams.outputName());
    // Closed before the result is judged, so that the returns below need not release the header.
    decompressor->close(decompressor.get(), header);

    // Passing the header's length stops the decoder with a write error: then the file is complete.
    const bool complete = output.limitReached() && output.error() == 0 && input.error() == 0;
    if (!complete) {
        // Write errors are tested first, so a failed write is not reported as bad input.
        if (result == MSPACK_ERR_WRITE || output.error() != 0)
            return writeFailure(output);
        if (result == MSPACK_ERR_NOMEMORY)
            return outOfMemory();
        if (result != MSPACK_ERR_OK || input.error() != 0)
            return readFailure(input);
    }
    // The decoder may take an early end of data as a normal one. With ten bytes stored and a
    // length of 11, this returns 10, and the comparison in copy() turns that into Truncated.
    return finish(output);
}

} // namespace

long lzerrorOf(CopyError code)
{
    switch (code) {
    case CopyError::BadInHandle:
        return lzerror::BadInHandle;
    case CopyError::BadOutHandle:
        return lzerror::BadOutHandle;
    case CopyError::ReadFailed:
    case CopyError::Truncated:
        return lzerror::Read;
    case CopyError::WriteFailed:
    case CopyError::DiskFull:
        return lzerror::Write;
    case CopyError::OutOfMemory:
        return lzerror::GlobalAlloc;
    case CopyError::UnknownAlgorithm:
        return lzerror::UnknownAlgorithm;
    }
    // Reached only by a value outside the enumerators, since each of them has a case above.
    return lzerror::BadValue;
}

base::Result<std::uint64_t, CopyError> copy(int source, int destination)
{
    const int sourceFlags = ::fcntl(source, F_GETFL);
    // The access mode is a field to be masked and compared, not a set of bits: O_RDONLY is 0 on
    // Linux. O_RDWR passes this check and the one for the destination.
    if (sourceFlags < 0 || (sourceFlags & O_ACCMODE) == O_WRONLY)
        return Failure{CopyError::BadInHandle, "the source is not open for reading"};
    const int destinationFlags = ::fcntl(destination, F_GETFL);
    if (destinationFlags < 0 || (destinationFlags & O_ACCMODE) == O_RDONLY)
        return Failure{CopyError::BadOutHandle, "the destination is not open for writing"};

    BufferedInput input(source);
    // Peeking leaves the bytes in the buffer, so a plain file is still copied from its first byte.
    const auto start = input.peek(SzddHeader::Size);
    if (input.error() != 0)
        return readFailure(input);
    const auto header = SzddHeader::parse(start);
    if (!header) {
        // A plain file announces no length, so the limit is the largest count there is.
        BufferedOutput output(destination, std::numeric_limits<std::uint64_t>::max());
        return copyPlain(input, output);
    }
    // Refused before an output exists, so the destination stays untouched.
    if (header->mode != SzddHeader::ModeLzss)
        return Failure{CopyError::UnknownAlgorithm, "compression mode " + std::to_string(header->mode) + " is not LZ"};
    BufferedOutput output(destination, header->length);
    Copied written = expand(input, output);
    if (written && *written != header->length)
        return readFailure(input);  // the compressed data ends before the length it announces
    return written;
}

long LZCopy(int source, int destination)
{
    const auto copied = copy(source, destination);
    return copied ? static_cast<long>(*copied) : lzerrorOf(copied.failure().code);
}

} // namespace lzexpand
