#pragma once

#include <QString>

namespace print {

// The message of a run that stopped early: the reason and how many of its sheets were sent.
QString stoppedRunMessage(const QString &reason, int sheetsSent);

} // namespace print
