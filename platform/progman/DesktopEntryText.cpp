/*
 * Escapes text for desktop entry files in two layers. Exec arguments are first quoted by the
 * command line's rules, then the joined line is escaped as a string value, in that order because
 * readers undo the layers in reverse.
 */
#include "progman/DesktopEntryText.h"

#include "progman/NameCharacters.h"

#include <QRegularExpression>

namespace progman {

std::optional<QString> entryValue(const QString &text)
{
    if (text.isEmpty() || firstUnusableCharacter(text))
        return std::nullopt;
    QString out;
    out.reserve(text.size() + 8);
    // For text of blanks alone both are -1, so every blank counts as trailing and becomes \s.
    // Blanks between words stay as they are.
    const qsizetype first = text.indexOf(QRegularExpression(QStringLiteral("[^ ]")));
    const qsizetype last = text.lastIndexOf(QRegularExpression(QStringLiteral("[^ ]")));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u' ' && (i < first || i > last))
            out += QLatin1String("\\s"); // readers drop blanks around a value
        else
            out += c;
    }
    return out;
}

QString quotedExecArgument(const QString &argument)
{
    QString out(QLatin1Char('"'));
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += QLatin1Char('\\');
        else if (c == u'%')
            out += QLatin1Char('%');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

std::optional<QString> execValue(const QStringList &argv)
{
    QStringList quoted;
    for (const QString &argument : argv)
        quoted.append(quotedExecArgument(argument));
    // Both layers escape backslashes, so one in an argument ends up as four. An empty argv joins
    // to empty text and gives nullopt.
    return entryValue(quoted.join(QLatin1Char(' ')));
}

QStringList programCommand(const QString &program)
{
    // The characters the Desktop Entry rules reserve (blank, tab, line feed and "'\><~|&;$*?#()`),
    // and the two that readers take in a first word before any rule.
    static const QRegularExpression unsafe(QStringLiteral("[ \\t\\n\"'\\\\><~|&;$*?#()`%=]"));
    if (!program.contains(unsafe))
        return {program};
    // The second "sh" becomes $0 and the path $1, so "$@" expands to the path and any arguments
    // appended after it.
    return {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("exec \"$@\""),
            QStringLiteral("sh"), program};
}

} // namespace progman
