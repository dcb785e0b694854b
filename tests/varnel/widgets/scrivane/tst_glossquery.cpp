// The highlighter's query judges the simplest #match? patterns without the
// regular expression engine; its verdict must be the engine's on every text.

#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrivane/glossquery.h"

#include "glossmarktesting.h"

#include <QRegularExpression>
#include <QTest>

using namespace varnel;
using glossmarktesting::visible;

namespace {

// A query of identifiers with one predicate on pattern, written as a query string.
QString identifierQuery(const QString &predicate, QString pattern)
{
    // The backslashes are doubled before the quotes are escaped, because the other order would
    // double the backslash put in front of a quote as well. The pattern ^a\.[-x] is written with
    // two backslashes here, and reading the query string takes it back to one. The parameter is
    // taken by value, so the caller keeps the plain pattern for the engine.
    pattern.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    // Both arguments go into one arg() call, which fills the places in a single pass, so a percent
    // sign and digit inside a pattern would not be taken for a place. With match? and ^_ the
    // result is ((identifier) @n (#match? @n "^_")).
    return QStringLiteral("((identifier) @n (#%1 @n \"%2\"))\n").arg(predicate, pattern);
}

// Whether query's only pattern accepts a capture whose text is text.
bool accepts(const GlossQuery &query, QStringView text)
{
    // No tree is parsed: the match is built by hand with a null node, and the callback below
    // ignores the node it gets and returns the text under test. Capture index 0 is @n, the query's
    // only capture, and pattern index 0 its only pattern.
    const TSQueryCapture capture {TSNode {}, 0};
    const TSQueryMatch match {0, 0, 1, &capture};
    return query.accepts(match, [text](TSNode) { return text; });
}

} // namespace

class TestGlossQuery : public QObject
{
    Q_OBJECT

private slots:
    void match_agreesWithTheEngine_data()
    {
        QTest::addColumn<QString>("pattern");
        // Whether the query is expected to judge the pattern itself; false means it leaves the
        // pattern to the engine. The verdicts are compared in both cases.
        QTest::addColumn<bool>("native");
        // The grammar's own three.
        QTest::newRow("capital first") << "^[A-Z]" << true;
        QTest::newRow("all capitals") << "^[A-Z][A-Z_]*$" << true;
        QTest::newRow("words") << "^(abs|all|print|str|__import__)$" << true;
        QTest::newRow("words, plain group") << "^(?:abs|print)$" << true;
        QTest::newRow("lower word") << "^[a-z_]+$" << true;
        QTest::newRow("underscore first") << "^_" << true;
        QTest::newRow("optional") << "^colou?r$" << true;
        // Only a search through every way of the quantifiers finds these.
        QTest::newRow("quantifiers") << "^a+b*c?$" << true;
        // On "aa" the star first takes both letters and must give one back for the final a to
        // match.
        QTest::newRow("star then same") << "^a*a$" << true;
        // On "abbc" the plus takes "abb", gives back one b for the literal, and the optional class
        // then takes the c.
        QTest::newRow("plus then same") << "^[ab]+b[a-c]?$" << true;
        // The escaped dot stands only for a dot and the leading dash in the class only for itself,
        // so "a.-" matches and "axb" does not.
        QTest::newRow("escaped, dash in class") << "^a\\.[-x]" << true;
        QTest::newRow("empty") << "^$" << true;
        QTest::newRow("anything") << "^" << true;
        // Left to the engine.
        QTest::newRow("unanchored end") << "A$" << false;
        QTest::newRow("unanchored") << "[A-Z]" << false;
        QTest::newRow("any character") << "^.$" << false;
        QTest::newRow("word class") << "^\\w+$" << false;
        QTest::newRow("counted") << "^a{2}$" << false;
        QTest::newRow("group before more") << "^(a|b)c$" << false;
        QTest::newRow("negated class") << "^[^a]" << false;
        // A possessive star gives nothing back, so this matches no text at all, while ^a*a$ above
        // accepts "a" and "aa". Reading the plus as anything else would change the verdict.
        QTest::newRow("possessive") << "^a*+a$" << false;
    }

    void match_agreesWithTheEngine()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, native);
        const GlossQuery matching(pythonLanguage(), identifierQuery(QStringLiteral("match?"), pattern));
        const GlossQuery notMatching(pythonLanguage(),
                                     identifierQuery(QStringLiteral("not-match?"), pattern));
        QCOMPARE(matching.matchesNatively(0), native);
        QCOMPARE(notMatching.matchesNatively(0), native);

        // The option makes classes such as \w follow Unicode, which decides the word class row on
        // texts with accented letters.
        const QRegularExpression engine(pattern, QRegularExpression::UseUnicodePropertiesOption);
        // An invalid expression matches nothing, which would make every expected verdict below
        // meaningless.
        QVERIFY(engine.isValid());
        // One character outside the basic plane, stored as two UTF-16 units, so ^.$ has to take
        // both units as a single character.
        const QChar apple[] = {QChar(0xd83c), QChar(0xdf4e)};
        const QString pair(apple, 2);
        // Half of such a pair, which is malformed UTF-16; the verdicts have to agree on it too.
        const QString lone = QString(QChar(0xd800));
        // The texts with line ends are there because $ also matches just before one final newline:
        // "ABC\n" passes the all capitals pattern, "ABC\n\n" does not.
        const QStringList texts {QString(),
                                 "A",
                                 "AB",
                                 "A_B",
                                 "Abc",
                                 "abc",
                                 "_",
                                 "_x",
                                 "x_",
                                 "a1",
                                 "ABC\n",
                                 "ABC\n\n",
                                 "ABC\r\n",
                                 "\nABC",
                                 "\n",
                                 "print",
                                 "print\n",
                                 "prin",
                                 "printx",
                                 "Print",
                                 "__import__",
                                 "abs all",
                                 "color",
                                 "colour",
                                 "colouur",
                                 "a",
                                 "aa",
                                 "aaa",
                                 "ab",
                                 "abbb",
                                 "abc",
                                 "ac",
                                 "ba",
                                 "bb",
                                 "abbc",
                                 "a.b",
                                 "axb",
                                 "a.-",
                                 "a.x\n",
                                 "?",
                                 "A?",
                                 QString::fromUtf16(u"\u00c4"),
                                 QString::fromUtf16(u"\u00e9"),
                                 QString::fromUtf16(u"A\u00c4"),
                                 QString::fromUtf16(u"\u00c4b"),
                                 QString::fromUtf16(u"\u2588"),
                                 "A" + pair,
                                 pair,
                                 pair + "A",
                                 "A" + lone,
                                 lone + "A",
                                 "_" + lone,
                                 "a" + lone + "\n"};
        for (const QString &text : texts) {
            const bool expected = engine.match(text).hasMatch();
            // The negated query has to give the opposite verdict: for "Abc" and the all capitals
            // pattern the engine finds nothing, so match? must reject the text and not-match?
            // accept it.
            if (accepts(matching, text) != expected || accepts(notMatching, text) == expected)
                QFAIL(qPrintable(
                    QStringLiteral("\"%1\": the engine says %2").arg(visible(text)).arg(expected)));
        }
    }
};

QTEST_GUILESS_MAIN(TestGlossQuery)
#include "tst_glossquery.moc"
