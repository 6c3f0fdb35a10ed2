#include "print/core/RunMessage.h"

namespace print {

// Joins the reason and the sheet count into one sentence; a count of zero or less reads as none.
QString stoppedRunMessage(const QString &reason, int sheetsSent)
{
    if (sheetsSent <= 0)
        return reason + QStringLiteral("; no sheet was sent");
    if (sheetsSent == 1)
        return reason + QStringLiteral("; 1 sheet was sent");
    return reason + QStringLiteral("; %1 sheets were sent").arg(sheetsSent);
}

} // namespace print
