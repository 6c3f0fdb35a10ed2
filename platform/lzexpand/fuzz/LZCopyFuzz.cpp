// libFuzzer target: LZCopy on in-memory files. Besides crashes and sanitizer reports it checks the
// contract: other files are copied unchanged; an SZDD file never yields more than its header's
// length, and yields a negative result whenever it yields less.
#include "lzexpand/LZCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Aborting is what makes libFuzzer report the input and keep it.
[[noreturn]] void violated(const char *what, long result, std::size_t written)
{
    std::fprintf(stderr, "contract violated: %s (result %ld, %zu bytes written)\n", what, result, written);
    std::abort();
}

// A file that lives in memory, so a run does not depend on a disk; failing to create one ends the
// fuzzer, as no input could be judged.
int memoryFile(const char *name)
{
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    return fd;
}

// Truncating drops what a longer earlier input left behind. pwrite does not move the offset, so
// the seek is needed to bring it back from where the last copy stopped. Size 0 skips the write,
// which allows null data.
void reset(int fd, const std::uint8_t *data, std::size_t size)
{
    if (::ftruncate(fd, 0) != 0 || (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        || ::lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
}

// Reads by absolute position, since the copy leaves the descriptor's offset behind the bytes it
// wrote.
std::vector<std::uint8_t> contents(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        std::abort();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    if (!bytes.empty() && ::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Created on the first call and reused by later ones; reset() is what separates the runs.
    static const int source = memoryFile("lzcopy-source");
    static const int destination = memoryFile("lzcopy-destination");
    reset(source, data, size);
    reset(destination, nullptr, 0);

    const auto copied = lzexpand::copy(source, destination);
    const long result = copied ? static_cast<long>(*copied) : lzexpand::lzerrorOf(copied.failure().code);
    const std::vector<std::uint8_t> written = contents(destination);

    // Spelled out here rather than shared with the parser, so a wrong signature there shows up as
    // a mismatch.
    static const std::uint8_t signature[] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
    // With fewer than 14 bytes even a correct signature counts as a plain file.
    const bool szdd = size >= 14 && std::memcmp(data, signature, sizeof signature) == 0;
    if (!szdd) {
        if (result != static_cast<long>(size) || written.size() != size
            || (size > 0 && std::memcmp(written.data(), data, size) != 0))
            violated("a file that is not SZDD was not copied unchanged", result, written.size());
        return 0;
    }
    const std::uint64_t length = static_cast<std::uint64_t>(data[10]) | static_cast<std::uint64_t>(data[11]) << 8
        | static_cast<std::uint64_t>(data[12]) << 16 | static_cast<std::uint64_t>(data[13]) << 24;
    if (data[8] != 'A' && (copied || copied.failure().code != lzexpand::CopyError::UnknownAlgorithm || !written.empty()))
        violated("an unknown mode was not refused", result, written.size());
    if (written.size() > length)
        violated("more written than the header's length", result, written.size());
    // A negative result passes here whatever was written up to the length, since output made
    // before a failure may stay.
    if (result >= 0 && (static_cast<std::uint64_t>(result) != length || written.size() != length))
        violated("success with a length other than the header's", result, written.size());
    // Truncated is not in the list, because data that is cut short is an ordinary input here.
    const auto io = {lzexpand::CopyError::ReadFailed, lzexpand::CopyError::WriteFailed, lzexpand::CopyError::DiskFull};
    if (!copied && std::find(io.begin(), io.end(), copied.failure().code) != io.end())
        violated("an I/O error on memory files", result, written.size());
    return 0;
}
