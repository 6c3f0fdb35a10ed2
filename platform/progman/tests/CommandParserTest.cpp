/*
 * Feeds command texts to progman::parseCommands() from two tables, one of texts it has to
 * understand and one of texts it has to refuse. Qt Test fills a table through the _data slot, then
 * runs the slot of the same name once for each row, which picks its columns up with QFETCH. An
 * understood text is compared through describe(), which flattens the parsed commands into one
 * string, so that verbs, argument boundaries and order are checked together. A refused text has to
 * give the expected error code and a message.
 */
#include "progman/CommandParser.h"

#include <QTest>

namespace {

using progman::GroupError;

// "Verb(arg|arg)" per command, joined by blanks: compact enough for a table.
QString describe(const QList<progman::Command> &commands)
{
    // Indexed by the verb's numeric value, so the names have to stand in the order of the
    // enumerators, counted from zero; a new verb needs its name here too.
    static const char *const names[] = {"CreateGroup", "ShowGroup", "AddItem", "DeleteGroup"};
    QStringList out;
    // A bar separates arguments and is not escaped, so a row whose argument held a bar itself
    // would be ambiguous. An empty argument shows as two bars in a row.
    for (const progman::Command &command : commands)
        out.append(QLatin1String(names[static_cast<int>(command.verb)]) + u'('
                   + command.arguments.join(u'|') + u')');
    return out.join(u' ');
}

} // namespace

class CommandParserTest final : public QObject
{
    Q_OBJECT
private slots:
    void understood_data();
    void understood();
    void refused_data();
    void refused();
};

void CommandParserTest::understood_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("commands");

    QTest::newRow("create group with CR LF") << "[CreateGroup(Ledgra)]\r\n" << "CreateGroup(Ledgra)";
    // Inside quotes the comma and the closing parenthesis end nothing: two arguments come back,
    // not three, and the quotes themselves are gone.
    QTest::newRow("quoted command line keeps blanks, comma, parentheses, brackets")
        << "[AddItem(\"C:\\My Apps (x86), [new]\\Ledgra.exe\",Ledgra)]\r\n"
        << "AddItem(C:\\My Apps (x86), [new]\\Ledgra.exe|Ledgra)";
    QTest::newRow("several commands, blanks and line ends between")
        << " [CreateGroup(Ledgra)] \r\n\t[AddItem(\"C:\\Ledgra\\Readme.txt\",Readme)][ShowGroup(Ledgra,1)]"
        << "CreateGroup(Ledgra) AddItem(C:\\Ledgra\\Readme.txt|Readme) ShowGroup(Ledgra|1)";
    QTest::newRow("verbs in any letter case") << "[deleteGroup(A)][CREATEGROUP(B)][addITEM(c)]"
                                              << "DeleteGroup(A) CreateGroup(B) AddItem(c)";
    QTest::newRow("blanks around bare arguments dropped, inside kept")
        << "[ AddItem ( C:\\a\\b.txt , Read me ) ]" << "AddItem(C:\\a\\b.txt|Read me)";
    QTest::newRow("quoted blanks kept") << "[AddItem(\" x \",\" y \")]" << "AddItem( x | y )";
    // The empty argument keeps its place, so that "icon" stays the third one and does not slide
    // into the second.
    QTest::newRow("empty arguments") << "[AddItem(x,,icon)]" << "AddItem(x||icon)";
    QTest::newRow("optional flag") << "[CreateGroup(Ledgra,1)]" << "CreateGroup(Ledgra|1)";
    // QStringLiteral takes its length from the literal, so the zero and the text after it reach
    // the parser. A plain char literal would be cut at the zero before that, and the row would
    // test nothing.
    QTest::newRow("text ends at the first zero") << QStringLiteral("[DeleteGroup(A)]\0garbage")
                                                 << "DeleteGroup(A)";
    QTest::newRow("non-ASCII") << QString::fromUtf8("[CreateGroup(Müller & Söhne)]")
                               << QString::fromUtf8("CreateGroup(Müller & Söhne)");
    QTest::newRow("percent, dollar, quote, backtick stay literal")
        << "[AddItem(\"C:\\100% $HOME 'x' `y`\\a.txt\",t)]"
        << "AddItem(C:\\100% $HOME 'x' `y`\\a.txt|t)";
}

void CommandParserTest::understood()
{
    QFETCH(QString, text);
    QFETCH(QString, commands);
    const auto result = progman::parseCommands(text);
    // The failure is read only if there is one, since the macro may evaluate its message even when
    // the check passes.
    QVERIFY2(result.ok(), qPrintable(result ? QString() : result.failure().text));
    QCOMPARE(describe(*result), commands);
}

void CommandParserTest::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<GroupError>("code");

    QTest::newRow("empty") << "" << GroupError::BadSyntax;
    QTest::newRow("blanks only") << " \r\n" << GroupError::BadSyntax;
    QTest::newRow("missing opening bracket") << "CreateGroup(Ledgra)]" << GroupError::BadSyntax;
    QTest::newRow("missing closing bracket") << "[CreateGroup(Ledgra)" << GroupError::BadSyntax;
    QTest::newRow("missing closing parenthesis") << "[CreateGroup(Ledgra]" << GroupError::BadSyntax;
    QTest::newRow("missing parentheses") << "[CreateGroup]" << GroupError::BadSyntax;
    QTest::newRow("unterminated quotation") << "[AddItem(\"C:\\Ledgra\\a.exe,x)]" << GroupError::BadSyntax;
    QTest::newRow("quote inside a bare argument") << "[AddItem(C:\\a\"b,x)]" << GroupError::BadSyntax;
    QTest::newRow("text after the last command") << "[CreateGroup(A)] x" << GroupError::BadSyntax;
    QTest::newRow("unknown verb") << "[ExitProgman(1)]" << GroupError::UnknownVerb;
    // A missing verb counts as an unknown one, not as bad syntax.
    QTest::newRow("no verb") << "[(x)]" << GroupError::UnknownVerb;
    QTest::newRow("a good command before a bad one refuses both")
        << "[CreateGroup(A)][Reload(A)]" << GroupError::UnknownVerb;
    // Brackets and parentheses are complete here, so the syntax passes and the count is what
    // refuses it.
    QTest::newRow("too few arguments") << "[CreateGroup()]" << GroupError::WrongArgumentCount;
    QTest::newRow("too many arguments") << "[DeleteGroup(A,0,1)]" << GroupError::WrongArgumentCount;
    QTest::newRow("show group without a show command") << "[ShowGroup(A)]" << GroupError::WrongArgumentCount;
    // The same bracket is accepted between quotes, as in the quoted row of the other table.
    QTest::newRow("bracket in a bare argument") << "[AddItem(a]b)]" << GroupError::BadSyntax;
}

void CommandParserTest::refused()
{
    QFETCH(QString, text);
    QFETCH(GroupError, code);
    const auto result = progman::parseCommands(text);
    QVERIFY2(!result.ok(), qPrintable(result ? describe(*result) : QString()));
    QCOMPARE(result.failure().code, code);
    QVERIFY(!result.failure().text.isEmpty());
}

QTEST_GUILESS_MAIN(CommandParserTest)
#include "CommandParserTest.moc"
