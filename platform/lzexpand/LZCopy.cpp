/*
 * Checks both descriptors, peeks at the start of the source and picks a route: a plain copy when
 * there is no SZDD header, or libmspack's decoder when there is one. Both routes pull from a
 * BufferedInput, push into a BufferedOutput and end in finish(), which flushes and gives the byte
 * count. The header's length is the output's limit, so the decoder is halted by a refused write
 * when the data runs longer.
 */
#include "LZCopy.h"

#include "BufferedInput.h"
#include "BufferedOutput.h"
#include "MspackStreams.h"
#include "SzddHeader.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mspack.h>

namespace lzexpand {

namespace {

struct DecompressorDeleter
{
    void operator()(msszdd_decompressor *d) const { mspack_destroy_szdd_decompressor(d); }
};

// Writes out what is still buffered; the result is the byte count, or a write failure.
long finish(BufferedOutput &output, int &systemError)
{
    // Small outputs reach the descriptor here for the first time, so a full disk may show up only
    // now.
    if (!output.flush()) {
        systemError = output.error();
        return lzerror::Write;
    }
    return static_cast<long>(output.taken());
}

long copyPlain(BufferedInput &input, BufferedOutput &output, int &systemError)
{
    for (;;) {
        const auto chunk = input.take();
        if (chunk.empty())
            break;
        // The limit is the largest 64-bit value on this route, so a refusal means a write error.
        if (!output.write(chunk.data(), chunk.size())) {
            systemError = output.error();
            return lzerror::Write;
        }
    }
    if (input.error() != 0) {
        systemError = input.error();
        return lzerror::Read;
    }
    return finish(output, systemError);
}

long expand(BufferedInput &input, BufferedOutput &output, int &systemError)
{
    MspackStreams streams(input, output);
    // Declared after streams, so it is destroyed first, while the mspack_system it uses still
    // exists.
    std::unique_ptr<msszdd_decompressor, DecompressorDeleter> decompressor(
        mspack_create_szdd_decompressor(streams.system()));
    if (!decompressor)
        return lzerror::GlobalAlloc;
    msszddd_header *header = decompressor->open(decompressor.get(), streams.inputName());
    if (!header) {
        const int error = decompressor->last_error(decompressor.get());
        systemError = input.error();
        return error == MSPACK_ERR_NOMEMORY ? lzerror::GlobalAlloc : lzerror::Read;
    }
    const int result = decompressor->extract(decompressor.get(), header, streams.outputName());
    decompressor->close(decompressor.get(), header);

    // Passing the header's length stops the decoder with a write error: then the file is complete.
    const bool complete = output.limitReached() && output.error() == 0 && input.error() == 0;
    // A stop at the limit also comes back as MSPACK_ERR_WRITE, so completeness has to be settled
    // before the result is read as a failure.
    if (!complete) {
        if (result == MSPACK_ERR_WRITE || output.error() != 0) {
            systemError = output.error();
            return lzerror::Write;
        }
        if (result == MSPACK_ERR_NOMEMORY)
            return lzerror::GlobalAlloc;
        if (result != MSPACK_ERR_OK || input.error() != 0) {
            systemError = input.error();
            return lzerror::Read;
        }
    }
    return finish(output, systemError);
}

} // namespace

long LZCopy(int source, int destination, int &systemError)
{
    systemError = 0;
    // F_GETFL fails on a closed or negative descriptor and otherwise gives the access mode, so a
    // bad handle is refused before anything is read or written.
    const int sourceFlags = ::fcntl(source, F_GETFL);
    if (sourceFlags < 0 || (sourceFlags & O_ACCMODE) == O_WRONLY)
        return lzerror::BadInHandle;
    const int destinationFlags = ::fcntl(destination, F_GETFL);
    if (destinationFlags < 0 || (destinationFlags & O_ACCMODE) == O_RDONLY)
        return lzerror::BadOutHandle;

    BufferedInput input(source);
    // Peeking leaves the header unread: the plain copy must include it, and the decoder parses it
    // again from position 0.
    const auto start = input.peek(SzddHeader::Size);
    if (input.error() != 0) {
        systemError = input.error();
        return lzerror::Read;
    }
    const auto header = SzddHeader::parse(start);
    if (!header) {
        BufferedOutput output(destination, std::numeric_limits<std::uint64_t>::max());
        return copyPlain(input, output, systemError);
    }
    if (header->mode != SzddHeader::ModeLzss)
        return lzerror::UnknownAlgorithm;
    BufferedOutput output(destination, header->length);
    const long written = expand(input, output, systemError);
    // If the header says 11 and the decoder ends normally after 10 bytes, written is 10 and the
    // result is Read.
    if (written >= 0 && static_cast<std::uint64_t>(written) != header->length)
        return lzerror::Read;  // the compressed data ends before the length it announces
    return written;
}

long LZCopy(int source, int destination)
{
    int systemError = 0;
    return LZCopy(source, destination, systemError);
}

} // namespace lzexpand
