// Writes the originals of the LZ round-trip samples into the directory given as argument; the
// build compresses them with mscompress and expands them with msexpand beside them.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

void write(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "cannot write " << path << '\n';
        std::exit(1);
    }
}

// Text from a small vocabulary: compressible, with matches that reach back across the window.
std::string text(std::size_t size, std::uint32_t seed)
{
    static const std::vector<std::string> words{"stave", "score", "sheet ", "treble", "clef, ", "bass",
                                                "\r\n", "five lines ", "Ledgra ", "bar ", "note. "};
    std::mt19937 generator(seed);
    std::string out;
    while (out.size() < size) {
        out += words[generator() % words.size()];
        out += ' ';
    }
    out.resize(size);
    return out;
}

std::string random(std::size_t size, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::string out(size, '\0');
    for (char &c : out)
        c = static_cast<char>(generator() & 0xFF);
    return out;
}

std::string runs()
{
    std::string out(100000, 'a');
    out += std::string(70000, '\0');
    out += text(5000, 7);
    out += std::string(4097, '\xff');
    out += "end";
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_lz_samples <directory>\n";
        return 2;
    }
    const std::string dir = argv[1];
    write(dir + "/empty.bin", "");
    write(dir + "/sixteen.bin", "0123456789abcdef");
    write(dir + "/len4095.txt", text(4095, 1));
    write(dir + "/len4096.txt", text(4096, 2));
    write(dir + "/len4097.txt", text(4097, 3));
    write(dir + "/text.txt", text(300000, 4));
    write(dir + "/random.bin", random(200000, 5));
    write(dir + "/runs.bin", runs());
    return 0;
}
