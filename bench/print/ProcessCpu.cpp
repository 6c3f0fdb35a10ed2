/*
 * Adds getrusage's user and system times; the difference of two calls measures an interval.
 */
#include "ProcessCpu.h"

#include <sys/resource.h>

namespace {

double ms(const timeval &time)
{
    return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3;
}

} // namespace

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}
