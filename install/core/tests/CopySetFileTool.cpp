// The installer's copy step alone, in a process of its own, for tests that kill it part way:
//   copy_set_file_tool HOME DISTRIBUTION NAME TARGETDIR
// copies NAME from the folder DISTRIBUTION into the DOS path TARGETDIR, drive C: being HOME.
// Exit code 0, or 1 with the failure's text on standard error.
#include "dosfs/DosFileSystem.h"
#include "install/core/CopySetFile.h"

#include <cstdio>
#include <stdexcept>

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fputs("usage: copy_set_file_tool HOME DISTRIBUTION NAME TARGETDIR\n", stderr);
        return 2;
    }
    try {
        const dosfs::DosFileSystem fileSystem(argv[1], argv[2]);
        install::CopySetFile(fileSystem, argv[3], argv[4]);
        return 0;
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
