/*
 * Checks the style sheet model as text in and text out: parsing into rules keyed by selector,
 * editing those rules through references, and writing them back. Rules and properties keep their
 * order, so the tests compare whole lists and whole strings. Malformed input throws ValueError,
 * whether it comes as a sheet, a value, a property name or a selector, and the tests on refused
 * edits check that the sheet is left as it was.
 */
#include "varnel/errors.h"
#include "varnel/widgets/stylesheetmodel.h"

#include <QTest>

using namespace varnel;
using namespace Qt::StringLiterals;

using Properties = QList<std::pair<QString, QString>>;

class TestStyleSheetModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseKeepsStringsUrlsAndDropsComments()
    {
        // Each delimiter also appears where it must not count: braces and semicolons in a comment,
        // in quoted strings and in url(...), and a closing bracket inside a quoted url.
        const StyleSheet sheet = StyleSheet::parse(
            u"/* head; { } */\n"
            u"QLabel[text=\"a;{b}\"]   ,\n"
            u"  QLabel:hover /* between */ {\n"
            u"    color: red; /* trailing */\n"
            u"    font-family: \"Fira; Code\", 'x}y';\n"
            u"}\n"
            u"QComboBox::down-arrow { image: url(:/icons/down;1.png); border-image: URL(\"a)b.png\") 0; }\n"
            u"QWidget{background:#112233}\n");
        ;
        // Whitespace and comments inside a selector shrink to one space, but a space before the
        // comma is kept: the three spaces, comma, line break and indent become " , ".
        QCOMPARE(sheet.selectors(),
                 QStringList(
                     {u"QLabel[text=\"a;{b}\"] , QLabel:hover"_s, u"QComboBox::down-arrow"_s, u"QWidget"_s}));
        QCOMPARE(sheet.find(u"QLabel[text=\"a;{b}\"] , QLabel:hover")->properties(),
                 Properties({{u"color"_s, u"red"_s}, {u"font-family"_s, u"\"Fira; Code\", 'x}y'"_s}}));
        QCOMPARE(sheet.find(u"QComboBox::down-arrow")->properties(),
                 Properties({{u"image"_s, u"url(:/icons/down;1.png)"_s},
                             {u"border-image"_s, u"URL(\"a)b.png\") 0"_s}}));
        QCOMPARE(sheet.find(u"QWidget")->value(u"background"), u"#112233"_s);

        // What the sheet writes reads back to the same sheet.
        QCOMPARE(StyleSheet::parse(sheet.toString()).toString(), sheet.toString());
    }

    void selectorTextIsTheKey()
    {
        // The third rule repeats "A, B", so its margin joins the first rule and two keys remain,
        // in order of first appearance.
        StyleSheet sheet = StyleSheet::parse(u"A, B { color: red; } A { color: blue; } A, B { margin: 0; }");
        // A group is one key of its own; a repeated selector adds to its first rule.
        QCOMPARE(sheet.selectors(), QStringList({u"A, B"_s, u"A"_s}));
        QCOMPARE(sheet.find(u"A, B")->properties(),
                 Properties({{u"color"_s, u"red"_s}, {u"margin"_s, u"0"_s}}));
        QVERIFY(!sheet.contains(u"B"));
        // Lookup compares the selector text as given, so leaving out the space after the comma
        // finds nothing.
        QVERIFY(!sheet.contains(u"A,B"));
        QCOMPARE(sheet.size(), 2); // looking up never creates
    }

    void setValuesReplacesInPlaceAndAppends()
    {
        StyleSheet sheet
            = StyleSheet::parse(u"QToolButton { color: red; border: 1px solid red; padding: 2px; }");
        StyleRule &rule = sheet[u"QToolButton"_s];
        // The order of the call does not matter for names already present: border and color keep
        // their places in the rule, and only height, which is new, goes to the end.
        rule.setValues({{u"border"_s, u"none"}, {u"height"_s, 20}, {u"color"_s, u"blue"}});
        QCOMPARE(rule.properties(),
                 Properties({{u"color"_s, u"blue"_s},
                             {u"border"_s, u"none"_s},
                             {u"padding"_s, u"2px"_s},
                             {u"height"_s, u"20"_s}}));
        // Numbers are written as bare digits.
        QCOMPARE(
            sheet.toString(),
            u"QToolButton {\n    color: blue;\n    border: none;\n    padding: 2px;\n    height: 20;\n}\n"_s);
        // Being a number depends on the type passed in, not on the text: the string "0" stays
        // text.
        QVERIFY(StyleValue(0).isNumber());
        QVERIFY(!StyleValue(u"0"_s).isNumber());
    }

    void missingRulesAreAppendedInCreationOrder()
    {
        StyleSheet sheet = StyleSheet::parse(u"B { color: red; } A { color: red; }");
        // Asking for a missing rule creates it, empty, at once. C therefore comes before "D, A" in
        // the output although its first property is set last.
        StyleRule &c = sheet.rule(u"C"_s);
        QVERIFY(c.isEmpty());
        sheet.rule(u"D, A"_s).setValue(u"margin"_s, 1);
        // A already exists from the parsed text, so this adds to it, and the group "D, A" stays a
        // separate rule.
        sheet.rule(u"A"_s).setValue(u"margin"_s, 2);
        c.setValue(u"color"_s, u"green"_s); // earlier references survive later rules
        QCOMPARE(sheet.selectors(), QStringList({u"B"_s, u"A"_s, u"C"_s, u"D, A"_s}));
        QCOMPARE(sheet.toString(),
                 u"B {\n    color: red;\n}\nA {\n    color: red;\n    margin: 2;\n}\n"
                 u"C {\n    color: green;\n}\nD, A {\n    margin: 1;\n}\n"_s);
        QCOMPARE(StyleSheet().toString(), QString());
    }

    void malformedTextIsRefused_data()
    {
        // Each row breaks one thing. In the unterminated string and url rows the later semicolon
        // and brace count as plain text, so the text runs out before the rule is closed.
        QTest::addColumn<QString>("text");
        QTest::newRow("unterminated comment") << u"A { color: red; } /* no end"_s;
        QTest::newRow("unterminated string") << u"A { font-family: \"x; }"_s;
        QTest::newRow("unterminated url") << u"A { image: url(x.png; }"_s;
        QTest::newRow("missing close") << u"A { color: red;"_s;
        QTest::newRow("stray close") << u"A { color: red; } }"_s;
        QTest::newRow("nested open") << u"A { B { color: red; } }"_s;
        QTest::newRow("no colon") << u"A { color red; }"_s;
        QTest::newRow("no value") << u"A { color: ; }"_s;
        QTest::newRow("bad name") << u"A { col or: red; }"_s;
        QTest::newRow("no selector") << u"{ color: red; }"_s;
        QTest::newRow("trailing selector") << u"A { color: red; } B"_s;
        QTest::newRow("bare declaration") << u"color: red;"_s;
    }

    void malformedTextIsRefused()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(ValueError, StyleSheet::parse(text));
    }

    void valuesAndSelectorsThatWouldBreakTheSheetAreRefused()
    {
        StyleSheet sheet = StyleSheet::parse(u"A { color: red; }");
        StyleRule &rule = sheet[u"A"_s];
        // Written out as it stands, this value would close rule A and open a rule B, so the text
        // would read back as a different sheet.
        QVERIFY_THROWS_EXCEPTION(ValueError, rule.setValue(u"color"_s, u"red; } B { color: blue"_s));
        QVERIFY_THROWS_EXCEPTION(ValueError, rule.setValue(u"color"_s, u"  "_s));
        QVERIFY_THROWS_EXCEPTION(ValueError, rule.setValue(u"col;or"_s, u"red"_s));
        // A refused pair leaves the whole call undone.
        QVERIFY_THROWS_EXCEPTION(ValueError, rule.setValues({{u"margin"_s, 0}, {u"border"_s, u"{"}}));
        // The margin in the refused call was valid and came first, yet it is absent: pairs are not
        // applied one by one up to the bad one.
        QCOMPARE(rule.properties(), Properties({{u"color"_s, u"red"_s}}));
        // Inside strings and url(...) the same characters are plain text.
        rule.setValue(u"image"_s, u"url(\"a;b}.png\")"_s);
        QCOMPARE(rule.value(u"image"), u"url(\"a;b}.png\")"_s);

        QVERIFY_THROWS_EXCEPTION(ValueError, sheet.rule(QString()));
        QVERIFY_THROWS_EXCEPTION(ValueError, sheet.rule(u"A { color: red; } B"_s));
        // rule() creates what it does not find, so the count shows that a refused selector leaves
        // no empty rule behind.
        QCOMPARE(sheet.size(), 1);
    }
};

// The model handles text only, so a core application without a GUI is enough to run these tests.
QTEST_GUILESS_MAIN(TestStyleSheetModel)
#include "tst_stylesheetmodel.moc"
