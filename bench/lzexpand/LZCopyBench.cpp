// Expands an 8 MiB text compressed by mscompress three ways in one run: LZCopy, libmspack's SZDD
// decompressor with its stock file I/O, and the msexpand program; then prints LZCopy's throughput
// as multiples of the other two. Targets: 3x libmspack's stock I/O, 100x msexpand.
#include "lzexpand/LZCopy.h"

#include <benchmark/benchmark.h>
#include <mspack.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sys/resource.h>
#include <chrono>
#include <algorithm>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

extern char **environ;

namespace {

constexpr std::size_t TextSize = 8 * 1024 * 1024;

// Paths shared by the three expanders. prepare() fills them in, and each expansion overwrites the
// same output file, so a check must run before the next expander does.
struct Files
{
    fs::path dir;
    fs::path original;
    fs::path compressed;
    fs::path output;
};

Files files;

[[noreturn]] void fail(const std::string &why)
{
    std::cerr << "LZCopyBench: " << why << '\n';
    std::exit(1);
}

// Runs argv with stdin and stdout redirected to files (when given); true when it exits with 0.
bool run(std::vector<std::string> argv, const fs::path &in = {}, const fs::path &out = {})
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!in.empty())
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    if (!out.empty())
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The pointers refer to the strings of argv, which is taken by value and so outlives the
    // spawn. The list must end with a null pointer.
    std::vector<char *> args;
    for (std::string &arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // A failed spawn skips the wait. Waiting also matters to cpuSeconds(), since the system adds a
    // child's time to RUSAGE_CHILDREN only once it has been waited for.
    return spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string contentOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void prepare()
{
    // mkdtemp replaces the six X characters in place, so afterwards the string holds the path of
    // the directory it created.
    std::string pattern = (fs::temp_directory_path() / "lzbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        fail("no temporary directory");
    files.dir = pattern;
    files.original = files.dir / "score.txt";
    files.compressed = files.dir / "score.txt_";
    files.output = files.dir / "out.txt";

    // Prose-like text from a vocabulary, compressing to about a third as distribution texts do.
    static const char *words[] = {"stave", "score", "sheet", "treble", "clef", "bass", "five", "lines",
                                  "print", "run", "pen", "width", "full", "short", "pairs", "of", "the"};
    // The fixed seed makes the generator give the same sequence in each run, so the results of
    // separate runs compare the same text.
    std::mt19937 generator(42);
    std::string text;
    // One round adds at most 9 characters, as "treble" and a full stop with its line end do. The
    // loop therefore overshoots TextSize by at most 8, and the text never has to grow its buffer.
    text.reserve(TextSize + 16);
    while (text.size() < TextSize) {
        text += words[generator() % std::size(words)];
        text += generator() % 12 == 0 ? ".\r\n" : " ";
    }
    text.resize(TextSize);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // mscompress reads the file.
    std::ofstream(files.original, std::ios::binary) << text;
    if (!run({"mscompress", files.original.string()}))
        fail("mscompress failed");
}

void check(const char *who)
{
    if (contentOf(files.output) != contentOf(files.original))
        fail(std::string(who) + " did not expand to the original");
}

void expandWithLZCopy()
{
    const int in = ::open(files.compressed.c_str(), O_RDONLY);
    const int out = ::open(files.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The return value is compared with the expanded size, so a negative result or a short count
    // ends the benchmark.
    const long written = lzexpand::LZCopy(in, out);
    ::close(in);
    ::close(out);
    if (written != static_cast<long>(TextSize))
        fail("LZCopy returned " + std::to_string(written));
}

void expandWithStockLibmspack()
{
    // A null system argument selects libmspack's built-in file I/O, the one this comparison is
    // about.
    msszdd_decompressor *decompressor = mspack_create_szdd_decompressor(nullptr);
    const int result = decompressor->decompress(decompressor, files.compressed.c_str(), files.output.c_str());
    mspack_destroy_szdd_decompressor(decompressor);
    if (result != MSPACK_ERR_OK)
        fail("libmspack failed with " + std::to_string(result));
}

void expandWithMsexpand()
{
    if (!run({"msexpand"}, files.compressed, files.output))
        fail("msexpand failed");
}

// Best wall time and mean CPU time (this process and its children) of one expansion.
struct Timing
{
    // Larger than any real time, so the first run replaces it.
    double bestWall = 1e300;
    double cpuTotal = 0;
    long runs = 0;
};

std::map<std::string, Timing> timings;

double cpuSeconds()
{
    // Adds user and system time of this process and of its finished children, so that msexpand's
    // work counts as well as in-process work. For example, 1 s and 500000 µs make 1.5 s.
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage {};
        ::getrusage(who, &usage);
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Times one expander and collects its figures under key, next to the library's own report. The
// library may call this more than once while it looks for an iteration count, so the figures add
// up over all calls, trial rounds included.
void BM_Expand(benchmark::State &state, void (*expand)(), const char *key)
{
    Timing &timing = timings[key];
    for (auto _ : state) {
        // The processor time is read outside the wall-clock interval, so reading it does not
        // lengthen the measured wall time.
        const double cpuBefore = cpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        expand();
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
        timing.bestWall = std::min(timing.bestWall, wall.count());
        timing.cpuTotal += cpuSeconds() - cpuBefore;
        ++timing.runs;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(TextSize));
}

// UseRealTime makes the library go by wall time when it picks iterations and computes throughput;
// the processor time it measures by default would miss a child process.
BENCHMARK_CAPTURE(BM_Expand, LZCopy, expandWithLZCopy, "LZCopy")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(BM_Expand, libmspack_stock, expandWithStockLibmspack, "libmspack_stock")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
// A fixed count of three instead of a minimum time bounds how long the external program is run.
BENCHMARK_CAPTURE(BM_Expand, msexpand, expandWithMsexpand, "msexpand")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Each expander runs once and is checked against the original before anything is timed, so a
    // wrong expansion ends the program without figures. These first runs stay out of the timings.
    prepare();
    expandWithLZCopy();
    check("LZCopy");
    expandWithStockLibmspack();
    check("libmspack");
    expandWithMsexpand();
    check("msexpand");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(files.dir);

    // An entry appears only when its benchmark runs, so a full run gives three.
    if (timings.size() != 3)
        return 0;  // a filter left some out: no ratios
    const Timing &ours = timings.at("LZCopy");
    const auto cpu = [](const Timing &t) { return t.cpuTotal / static_cast<double>(t.runs); };
    std::printf("\nExpanding %zu bytes of text compressed by mscompress (best wall time; mean CPU time with children):\n",
                TextSize);
    std::printf("  %-16s %9s %9s %11s %11s\n", "", "wall ms", "cpu ms", "wall ratio", "cpu ratio");
    for (const char *name : {"LZCopy", "libmspack_stock", "msexpand"}) {
        const Timing &t = timings.at(name);
        // Ratios are the row's time divided by LZCopy's: 30 ms against 10 ms prints 3.0x, and
        // LZCopy's own row prints 1.0x.
        std::printf("  %-16s %9.1f %9.1f %10.1fx %10.1fx\n", name, t.bestWall * 1e3, cpu(t) * 1e3,
                    t.bestWall / ours.bestWall, cpu(t) / cpu(ours));
    }
    std::printf("  targets: LZCopy at least 3x libmspack_stock and 100x msexpand\n");
    return 0;
}
