#pragma once

#include <sys/resource.h>

namespace dosfs::testing {

// Makes writes of this process fail beyond `bytes` into any one file (EFBIG, as a file system
// that cannot hold more), for as long as it lives.
class FileSizeLimit final
{
public:
    explicit FileSizeLimit(unsigned long bytes);
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    ~FileSizeLimit();

private:
    rlim_t m_previous;
    void (*m_previousHandler)(int);
};

} // namespace dosfs::testing
