// The spooler's own floor: one process submitting the same ready-made one-page PDF again and
// again with libcups' cupsPrintFile, as fast as the scheduler takes it.
//   print_spooler_floor QUEUE PDF COUNT
#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s QUEUE PDF COUNT\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[3]);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (cupsPrintFile(argv[1], argv[2], "", 0, nullptr) == 0) {
            std::fprintf(stderr, "job %d refused: %s\n", i + 1, cupsLastErrorString());
            return 1;
        }
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("floor sheets %d ms %.1f\n", count, elapsed.count());
    return 0;
}
