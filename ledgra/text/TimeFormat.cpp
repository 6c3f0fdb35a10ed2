#include "ledgra/text/TimeFormat.h"

#include <QLocale>
#include <QTime>

namespace ledgra {
namespace {

// What the hour field of a Qt time format says, and the literal text up to the next field.
struct HourField
{
    bool found = false;
    bool leadingZero = false;
    QString separator;
    bool amPm = false;
};

bool isFieldLetter(QChar c)
{
    return c.isLetter() && c.unicode() < 0x80;
}

// Walks a Qt date/time format, skipping quoted literals ('' is a quote), so that letters inside
// them are not taken for fields.
HourField readHourField(const QString &format)
{
    HourField result;
    bool afterHour = false;
    bool separatorDone = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            qsizetype end = i + 1;
            QString literal;
            while (end < format.size()) {
                if (format[end] == u'\'') {
                    if (end + 1 < format.size() && format[end + 1] == u'\'') {
                        literal += u'\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                literal += format[end++];
            }
            if (afterHour && !separatorDone)
                result.separator += literal;
            i = end + 1;
            continue;
        }
        if (!isFieldLetter(c)) {
            if (afterHour && !separatorDone)
                result.separator += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if ((c == u'h' || c == u'H') && !result.found) {
            result.found = true;
            result.leadingZero = run >= 2;
            afterHour = true;
        } else if (afterHour) {
            separatorDone = true;
        }
        if (c == u'a' || c == u'A')
            result.amPm = true;
        i += run;
    }
    return result;
}

// A time separator is one character that is neither a letter nor a blank.
bool isSeparator(const QString &s)
{
    return s.size() == 1 && !s[0].isLetterOrNumber() && !s[0].isSpace();
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

LongTimeFormat longTimeFormat(const QLocale &locale)
{
    const HourField longField = readHourField(locale.timeFormat(QLocale::LongFormat));
    LongTimeFormat format;
    format.leadingZero = longField.leadingZero;
    format.twelveHour = longField.amPm;
    format.amDesignator = locale.amText();
    format.pmDesignator = locale.pmText();
    // Some long formats spell the units out ("HH 'h' mm 'min'"); the short one then has the
    // separator proper, and a colon stands in when neither has one.
    if (isSeparator(longField.separator.trimmed())) {
        format.separator = longField.separator.trimmed();
    } else {
        const HourField shortField = readHourField(locale.timeFormat(QLocale::ShortFormat));
        if (isSeparator(shortField.separator.trimmed()))
            format.separator = shortField.separator.trimmed();
    }
    return format;
}

QString formatTime(const LongTimeFormat &format, const QTime &time)
{
    int hour = time.hour();
    if (format.twelveHour) {
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    QString text = format.leadingZero ? twoDigits(hour) : QString::number(hour);
    text += format.separator + twoDigits(time.minute()) + format.separator + twoDigits(time.second());
    if (format.twelveHour)
        text += u' ' + (time.hour() < 12 ? format.amDesignator : format.pmDesignator);
    return text;
}

QString formatLongTime(const QLocale &locale, const QTime &time)
{
    return formatTime(longTimeFormat(locale), time);
}

} // namespace ledgra
