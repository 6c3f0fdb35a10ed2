#include "PrintModule.h"

#include "PrintError.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

// The module's bytes, placed in the program by the assembler (the build sets the path).
asm(".section .rodata\n"
    ".balign 64\n"
    ".global ledgra_print_module_begin\n"
    "ledgra_print_module_begin:\n"
    ".incbin \"" LEDGRA_PRINT_MODULE_PATH "\"\n"
    ".global ledgra_print_module_end\n"
    "ledgra_print_module_end:\n"
    ".previous\n");
extern "C" const char ledgra_print_module_begin[];
extern "C" const char ledgra_print_module_end[];

namespace print {
namespace {

using Factory = PrintService *(*)();

class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void fail(const std::string &why)
{
    throw PrintError("The printing service cannot be loaded (" + why + ")");
}

// The module is written into an anonymous in-memory file and loaded from there, so the program
// stays a single file and nothing is left on disk.
Factory loadFactory()
{
    const FileDescriptor file(memfd_create("ledgra-print", MFD_CLOEXEC));
    if (file.get() < 0)
        fail(std::strerror(errno));
    const char *data = ledgra_print_module_begin;
    std::size_t left = static_cast<std::size_t>(ledgra_print_module_end - ledgra_print_module_begin);
    while (left > 0) {
        const ssize_t written = ::write(file.get(), data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(std::strerror(errno));
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(file.get());
    // Never closed: the services it makes live until the program ends.
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        fail(dlerror());
    auto factory = reinterpret_cast<Factory>(dlsym(module, "ledgra_make_system_print_service"));
    if (!factory)
        fail(dlerror());
    return factory;
}

} // namespace

std::unique_ptr<PrintService> loadSystemPrintService()
{
    static const Factory factory = loadFactory();
    return std::unique_ptr<PrintService>(factory());
}

} // namespace print
