#pragma once

namespace lzexpand {

// Negative results of LZCopy.
namespace lzerror {
inline constexpr long BadInHandle = -1;   // the source handle cannot be read
inline constexpr long BadOutHandle = -2;  // the destination handle cannot be written
inline constexpr long Read = -3;          // reading failed, or the compressed data ends early
inline constexpr long Write = -4;         // writing failed
inline constexpr long GlobalAlloc = -5;   // out of memory
inline constexpr long BadValue = -7;      // an argument out of range (not produced by this implementation)
inline constexpr long UnknownAlgorithm = -8;  // compressed with a mode other than 'A'
} // namespace lzerror

// Copies the file open as `source` to the file open as `destination` (host file descriptors, read
// and written from their current offsets): expanded when the source is in the SZDD format of the
// classic file-compression tool, byte for byte otherwise (a file shorter than the SZDD header is
// never compressed). Returns the number of bytes written, or a negative lzerror code.
//
// The length in the SZDD header is the authority: no more than that is ever written, and data that
// ends before it gives lzerror::Read. Output written before a failure stays in the destination;
// callers that must not leave it write to a file they discard on failure.
long LZCopy(int source, int destination);

// The same; when a read or a write fails, `systemError` receives the host's errno for it (a full
// disk is ENOSPC), and 0 otherwise.
long LZCopy(int source, int destination, int &systemError);

} // namespace lzexpand
