#include "install/window/EndProcess.h"

#include <cstdio>
#include <unistd.h>

namespace install {

void endProcess()
{
    std::fflush(nullptr);
    // _exit rather than exit: static destructors of the toolkit must not run while its windows
    // and event loop are still alive on the stack.
    ::_exit(0);
}

} // namespace install
