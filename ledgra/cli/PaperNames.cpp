#include "ledgra/cli/PaperNames.h"

namespace ledgra {

std::optional<QPageSize> paperByName(QStringView name)
{
    if (name.isEmpty())
        return std::nullopt;
    // The paper's own name first ("B4" is the ISO size), then its printer keyword ("Letter",
    // "ISOB4"; the keyword "B4" is the JIS size, which is also named "JIS B4").
    using NameOf = QString (*)(QPageSize::PageSizeId);
    const NameOf byName = [](QPageSize::PageSizeId id) { return QPageSize::name(id); };
    const NameOf byKey = [](QPageSize::PageSizeId id) { return QPageSize::key(id); };
    for (const NameOf nameOf : {byName, byKey}) {
        for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
            const auto pageId = static_cast<QPageSize::PageSizeId>(id);
            if (pageId != QPageSize::Custom && name.compare(nameOf(pageId), Qt::CaseInsensitive) == 0)
                return QPageSize(pageId);
        }
    }
    return std::nullopt;
}

} // namespace ledgra
