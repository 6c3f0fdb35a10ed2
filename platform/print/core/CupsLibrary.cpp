#include "print/core/CupsLibrary.h"

#include "print/core/PrintError.h"

#include <dlfcn.h>

#include <string>

namespace print {
namespace {

// The ABI the header describes; the development symlink libcups.so is not on users' machines.
constexpr const char *kSoname = "libcups.so.2";

[[noreturn]] void fail()
{
    const char *why = dlerror();
    throw PrintFailure(PrintError::NotLoaded,
                       std::string("The printing service cannot be loaded (") + (why ? why : kSoname) + ")");
}

void *open()
{
    // Kept mapped after the handle is closed: libcups leaves per-thread data behind whose
    // clean-up runs from inside the library when a thread that used it ends.
    void *handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        fail();
    return handle;
}

} // namespace

void CupsLibrary::Close::operator()(void *handle) const
{
    dlclose(handle);
}

template <typename Function>
Function CupsLibrary::resolve(const char *name) const
{
    void *symbol = dlsym(m_handle.get(), name);
    if (!symbol)
        fail();
    return reinterpret_cast<Function>(symbol);
}

CupsLibrary::CupsLibrary()
    : m_handle(open())
{
}

CupsLibrary::~CupsLibrary() = default;

} // namespace print
