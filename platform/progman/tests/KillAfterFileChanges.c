/* Preloaded into the program-group service: ends the process with SIGKILL right after its Nth
 * change of a directory entry (a rename, link or unlink that succeeded), N taken from
 * LEDGRA_TEST_KILL_AFTER. What readers of the menu files and settings see changes only by such
 * calls (a file is written under a temporary name, or none, and then put into place), so a kill
 * after each of them in turn is a kill -9 at every point that matters. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdlib.h>

static atomic_long changes;

static void changed(void)
{
    const char *limit = getenv("LEDGRA_TEST_KILL_AFTER");
    if (limit && atomic_fetch_add(&changes, 1) + 1 == atol(limit))
        raise(SIGKILL);
}

#define COUNTED(name, parameters, arguments)                                                       \
    int name parameters                                                                            \
    {                                                                                              \
        static int(*real) parameters;                                                              \
        if (!real)                                                                                 \
            *(void **)&real = dlsym(RTLD_NEXT, #name); /* as POSIX has it */                       \
        const int result = real arguments;                                                         \
        if (result == 0)                                                                           \
            changed();                                                                             \
        return result;                                                                             \
    }

COUNTED(rename, (const char *from, const char *to), (from, to))
COUNTED(renameat, (int fromDir, const char *from, int toDir, const char *to), (fromDir, from, toDir, to))
COUNTED(renameat2, (int fromDir, const char *from, int toDir, const char *to, unsigned flags),
        (fromDir, from, toDir, to, flags))
COUNTED(link, (const char *from, const char *to), (from, to))
COUNTED(linkat, (int fromDir, const char *from, int toDir, const char *to, int flags),
        (fromDir, from, toDir, to, flags))
COUNTED(unlink, (const char *path), (path))
COUNTED(unlinkat, (int dir, const char *path, int flags), (dir, path, flags))
