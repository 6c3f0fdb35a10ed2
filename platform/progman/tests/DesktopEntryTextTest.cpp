/*
 * Checks how text is made fit for a desktop entry file: entryValue() for a plain string value,
 * execValue() for a command line given as a list of arguments. Each gives an optional, which is
 * empty when the text cannot be used. The tables hold the input and the exact characters expected
 * in the file, so the C++ escapes in them come on top of the file's own.
 */
#include "progman/DesktopEntryText.h"

#include <QTest>

class DesktopEntryTextTest final : public QObject
{
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void execLines_data();
    void execLines();
};

void DesktopEntryTextTest::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "Readme" << true << "Readme";
    QTest::newRow("backslash doubled") << "a\\b" << true << "a\\\\b";
    // Only blanks at the ends become \s: two in front, one behind, while the one between a and b
    // stays as it is.
    QTest::newRow("blanks at the ends kept") << "  a b " << true << "\\s\\sa b\\s";
    QTest::newRow("an equals sign is only text") << "x=y" << true << "x=y";
    // Refused rather than escaped: written as it is, the second half would be read as an Exec key
    // of its own.
    QTest::newRow("line break would add a key") << "Readme\nExec=rm -rf ~" << false << "";
    QTest::newRow("carriage return") << "a\rb" << false << "";
    QTest::newRow("other control character") << QStringLiteral("a\x01") << false << "";
    QTest::newRow("empty") << "" << false << "";
    // Characters no reader should meet: a host file name can hold any of them.
    QTest::newRow("U+FFFE") << QString::fromUtf16(u"a\uFFFEb") << false << "";
    QTest::newRow("U+FFFF") << QString::fromUtf16(u"\uFFFF") << false << "";
    QTest::newRow("U+FDD0") << QString::fromUtf16(u"\uFDD0") << false << "";
    QTest::newRow("U+FDEF") << QString::fromUtf16(u"\uFDEF") << false << "";
    // In a QString this is the pair D87F DFFF. Neither half tells that the character is unusable,
    // so the two have to be joined before the check.
    QTest::newRow("U+2FFFF") << QString::fromUcs4(U"x\U0002FFFF") << false << "";
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + u'x' << false << "";
    QTest::newRow("lone low surrogate at the end") << QString(QChar(u'x')) + QChar(0xDFFF) << false << "";
    QTest::newRow("low before high") << QString(QChar(0xDC00)) + QChar(0xD800) << false << "";
    // The direct neighbours of the refused ranges, so that a limit off by one shows.
    QTest::newRow("U+FDCF, U+FDF0, U+FFFD kept") << QString::fromUtf16(u"\uFDCF\uFDF0\uFFFD") << true
                                                 << QString::fromUtf16(u"\uFDCF\uFDF0\uFFFD");
    QTest::newRow("a pair is one astral character") << QString::fromUcs4(U"\U0001F3B5") << true
                                                    << QString::fromUcs4(U"\U0001F3B5");
}

void DesktopEntryTextTest::values()
{
    QFETCH(QString, text);
    QFETCH(bool, usable);
    QFETCH(QString, value);
    const std::optional<QString> result = progman::entryValue(text);
    QCOMPARE(result.has_value(), usable);
    // In a refused row the value column is only a filler and is not compared.
    if (usable)
        QCOMPARE(*result, value);
}

void DesktopEntryTextTest::execLines_data()
{
    QTest::addColumn<QStringList>("argv");
    QTest::addColumn<QString>("exec");

    // What stands in the file: quoting first, then backslashes doubled for the string type.
    QTest::newRow("program") << QStringList{"/home/u/Ledgra/Ledgra.exe"}
                             << "\"/home/u/Ledgra/Ledgra.exe\"";
    QTest::newRow("blanks, comma, parentheses need only the quotes")
        << QStringList{"xdg-open", "/a b/c, (d)/e.txt"} << "\"xdg-open\" \"/a b/c, (d)/e.txt\"";
    QTest::newRow("percent is never a field code") << QStringList{"/x/%f 100%"}
                                                   << "\"/x/%%f 100%%\"";
    QTest::newRow("dollar and backtick escaped") << QStringList{"/x/$HOME`id`"}
                                                 << "\"/x/\\\\$HOME\\\\`id\\\\`\"";
    QTest::newRow("double quote and backslash escaped") << QStringList{"/x/\"\\"}
                                                        << "\"/x/\\\\\"\\\\\\\\\"";
    QTest::newRow("single quote needs nothing") << QStringList{"/x/it's"} << "\"/x/it's\"";
}

void DesktopEntryTextTest::execLines()
{
    QFETCH(QStringList, argv);
    QFETCH(QString, exec);
    // An empty result turns into a marker that no row expects, so it fails as a readable mismatch.
    QCOMPARE(progman::execValue(argv).value_or(QStringLiteral("<unusable>")), exec);
}

QTEST_GUILESS_MAIN(DesktopEntryTextTest)
#include "DesktopEntryTextTest.moc"
