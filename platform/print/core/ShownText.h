#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace print {

// Text a print server or a printer sent, as it may be shown in the dialog or on a terminal:
// valid UTF-8 (a byte that is not becomes U+FFFD), every run of white space, control characters,
// terminal escape sequences (ESC [ ... and ESC ] ... whole) and direction overrides one space,
// trimmed, and at most `limit` characters (cut with "…").
inline constexpr qsizetype kShownTextLimit = 255;
QByteArray shownText(QByteArrayView text, qsizetype limit = kShownTextLimit);

} // namespace print
