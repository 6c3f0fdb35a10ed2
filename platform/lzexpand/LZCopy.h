#pragma once

#include "base/Result.h"

#include <cstdint>

namespace lzexpand {

// Why a copy failed. The classic result of LZCopy gives each its negative LZERROR number
// (lzerrorOf), which is less telling: a full disk is a write error there, cut-short data a read
// error.
enum class CopyError {
    BadInHandle,      // the source is not open for reading
    BadOutHandle,     // the destination is not open for writing
    ReadFailed,       // reading the source failed
    Truncated,        // the compressed data ends before the length its header gives
    WriteFailed,      // writing the destination failed
    DiskFull,         // writing failed for want of room: a full disk or quota, a file too large
    OutOfMemory,
    UnknownAlgorithm, // compressed with a mode other than 'A'
};

// The negative results of LZCopy.
namespace lzerror {
inline constexpr long BadInHandle = -1;   // the source handle cannot be read
inline constexpr long BadOutHandle = -2;  // the destination handle cannot be written
inline constexpr long Read = -3;          // reading failed, or the compressed data ends early
inline constexpr long Write = -4;         // writing failed
inline constexpr long GlobalAlloc = -5;   // out of memory
inline constexpr long BadValue = -7;      // an argument out of range (not produced by this implementation)
inline constexpr long UnknownAlgorithm = -8;  // compressed with a mode other than 'A'
} // namespace lzerror

// The LZERROR number of a failure.
long lzerrorOf(CopyError code);

// Copies the file open as `source` to the file open as `destination` (host file descriptors, read
// and written from their current offsets): expanded when the source is in the SZDD format of the
// classic file-compression tool, byte for byte otherwise (a file shorter than the SZDD header is
// never compressed). Gives the number of bytes written, or the failure: its code, and for a
// failed read or write the host's words for its cause.
//
// The length in the SZDD header is the authority: no more than that is ever written, and data that
// ends before it is Truncated. Output written before a failure stays in the destination; callers
// that must not leave it write to a file they discard on failure.
base::Result<std::uint64_t, CopyError> copy(int source, int destination);

// The same with the classic result: the number of bytes written, or the negative lzerror number
// of the failure.
long LZCopy(int source, int destination);

} // namespace lzexpand
