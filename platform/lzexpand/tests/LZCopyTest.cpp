/*
 * Runs copy() and LZCopy() on real descriptors and compares the number, the failure and the bytes
 * that reached the destination. The fixture gives each test its own directory, where copy() stores
 * the input and copyFile() turns a source into `out`. Expected content comes from the samples in
 * LZ_SAMPLES_DIR or from literalSzdd(), whose header can be made to disagree with its data. The
 * later tests call the library directly on descriptors prepared for one condition, such as a full
 * device or a pipe.
 */
#include "lzexpand/LZCopy.h"
#include "lzexpand/tests/SzddWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace lzexpand {
// Has to stand in the namespace of CopyError, where GoogleTest finds it by argument-dependent
// lookup; otherwise a failed comparison prints raw bytes.
void PrintTo(CopyError code, std::ostream *os) { *os << "CopyError(" << static_cast<int>(code) << ')'; }
} // namespace lzexpand

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using lzexpand::CopyError;
using lzexpand::LZCopy;
using lzexpand::testing::literalSzdd;
namespace lzerror = lzexpand::lzerror;

namespace {

// A file that cannot be opened reads as empty, so a test that relies on a sample has to rule that
// out itself.
Bytes readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The assertion leaves only this helper: the test is marked as failed, but its caller carries on.
void writeFile(const fs::path &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

Bytes bytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

// Owns a descriptor and closes it at the end of the scope. A negative value is allowed and is not
// closed, so a failed open can be held and tested. Copying is barred because two owners would
// close the same number twice.
class Fd final
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { if (m_fd >= 0) ::close(m_fd); }
    int get() const { return m_fd; }

private:
    int m_fd;
};

class LZCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's inside the string, so the path is stored only after the call.
        std::string pattern = (fs::temp_directory_path() / "lzcopy-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    struct Outcome
    {
        long result;                      // as LZCopy gives it
        std::optional<CopyError> failure; // with its text
        std::string text;
        Bytes written;
    };

    // LZCopy from a file holding `input` into a new file.
    Outcome copy(const Bytes &input) const
    {
        writeFile(m_dir / "in", input);
        return copyFile(m_dir / "in");
    }

    Outcome copyFile(const fs::path &source) const
    {
        Fd in(::open(source.c_str(), O_RDONLY));
        // O_TRUNC matters to the tests that copy several inputs in one directory: a shorter result
        // would otherwise keep the tail of the one before.
        Fd out(::open((m_dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        Outcome outcome{};
        // One run supplies both the detailed failure and the classic number. A second call for
        // LZCopy() would start where the first left the source's offset.
        const auto copied = lzexpand::copy(in.get(), out.get());
        if (copied) {
            outcome.result = static_cast<long>(*copied);
        } else {
            outcome.result = lzexpand::lzerrorOf(copied.failure().code);
            outcome.failure = copied.failure().code;
            outcome.text = copied.failure().text;
        }
        // Read back while `out` is still open, so only bytes that copy() has already passed to the
        // host are seen.
        outcome.written = readFile(m_dir / "out");
        return outcome;
    }

    fs::path m_dir;
};

// --- Round trips against the independent implementation -------------------------------------

class SampleTest : public LZCopyTest, public ::testing::WithParamInterface<const char *>
{
};

// Each sample is a set of three files: the original, the compressed one with "_" appended, and
// what msexpand made of it. The two checks at the start concern the samples alone, so a broken set
// is not blamed on the library.
TEST_P(SampleTest, ExpandsToTheOriginalAndAgreesWithMsexpand)
{
    const fs::path samples = LZ_SAMPLES_DIR;
    const std::string name = GetParam();
    const Bytes original = readFile(samples / name);
    const Bytes reference = readFile(samples / (name + ".msexpand"));
    ASSERT_FALSE(original.empty());
    ASSERT_EQ(reference, original) << "msexpand disagrees with the original";

    const Outcome outcome = copyFile(samples / (name + "_"));
    EXPECT_EQ(outcome.result, static_cast<long>(original.size()));
    EXPECT_EQ(outcome.failure, std::nullopt) << outcome.text;
    // Compared inside EXPECT_TRUE so that a mismatch reports a size instead of printing whole
    // files.
    EXPECT_TRUE(outcome.written == original) << "expanded " << outcome.written.size() << " bytes";
}

// The lengths 4095, 4096 and 4097 lie on both sides of the 4096-byte window of the format. The
// empty sample has a test of its own, since the one above demands a non-empty original.
INSTANTIATE_TEST_SUITE_P(Mscompress, SampleTest,
                         ::testing::Values("sixteen.bin", "len4095.txt", "len4096.txt", "len4097.txt", "text.txt",
                                           "random.bin", "runs.bin"));

TEST_F(LZCopyTest, EmptyFileFromMscompressExpandsToNothing)
{
    // mscompress adds a stray literal after the header of an empty file; the header's length (0)
    // is what counts.
    const fs::path compressed = fs::path(LZ_SAMPLES_DIR) / "empty.bin_";
    // Makes sure there is data behind the 14-byte header; without it the length of 0 would have
    // nothing to cut off.
    ASSERT_GT(fs::file_size(compressed), 14u);
    const Outcome outcome = copyFile(compressed);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_TRUE(outcome.written.empty());
}

TEST_F(LZCopyTest, SamplesTruncatedAnywhereFail)
{
    const Bytes compressed = readFile(fs::path(LZ_SAMPLES_DIR) / "text.txt_");
    // The cuts start at 14 because a shorter piece has no full header and would be copied as a
    // plain file. At 14 no data is left at all, at 15 a single byte, and the last cut lacks only
    // the final byte.
    for (std::size_t cut : {std::size_t{14}, std::size_t{15}, std::size_t{100}, compressed.size() / 2,
                            compressed.size() - 1}) {
        const Outcome outcome = copy(Bytes(compressed.begin(), compressed.begin() + static_cast<long>(cut)));
        EXPECT_EQ(outcome.result, lzerror::Read) << "cut at " << cut;
        EXPECT_EQ(outcome.failure, CopyError::Truncated) << "cut at " << cut << ": " << outcome.text;
    }
}

// --- Literal-only SZDD files: exact control over header and data ------------------------------

struct LiteralCase
{
    const char *name;
    std::string data;         // the literals stored
    // Independent of data.size(), so a case can announce more or less than it stores.
    std::uint32_t headerLength;
    std::uint8_t mode;
    long result;
    // Compared only when the expected result is not negative.
    std::string written;
};

void PrintTo(const LiteralCase &c, std::ostream *os) { *os << c.name; }

class LiteralTest : public LZCopyTest, public ::testing::WithParamInterface<LiteralCase>
{
};

// A failed copy may leave partial output, so for negative results the bytes are not compared. An
// unknown mode is stricter: it is refused before writing starts, and the output must be empty.
TEST_P(LiteralTest, HeaderLengthIsTheAuthority)
{
    const LiteralCase &c = GetParam();
    const Outcome outcome = copy(literalSzdd(bytesOf(c.data), c.headerLength, c.mode));
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_TRUE(outcome.written == bytesOf(c.written) || c.result < 0)
        << "wrote " << std::string(outcome.written.begin(), outcome.written.end());
    if (c.result == lzerror::UnknownAlgorithm) {
        EXPECT_TRUE(outcome.written.empty());
    }
}

// With ten digits stored and a length of 4, "0123" is written and the result is 4. With a length
// of 11 the same digits run out one byte early, which is a read error.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiteralTest,
    ::testing::Values(LiteralCase{"Empty", "", 0, 'A', 0, ""},
                      LiteralCase{"OneByte", "x", 1, 'A', 1, "x"},
                      LiteralCase{"EightBytes", "12345678", 8, 'A', 8, "12345678"},
                      LiteralCase{"DataBeyondTheLengthIsIgnored", "0123456789", 4, 'A', 4, "0123"},
                      LiteralCase{"DataForLengthZeroIsIgnored", "abc", 0, 'A', 0, ""},
                      LiteralCase{"DataEndingBeforeTheLength", "0123456789", 11, 'A', lzerror::Read, ""},
                      LiteralCase{"HugeLength", "abc", 0xFFFFFFFF, 'A', lzerror::Read, ""},
                      LiteralCase{"ModeB", "abc", 3, 'B', lzerror::UnknownAlgorithm, ""},
                      LiteralCase{"ModeZero", "abc", 3, 0, lzerror::UnknownAlgorithm, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Files that are not SZDD --------------------------------------------------------------------

TEST_F(LZCopyTest, OtherFilesAreCopiedByteForByte)
{
    // The odd size is no multiple of a larger power of two, so a buffer of such a size ends with a
    // partly filled chunk.
    Bytes large(3 * 1024 * 1024 + 7);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    Bytes header = literalSzdd(bytesOf("abc"));
    // The near misses are 13 bytes, one short of a header, and a signature whose last byte is 0x34
    // instead of 0x33.
    const std::vector<Bytes> inputs{
        {},
        bytesOf("a"),
        Bytes(header.begin(), header.begin() + 13),  // an SZDD header cut short
        bytesOf("SZDD\x88\xF0\x27\x34 not quite the signature"),
        bytesOf("SZ \x88\xF0\x27\x33\xD1 another signature"),
        large,
    };
    for (const Bytes &input : inputs) {
        const Outcome outcome = copy(input);
        EXPECT_EQ(outcome.result, static_cast<long>(input.size()));
        EXPECT_TRUE(outcome.written == input) << "input of " << input.size() << " bytes";
    }
}

// --- Handles and I/O failures ---------------------------------------------------------------------

TEST_F(LZCopyTest, HandlesThatCannotBeUsedAreRefused)
{
    // The file has to exist before the opens below, which do not create it; likewise `out` is
    // created by its write-only open before the read-only one.
    writeFile(m_dir / "in", literalSzdd(bytesOf("abc")));
    Fd in(::open((m_dir / "in").c_str(), O_RDONLY));
    Fd inWriteOnly(::open((m_dir / "in").c_str(), O_WRONLY));
    Fd out(::open((m_dir / "out").c_str(), O_WRONLY | O_CREAT, 0644));
    Fd outReadOnly(::open((m_dir / "out").c_str(), O_RDONLY));

    EXPECT_EQ(LZCopy(-1, out.get()), lzerror::BadInHandle);
    EXPECT_EQ(LZCopy(inWriteOnly.get(), out.get()), lzerror::BadInHandle);
    // The source is valid here, so the check of the destination is reached.
    EXPECT_EQ(LZCopy(in.get(), -1), lzerror::BadOutHandle);
    EXPECT_EQ(LZCopy(in.get(), outReadOnly.get()), lzerror::BadOutHandle);
    EXPECT_EQ(fs::file_size(m_dir / "out"), 0u);
}

TEST_F(LZCopyTest, FullDiskIsAWriteErrorWithItsCause)
{
    // The first input goes through expand() and the second through copyPlain(), so both paths must
    // report the same cause.
    for (const Bytes &input : {literalSzdd(bytesOf("expanded")), bytesOf("plain")}) {
        writeFile(m_dir / "in", input);
        Fd in(::open((m_dir / "in").c_str(), O_RDONLY));
        // Linux's /dev/full opens normally but fails writes with ENOSPC.
        Fd full(::open("/dev/full", O_WRONLY));
        ASSERT_GE(full.get(), 0);
        const auto copied = lzexpand::copy(in.get(), full.get());
        ASSERT_FALSE(copied.ok());
        EXPECT_EQ(copied.failure().code, CopyError::DiskFull);
        EXPECT_EQ(lzexpand::lzerrorOf(copied.failure().code), lzerror::Write);
        EXPECT_EQ(copied.failure().text, "cannot write the destination: " + std::system_category().message(ENOSPC));
    }
}

TEST_F(LZCopyTest, UnreadableSourceIsAReadError)
{
    // A directory can be opened for reading, so it passes the handle check, and only the read
    // itself fails, with EISDIR.
    Fd directory(::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY));
    Fd out(::open((m_dir / "out").c_str(), O_WRONLY | O_CREAT, 0644));
    const auto copied = lzexpand::copy(directory.get(), out.get());
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.failure().code, CopyError::ReadFailed);
    EXPECT_EQ(lzexpand::lzerrorOf(copied.failure().code), lzerror::Read);
    EXPECT_EQ(copied.failure().text, "cannot read the source: " + std::system_category().message(EISDIR));
}

// --- Where reading starts ---------------------------------------------------------------------

TEST_F(LZCopyTest, ReadsFromTheSourceOffset)
{
    Bytes input = bytesOf("prefix");
    const Bytes compressed = readFile(fs::path(LZ_SAMPLES_DIR) / "len4097.txt_");
    input.insert(input.end(), compressed.begin(), compressed.end());
    writeFile(m_dir / "in", input);
    Fd in(::open((m_dir / "in").c_str(), O_RDONLY));
    // Skips the six bytes of "prefix". If reading began at 0 instead, no signature would be found
    // and the whole file would be copied as it is.
    ASSERT_EQ(::lseek(in.get(), 6, SEEK_SET), 6);
    Fd out(::open((m_dir / "out").c_str(), O_WRONLY | O_CREAT, 0644));
    EXPECT_EQ(LZCopy(in.get(), out.get()), 4097);
    EXPECT_TRUE(readFile(m_dir / "out") == readFile(fs::path(LZ_SAMPLES_DIR) / "len4097.txt"));
}

// A pipe cannot seek, so this passes only if looking at the header and decoding both work on a
// forward-only source.
TEST_F(LZCopyTest, ExpandsFromAPipe)
{
    const Bytes compressed = readFile(fs::path(LZ_SAMPLES_DIR) / "len4096.txt_");
    // One thread writes everything before it reads; more than the pipe holds would block the write
    // for good.
    ASSERT_LT(compressed.size(), 65536u) << "must fit the pipe's buffer";
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    Fd reader(ends[0]);
    {
        // The inner scope closes the write end, without which the reader would wait for more data
        // instead of seeing the end.
        Fd writer(ends[1]);
        ASSERT_EQ(::write(writer.get(), compressed.data(), compressed.size()), static_cast<ssize_t>(compressed.size()));
    }
    Fd out(::open((m_dir / "out").c_str(), O_WRONLY | O_CREAT, 0644));
    EXPECT_EQ(LZCopy(reader.get(), out.get()), 4096);
    EXPECT_TRUE(readFile(m_dir / "out") == readFile(fs::path(LZ_SAMPLES_DIR) / "len4096.txt"));
}

} // namespace
