/*
 * Turns a command text into a list of commands in one pass from left to right, each grammar rule
 * having its own method. run() loops over parseCommand(), which reads the brackets and the verb
 * and leaves the list in parentheses to parseArguments() and parseArgument(). They share the read
 * position and one failure slot: whoever refuses the text fills the slot and returns false or
 * nullopt, and each caller passes that straight up. run() then returns the failure and drops the
 * commands already gathered.
 */
#include "progman/CommandParser.h"

#include <array>
#include <optional>

namespace progman {
namespace {

// Both argument limits are inclusive. A verb without an entry in the table below is refused as
// unknown, even when the Verb enum has it.
struct VerbSpec
{
    QLatin1StringView name;
    Verb verb;
    qsizetype minArguments;
    qsizetype maxArguments;
};

// CreateGroup(name[,common]) ShowGroup(name,show[,common]) DeleteGroup(name[,common])
// AddItem(cmdline[,title[,icon[,index[,x,y[,dir[,hotkey[,minimized[,separate]]]]]]]])
constexpr std::array kVerbs{
    VerbSpec{QLatin1StringView("CreateGroup"), Verb::CreateGroup, 1, 2},
    VerbSpec{QLatin1StringView("ShowGroup"), Verb::ShowGroup, 2, 3},
    VerbSpec{QLatin1StringView("AddItem"), Verb::AddItem, 1, 10},
    VerbSpec{QLatin1StringView("DeleteGroup"), Verb::DeleteGroup, 1, 2},
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

class Parser final
{
public:
    // The parser only views the text, so the text must outlive it; arguments are copied out as
    // QStrings.
    explicit Parser(QStringView text)
        : m_text(text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0))))
    {
    }

    Result<QList<Command>> run()
    {
        QList<Command> commands;
        skipBlanks();
        // Blank text is a failure, so a successful result holds at least one command.
        if (atEnd())
            return Failure{GroupError::BadSyntax, QStringLiteral("no command")};
        while (!atEnd()) {
            std::optional<Command> command = parseCommand();
            if (!command)
                return m_failure;
            commands.append(std::move(*command));
            skipBlanks();
        }
        return commands;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The null character stands for the end. It cannot be mistaken for text, which was cut at its
    // first zero character.
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }
    void skipBlanks()
    {
        while (!atEnd() && isBlank(peek()))
            ++m_pos;
    }
    // Skips blanks first, so they may stand before any bracket, parenthesis or comma. Positions in
    // messages count from 0.
    bool expect(QChar c)
    {
        skipBlanks();
        if (peek() != c)
            return fail(GroupError::BadSyntax, QStringLiteral("expected '%1' at %2").arg(c).arg(m_pos));
        ++m_pos;
        return true;
    }
    // Keeps why the text was refused; false, to be returned at once.
    bool fail(GroupError code, const QString &text)
    {
        m_failure = {code, text};
        return false;
    }

    std::optional<Command> parseCommand()
    {
        if (!expect(u'['))
            return std::nullopt;
        skipBlanks();
        const qsizetype start = m_pos;
        // Stops at the first character that is no letter: "[AddItem2(x)]" matches AddItem and is
        // then refused with "expected '(' at 8".
        while (!atEnd() && peek().isLetter())
            ++m_pos;
        const QStringView word = m_text.sliced(start, m_pos - start);
        const VerbSpec *spec = nullptr;
        for (const VerbSpec &candidate : kVerbs) {
            if (word.compare(candidate.name, Qt::CaseInsensitive) == 0)
                spec = &candidate;
        }
        if (!spec) {
            fail(GroupError::UnknownVerb, word.isEmpty() ? QStringLiteral("no verb at %1").arg(start)
                                                         : QStringLiteral("unknown verb '%1'").arg(word));
            return std::nullopt;
        }
        Command command{spec->verb, {}};
        // Stops at the first step that fails, so its reason is the one kept. parseArguments() has
        // already taken the ")", which leaves only "]" to expect.
        if (!expect(u'(') || !parseArguments(command.arguments) || !expect(u']'))
            return std::nullopt;
        // Counted after the closing bracket, so a syntax fault in the command is reported before a
        // wrong count.
        if (command.arguments.size() < spec->minArguments
            || command.arguments.size() > spec->maxArguments) {
            fail(GroupError::WrongArgumentCount, QStringLiteral("%1 takes %2 to %3 arguments, not %4")
                                                     .arg(spec->name)
                                                     .arg(spec->minArguments)
                                                     .arg(spec->maxArguments)
                                                     .arg(command.arguments.size()));
            return std::nullopt;
        }
        return command;
    }

    // After "(": arguments separated by commas, up to and including ")". "()" has none.
    bool parseArguments(QStringList &arguments)
    {
        skipBlanks();
        // Only an empty pair of parentheses gives no argument. "(,)" gives two empty ones, and
        // ("") gives one.
        if (peek() == u')') {
            ++m_pos;
            return true;
        }
        for (;;) {
            std::optional<QString> argument = parseArgument();
            if (!argument)
                return false;
            arguments.append(std::move(*argument));
            skipBlanks();
            if (peek() == u')') {
                ++m_pos;
                return true;
            }
            if (!expect(u','))
                return false;
        }
    }

    std::optional<QString> parseArgument()
    {
        skipBlanks();
        if (peek() == u'"') {
            // The next double quote ends the argument, as there is no escape for one inside it.
            const qsizetype close = m_text.indexOf(u'"', m_pos + 1);
            if (close < 0) {
                fail(GroupError::BadSyntax, QStringLiteral("unterminated quotation at %1").arg(m_pos));
                return std::nullopt;
            }
            QString argument = m_text.sliced(m_pos + 1, close - m_pos - 1).toString();
            m_pos = close + 1;
            return argument;
        }
        const qsizetype start = m_pos;
        // Blanks inside a bare argument stay, but a path such as C:\a(1).exe needs quotes because
        // of its parenthesis.
        while (!atEnd() && peek() != u',' && peek() != u')') {
            if (peek() == u'"' || peek() == u'[' || peek() == u']' || peek() == u'(') {
                fail(GroupError::BadSyntax, QStringLiteral("unexpected '%1' at %2").arg(peek()).arg(m_pos));
                return std::nullopt;
            }
            ++m_pos;
        }
        if (atEnd()) {
            fail(GroupError::BadSyntax, QStringLiteral("missing ')'"));
            return std::nullopt;
        }
        // The comma or ")" stays unread, since parseArguments() decides by it whether another
        // argument follows.
        return m_text.sliced(start, m_pos - start).trimmed().toString();
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    Failure m_failure{GroupError::BadSyntax, {}};
};

} // namespace

Result<QList<Command>> parseCommands(QStringView text)
{
    return Parser(text).run();
}

} // namespace progman
