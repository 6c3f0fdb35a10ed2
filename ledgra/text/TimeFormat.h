#pragma once

#include <QString>

class QLocale;
class QTime;

namespace ledgra {

// The parts of a locale's long time format that the clock shows.
struct LongTimeFormat
{
    bool leadingZero = false;       // "hh" rather than "h"
    QString separator = QStringLiteral(":");
    bool twelveHour = false;        // hours 1..12 followed by the designator
    QString amDesignator;
    QString pmDesignator;
};

// Reads the long time format from a locale: the hour field's width, the character between hours
// and minutes, and whether the locale writes an AM/PM designator.
LongTimeFormat longTimeFormat(const QLocale &locale);

// "h:mm:ss" (or "hh:mm:ss") with the format's separator, then " " and the designator on a
// 12-hour clock.
QString formatTime(const LongTimeFormat &format, const QTime &time);

// The clock's text for a locale.
QString formatLongTime(const QLocale &locale, const QTime &time);

} // namespace ledgra
