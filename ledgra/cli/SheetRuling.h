#pragma once

#include "ledgra/layout/SheetLayout.h"
#include "ledgra/layout/SystemsLayout.h"

#include <QSize>
#include <QString>

#include <optional>

namespace ledgra {

// What each sheet of a command is ruled with, on a printable area of `printable` dots at
// `dotsPerInch`: the score kind, or the page of systems asked for laid out there. Systems that
// do not fit there at the staff height asked for are refused before anything is written or
// sent: throws CommandFailure, CommandError::Refused, saying how many systems fit `where` ("on
// A4").
SheetRuling sheetRuling(ScoreKind kind, const std::optional<SystemsPage> &systems, QSize printable,
                        int dotsPerInch, const QString &where);

} // namespace ledgra
