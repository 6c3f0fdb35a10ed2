#pragma once

#include <QPageSize>
#include <QStringView>

#include <optional>

namespace ledgra {

// The paper of a name such as "A4", "Letter", "Legal", "A3" or "B4", in any letter case; none
// when no paper has that name.
std::optional<QPageSize> paperByName(QStringView name);

// The paper a locale's paper size (in millimetres, as the C library reports it) stands for:
// US Letter for 216 x 279, else A4, the paper of most of the world.
QPageSize paperForLocaleSize(int widthMm, int heightMm);

// The paper of the user's locale (LC_PAPER).
QPageSize localePaper();

} // namespace ledgra
