/* Preloaded into a test program to stand for a system where anonymous in-memory files cannot
 * be made (or not executed from): every memfd_create fails as on a kernel without it. */
#define _GNU_SOURCE
#include <errno.h>
#include <sys/mman.h>

int memfd_create(const char *name, unsigned int flags)
{
    (void)name;
    (void)flags;
    errno = ENOSYS;
    return -1;
}
