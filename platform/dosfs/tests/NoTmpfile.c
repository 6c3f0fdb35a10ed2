/* Preloaded into a test program to stand for a file system without unnamed temporary files
 * (FAT, exFAT, some network file systems): every open with O_TMPFILE fails as it does there,
 * and every other open goes to the kernel as it is. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <unistd.h>

static int openAt(int directory, const char *path, int flags, va_list arguments)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const mode_t mode = (flags & O_CREAT) ? va_arg(arguments, mode_t) : 0;
    return (int)syscall(SYS_openat, directory, path, flags, mode);
}

#define OPEN_IN(directory, path, flags)                                                            \
    va_list arguments;                                                                             \
    va_start(arguments, flags);                                                                    \
    const int fd = openAt(directory, path, flags, arguments);                                      \
    va_end(arguments);                                                                             \
    return fd

int open(const char *path, int flags, ...) { OPEN_IN(AT_FDCWD, path, flags); }
int open64(const char *path, int flags, ...) { OPEN_IN(AT_FDCWD, path, flags); }
int openat(int directory, const char *path, int flags, ...) { OPEN_IN(directory, path, flags); }
int openat64(int directory, const char *path, int flags, ...) { OPEN_IN(directory, path, flags); }
