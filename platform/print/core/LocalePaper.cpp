#include "print/core/LocalePaper.h"

#include <langinfo.h>

#include <cstdint>

namespace print {

QPageSize paperForLocaleSize(int widthMm, int heightMm)
{
    if (widthMm == 216 && heightMm == 279)
        return QPageSize(QPageSize::Letter);
    return QPageSize(QPageSize::A4);
}

QPageSize localePaper()
{
    // glibc hands these numbers back in place of a string pointer.
    const auto width = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
    const auto height = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
    return paperForLocaleSize(width, height);
}

} // namespace print
