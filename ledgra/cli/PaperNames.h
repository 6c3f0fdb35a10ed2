#pragma once

#include "print/core/LocalePaper.h"

#include <QPageSize>
#include <QStringView>

#include <optional>

namespace ledgra {

// The paper of a name such as "A4", "Letter", "Legal", "A3" or "B4", in any letter case; none
// when no paper has that name.
std::optional<QPageSize> paperByName(QStringView name);

// The locale's paper, by the rule the print library follows.
using print::localePaper;
using print::paperForLocaleSize;

} // namespace ledgra
