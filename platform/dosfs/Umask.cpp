/*
 * Reads the mask as text from the kernel before resorting to the call that changes it.
 */
#include "dosfs/Umask.h"

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace dosfs {

mode_t processUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // "Umask:\t0022" gives 022: base 8, leading tab skipped.
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace dosfs
