/*
 * Checks how the editor counts, finds, lists and replaces text, and that these ways of searching
 * agree on what a match is. The table tests come in pairs: a function ending in _data fills the
 * rows, and the one of the same name runs once for each row on a fresh editor. Results are
 * compared as spans of anchor and position, counted in UTF-16 units as Qt cursors count them.
 * Failure has several forms that the tests keep apart: -1 or an empty result when nothing matches
 * or the expression is invalid, and a ValueError when a cursor or limit is misused.
 */
#include "scrivanetesting.h"
#include "testlimits.h"

#include <QScrollBar>
#include <QTest>

using namespace varnel;
using scrivanetesting::editorWith;

namespace {

using Span = std::pair<int, int>;

Span selection(const QTextCursor &cursor)
{
    // Anchor first, so a span also fixes the direction: a match selected from its end to its start
    // would compare as different.
    return {cursor.anchor(), cursor.position()};
}

QList<Span> spans(const QList<QPenpoint> &cursors)
{
    // Positions are read at the time of the call, so cursors that have moved with an edit give
    // their new places. The order is kept and is therefore part of each comparison.
    QList<Span> result;
    for (const QPenpoint &cursor : cursors)
        result.append(selection(cursor));
    return result;
}

// One character that takes two UTF-16 units, so whatever follows it is shifted by 2. It shows up
// code that counts characters instead of units.
const QString astral = QString::fromUcs4(U"\U0001F600");

} // namespace

class TestScrivaneSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchCount_counts_data()
    {
        // The values of a row are streamed in the order of these columns and fetched by name, so a
        // new column needs a value at the same place in each row.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("matchWords");
        QTest::addColumn<bool>("isRegex");
        QTest::addColumn<int>("count");

        const QString cats = QStringLiteral("Cat cat concat");
        // The three matches are Cat, cat and the end of concat. Whole words drop the last, and
        // matching the case as well drops the first.
        QTest::newRow("any case") << "cat" << cats << false << false << false << 3;
        QTest::newRow("words") << "cat" << cats << false << true << false << 2;
        QTest::newRow("words and case") << "cat" << cats << true << true << false << 1;
        QTest::newRow("dot literal") << "a.c"
                                     << "abc a.c" << false << false << false << 1;
        QTest::newRow("dot regex") << "a.c"
                                   << "abc a.c" << false << false << true << 2;
        // An expression that does not compile counts as 0 and raises nothing; taken literally, the
        // same pattern is found twice.
        QTest::newRow("bad regex") << "("
                                   << "((" << false << false << true << 0;
        QTest::newRow("parenthesis literal") << "("
                                             << "((" << false << false << false << 2;
        // An empty pattern counts 0 with or without regex, unlike a pattern that merely can match
        // nothing, such as x* below.
        QTest::newRow("empty") << ""
                               << "abc" << false << false << false << 0;
        QTest::newRow("empty regex") << ""
                                     << "abc" << false << false << true << 0;
        QTest::newRow("anchor at every line") << "^x"
                                              << "x\nx" << false << false << true << 2;
        // x* matches the empty text at 0, 1 and 2, the end of the text included, which makes 3.
        QTest::newRow("empty matches count") << "x*"
                                             << "ab" << false << false << true << 3;
        // Letters beyond ASCII are word characters and fold their case.
        QTest::newRow("word boundary inside a word") << "caf"
                                                     << "café cafe" << false << true << false << 0;
        QTest::newRow("accented whole word")
            << QStringLiteral("CAFÉ") << QStringLiteral("café cafe") << false << true << false << 1;
        // Counts 1 only if the accented letter belongs to \w; otherwise the expression could not
        // reach the end of the line.
        QTest::newRow("word class") << "^\\w+$" << QStringLiteral("café") << false << false << true << 1;
    }

    void matchCount_counts()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, source);
        QFETCH(bool, matchCase);
        QFETCH(bool, matchWords);
        QFETCH(bool, isRegex);
        QFETCH(int, count);
        QCOMPARE(varnel::matchCount(pattern, source, matchCase, matchWords, isRegex), count);
        // The editor counts its whole text the same way.
        auto editor = editorWith(source);
        QCOMPARE(editor->matchCount(pattern, matchCase, matchWords, isRegex), count);
    }

    void matchCount_beforeACursor()
    {
        // cat lies from 4 to 7. A cursor at 6 cuts it and gives 0, while one at 7 has the whole of
        // it before it and gives 1.
        auto editor = editorWith(QStringLiteral("the cat sat"));
        QCOMPARE(editor->matchCount(QStringLiteral("cat")), 1);
        QCOMPARE(editor->matchCount(QStringLiteral("cat"), false, false, false, editor->textCursor(0)), 0);
        // A match across the cursor is not counted.
        QCOMPARE(editor->matchCount(QStringLiteral("cat"), false, false, false, editor->textCursor(6)), 0);
        QCOMPARE(editor->matchCount(QStringLiteral("cat"), false, false, false, editor->textCursor(7)), 1);
        // Only the position counts, not the anchor.
        QCOMPARE(editor->matchCount(QStringLiteral("cat"), false, false, false, editor->textCursor(11, 0)),
                 0);
        QCOMPARE(editor->matchCount(QStringLiteral("cat"), false, false, false, editor->textCursor(0, 11)),
                 1);
        // Lines before the cursor are searched as lines.
        editor->setPlainText(QStringLiteral("x1\nx2\nx3"));
        // The lines start at 0, 3 and 6. The cursor at 4 has the first two starts before it, so ^
        // must match after a line break and not just at the start of the text.
        QCOMPARE(editor->matchCount(QStringLiteral("^x"), false, false, true, editor->textCursor(4)), 2);

        QTextDocument other;
        // A cursor of another document is refused, and so is a null one. To count the whole text
        // the argument is left out.
        QVERIFY_THROWS_EXCEPTION(
            ValueError, editor->matchCount(QStringLiteral("x"), false, false, false, QTextCursor(&other)));
        QVERIFY_THROWS_EXCEPTION(ValueError,
                                 editor->matchCount(QStringLiteral("x"), false, false, false, QTextCursor()));
    }

    void findText_selectsAndReturnsTheEnd_data()
    {
        // anchor and position set the selection before the search. A row whose result is -1
        // expects that selection back unchanged.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("newSearch");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("matchWords");
        QTest::addColumn<bool>("isRegex");
        QTest::addColumn<Span>("selected"); // the selection afterwards
        QTest::addColumn<int>("result");

        const QString foos = QStringLiteral("foo bar foo");
        QTest::newRow("forward wraps to the start")
            << foos << 11 << 11 << "foo" << false << true << false << false << false << Span {0, 3} << 3;
        QTest::newRow("backward wraps to the end")
            << foos << 0 << 0 << "foo" << false << false << false << false << false << Span {8, 11} << 11;
        // The caret stands inside the first foo, which starts before it, so the search goes on to
        // the one at 8.
        QTest::newRow("forward from the caret")
            << foos << 1 << 1 << "foo" << false << true << false << false << false << Span {8, 11} << 11;
        QTest::newRow("nowhere") << foos << 4 << 6 << "baz" << false << true << false << false << false
                                 << Span {4, 6} << -1;
        QTest::newRow("empty text finds nothing")
            << foos << 4 << 4 << "" << false << true << false << false << false << Span {4, 4} << -1;
        QTest::newRow("bad regex finds nothing")
            << foos << 4 << 4 << "(" << false << true << false << false << true << Span {4, 4} << -1;

        const QString foobars = QStringLiteral("foobar foobar");
        // Somebody typing a longer word has foo selected from 7 to 10 and now looks for foob. A
        // new search starts at the selection's start, so the match at 7 grows instead of being
        // skipped.
        QTest::newRow("new search keeps the selected place")
            << foobars << 7 << 10 << "foob" << true << true << false << false << false << Span {7, 11} << 11;
        // Going on with the same search starts at the selection's end, 10. No foob follows there,
        // so it wraps round to 0.
        QTest::newRow("same search moves on")
            << foobars << 7 << 10 << "foob" << false << true << false << false << false << Span {0, 4} << 4;
        // A new search reaches back to the start of the word around the caret, from 5 to 4. The
        // same search in the next row stays at 5, finds nothing behind it and wraps to 0.
        QTest::newRow("new search from inside a word")
            << "abc abc" << 5 << 5 << "abc" << true << true << false << false << false << Span {4, 7} << 7;
        QTest::newRow("same search from inside a word")
            << "abc abc" << 5 << 5 << "abc" << false << true << false << false << false << Span {0, 3} << 3;

        QTest::newRow("case folded") << "xx FOO" << 0 << 0 << "foo" << false << true << false << false
                                     << false << Span {3, 6} << 6;
        QTest::newRow("case kept") << "xx FOO" << 0 << 0 << "foo" << false << true << true << false << false
                                   << Span {0, 0} << -1;
        QTest::newRow("whole words") << "foobar foo" << 0 << 0 << "foo" << false << true << false << true
                                     << false << Span {7, 10} << 10;
        // Read as an expression, a+b would match the ab at 4 to 6 instead.
        QTest::newRow("literal text")
            << "a+b ab" << 0 << 0 << "a+b" << false << true << false << false << false << Span {0, 3} << 3;

        // The doubled backslash hands the expression an escape, a backslash and an n, which it
        // reads as a line feed. Without regex those are two plain characters, which the text of
        // the next row does not hold.
        QTest::newRow("across lines") << "foo\nbar" << 0 << 0 << "foo\\nbar" << false << true << false
                                      << false << true << Span {0, 7} << 7;
        QTest::newRow("not across lines without regex")
            << "foo\nbar" << 0 << 0 << "foo\\nbar" << false << true << false << false << false << Span {0, 0}
            << -1;
        // The astral character takes 0 to 2 and the line break 2 to 3, so foo starts at 3.
        // Counting characters would give 2.
        QTest::newRow("across lines after an astral character")
            << astral + "\nfoo\nbar" << 0 << 0 << "foo\\nbar" << false << true << false << false << true
            << Span {3, 10} << 10;
        QTest::newRow("across lines, case folded") << "x FOO\nbar" << 0 << 0 << "foo\\nBAR" << false << true
                                                   << false << false << true << Span {2, 9} << 9;
        // Backward: the last match of the text before the selection's start.
        QTest::newRow("across lines backward") << "ab\nab\nab" << 8 << 8 << "b\\na" << false << false << false
                                               << false << true << Span {4, 7} << 7;
        // The matches are 1 to 4 and 4 to 7. The second needs the a at 6, which lies behind the
        // caret at 6, so the first one is taken.
        QTest::newRow("across lines backward, cut at the caret")
            << "ab\nab\nab" << 6 << 6 << "b\\na" << false << false << false << false << true << Span {1, 4}
            << 4;
        // a is at 0, the break at 1, the astral character at 2 and 3, and the match runs from 4 to
        // 7, right up to the caret.
        QTest::newRow("across lines backward, after an astral character")
            << "a\n" + astral + "a\nb" << 7 << 7 << "a\\nb" << false << false << false << false << true
            << Span {4, 7} << 7;
    }

    void findText_selectsAndReturnsTheEnd()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, search);
        QFETCH(bool, newSearch);
        QFETCH(bool, forward);
        QFETCH(bool, matchCase);
        QFETCH(bool, matchWords);
        QFETCH(bool, isRegex);
        QFETCH(Span, selected);
        QFETCH(int, result);

        auto editor = editorWith(text);
        editor->setTextCursor(editor->textCursor(anchor, position));
        QCOMPARE(editor->findText(search, newSearch, forward, matchCase, matchWords, isRegex), result);
        // A search that fails must leave both ends of the selection where they were set above.
        if (result < 0)
            selected = {anchor, position};
        // The qualified call reads the cursor from the Qt base class, so the check does not pass
        // through the editor's own textCursor.
        QCOMPARE(selection(editor->QPlainTextEdit::textCursor()), selected);
    }

    void findText_centresOnlyWhenTheViewChanges()
    {
        QStringList lines;
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("line %1").arg(i);
        lines[3] = QStringLiteral("near");
        lines[250] = QStringLiteral("far");
        auto editor = editorWith(lines.join(u'\n'));
        editor->resize(400, 300);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        QScrollBar *bar = editor->verticalScrollBar();
        QCOMPARE(bar->value(), 0);

        // On screen: selected, nothing scrolls.
        QCOMPARE(editor->findText(QStringLiteral("near")), 25);
        QCOMPARE(bar->value(), 0);

        // Off screen: the match comes to the middle of the view.
        QVERIFY(editor->findText(QStringLiteral("far")) > 0);
        const auto range = editor->visibleBlocksRange();
        QVERIFY(range);
        const int middle = (range->first + range->second) / 2;
        // Two lines of tolerance, because the number of visible lines depends on the font and need
        // not have an exact middle.
        QVERIFY2(qAbs(middle - 250) <= 2,
                 qPrintable(QStringLiteral("%1..%2").arg(range->first).arg(range->second)));

        // Nothing found: the view stays.
        const int value = bar->value();
        QCOMPARE(editor->findText(QStringLiteral("nowhere")), -1);
        QCOMPARE(bar->value(), value);
    }

    void findOccurrences_scans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("isRegex");
        QTest::addColumn<int>("begin"); // -1: from the start
        // The end bounds where a search may start, not where a match may end. With the end at 5 in
        // "foo x foo", the search from 3 still runs and returns 6 to 9; the next would start at 9
        // and is not made.
        QTest::addColumn<int>("end"); // -1: to the end
        // 0 stands for no limit, and a limit above the number of matches changes nothing.
        QTest::addColumn<int>("limits");
        QTest::addColumn<QList<Span>>("found");

        const QString foos = QStringLiteral("foo foo foo");
        const QList<Span> three {{0, 3}, {4, 7}, {8, 11}};
        QTest::newRow("all") << foos << "foo" << false << -1 << -1 << 0 << three;
        QTest::newRow("limited") << foos << "foo" << false << -1 << -1 << 2 << three.mid(0, 2);
        QTest::newRow("limit above the count") << foos << "foo" << false << -1 << -1 << 5 << three;
        // The scan starts at 2, inside the first foo, so that one is left out.
        QTest::newRow("from a cursor") << foos << "foo" << false << 2 << -1 << 0 << three.mid(1);
        // Only a search's start is held against the end.
        QTest::newRow("end overshoot") << "foo x foo"
                                       << "foo" << false << -1 << 5 << 0 << QList<Span> {{0, 3}, {6, 9}};
        // The first search would start at 0, which is not before the end at 0, so none is made
        // even though a foo begins there.
        QTest::newRow("end before everything") << foos << "foo" << false << -1 << 0 << 0 << QList<Span> {};
        QTest::newRow("bad regex") << foos << "(" << true << -1 << -1 << 0 << QList<Span> {};
        QTest::newRow("empty text") << foos << "" << false << -1 << -1 << 0 << QList<Span> {};
        // The next search starts exactly where the last match ended, so two matches may touch at
        // 4.
        QTest::newRow("across lines") << "ab\nab\nab"
                                      << "b\\na" << true << -1 << -1 << 0 << QList<Span> {{1, 4}, {4, 7}};
        // An empty match moves the next search one place on, so the scan ends.
        QTest::newRow("empty matches") << "ab"
                                       << "x*" << true << -1 << -1 << 0 << QList<Span> {{0, 0}, {1, 1}};
        // From 0 the expression takes aa, then at 2 it matches the empty text before b. The next
        // start would be 3, the end of the text, where the scan stops. This is why x* on "ab"
        // gives two matches here but counts 3 in matchCount.
        QTest::newRow("empty match after a match")
            << "aab"
            << "a*" << true << -1 << -1 << 0 << QList<Span> {{0, 2}, {2, 2}};
        QTest::newRow("line starts") << "a\nb"
                                     << "^" << true << -1 << -1 << 0 << QList<Span> {{0, 0}, {2, 2}};
        // After the empty match at 0, one place on is the middle of the astral character. No match
        // may be reported there, and the one before b at 2 must still be found.
        QTest::newRow("empty match at an astral character")
            << astral + "b"
            << "(?=b)|^" << true << -1 << -1 << 0 << QList<Span> {{0, 0}, {2, 2}};
    }

    void findOccurrences_scans()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(bool, isRegex);
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(int, limits);
        QFETCH(QList<Span>, found);

        auto editor = editorWith(text);
        // A null cursor means no bound here, unlike in matchCount, where it is refused.
        const QTextCursor from = begin < 0 ? QTextCursor() : editor->textCursor(begin);
        const QTextCursor to = end < 0 ? QTextCursor() : editor->textCursor(end);
        const QList<QPenpoint> occurrences
            = editor->findOccurrences(search, from, to, false, false, isRegex, limits);
        QCOMPARE(spans(occurrences), found);
        // The bounds given stay where they were.
        if (begin >= 0)
            QCOMPARE(from.position(), begin);
    }

    void findOccurrences_followEditsAndRefuseMisuse()
    {
        auto editor = editorWith(QStringLiteral("foo foo"));
        const QList<QPenpoint> occurrences = editor->findOccurrences(QStringLiteral("foo"));
        QPenpoint start = editor->textCursor(0);
        editor->_control->insertText(QStringLiteral(">>"), start);
        // The occurrences are live cursors: two characters inserted at 0 shift both by 2. The
        // parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(spans(occurrences), (QList<Span> {{2, 5}, {6, 9}}));

        QTextDocument other;
        QVERIFY_THROWS_EXCEPTION(ValueError,
                                 editor->findOccurrences(QStringLiteral("foo"), QTextCursor(&other)));
        QVERIFY_THROWS_EXCEPTION(
            ValueError, editor->findOccurrences(QStringLiteral("foo"), QTextCursor(), QTextCursor(&other)));
        // A negative limit is an error and does not mean unlimited.
        QVERIFY_THROWS_EXCEPTION(ValueError,
                                 editor->findOccurrences(QStringLiteral("foo"), QTextCursor(), QTextCursor(),
                                                         false, false, false, -1));
    }

    // The counts, the scan, stepping forward and back and replace-all all read the
    // text as the document holds it: a no-break space and a line separator are
    // themselves, not a space and a line break.
    void searchPaths_readTheSameText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("isRegex");
        QTest::addColumn<QList<Span>>("found");

        // The no-break space is at 1 and the plain ones are at 3 and 5. The first two rows tell
        // them apart, while \s in the third accepts either.
        const QString nbsp = QStringLiteral("a\u00A0b a b");
        QTest::newRow("space") << nbsp << " " << false << QList<Span> {{3, 4}, {5, 6}};
        QTest::newRow("no-break space") << nbsp << QStringLiteral("\u00A0") << false << QList<Span> {{1, 2}};
        QTest::newRow("any blank") << nbsp << "a\\sb" << true << QList<Span> {{0, 3}, {4, 7}};
        // The dot matches the separator, which it would not do with a line feed, so both lines
        // give a match.
        QTest::newRow("line separator in a line")
            << QStringLiteral("x\u2028y\nx\u2028y") << "x.y" << true << QList<Span> {{0, 3}, {4, 7}};
        // The separator at 1 must not pass for a line feed, which leaves just the real break at 5
        // and the match from 4 to 7.
        QTest::newRow("line separator is no line feed")
            << QStringLiteral("x\u2028y\nx\ny") << "x\\ny" << true << QList<Span> {{4, 7}};
    }

    void searchPaths_readTheSameText()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(bool, isRegex);
        QFETCH(QList<Span>, found);

        auto editor = editorWith(text);
        const auto count = [&](const std::optional<QTextCursor> &to = std::nullopt) {
            return editor->matchCount(search, false, false, isRegex, to);
        };
        QCOMPARE(spans(editor->findOccurrences(search, QTextCursor(), QTextCursor(), false, false, isRegex)),
                 found);
        QCOMPARE(count(), int(found.size()));
        // A bound at the very end of the text must give the same count as no bound.
        QCOMPARE(count(editor->textCursor(editor->characterCount())), int(found.size()));

        // Forward from the start and backward from the end meet every match; the
        // count up to each one is its rank.
        editor->setTextCursor(editor->textCursor(0));
        for (qsizetype i = 0; i < found.size(); ++i) {
            QCOMPARE(editor->findText(search, false, true, false, false, isRegex), found.at(i).second);
            QCOMPARE(selection(editor->QPlainTextEdit::textCursor()), found.at(i));
            // The caret stands at the end of the match just found, so the count before it includes
            // this match: 1 after the first, 2 after the second.
            QCOMPARE(count(editor->textCursor()), int(i + 1));
        }
        editor->setTextCursor(editor->textCursor(editor->characterCount()));
        for (qsizetype i = found.size() - 1; i >= 0; --i) {
            // The end of the match is returned in this direction too, though the next step goes on
            // from its start.
            QCOMPARE(editor->findText(search, false, false, false, false, isRegex), found.at(i).second);
            QCOMPARE(selection(editor->QPlainTextEdit::textCursor()), found.at(i));
        }

        editor->replaceTextAll(search, QStringLiteral("_"), false, false, isRegex);
        QString replaced = text;
        // Replaced from the last to the first, because a replacement can change the length and
        // would shift the spans behind it. For 0 to 3 and 4 to 7, the second goes first and the
        // first span still fits.
        for (qsizetype i = found.size() - 1; i >= 0; --i)
            replaced.replace(found.at(i).first, found.at(i).second - found.at(i).first, u'_');
        // The raw text is compared because toPlainText() turns no-break spaces into spaces and
        // line separators into line feeds, which would hide the difference tested here.
        QCOMPARE(editor->document()->rawPlainText(), replaced);
    }

    void multilinePattern_optionsComeFromTheFlags()
    {
        auto editor = editorWith(QStringLiteral("Ab\ncd ab\ncd"));
        // The expression's own options are not read.
        const QRegularExpression expression(QStringLiteral("ab\\ncd"),
                                            QRegularExpression::CaseInsensitiveOption);
        // The flag asks for the exact case, so the match at 0, which begins with a capital, is
        // passed over in favour of 6 to 11, although the expression itself ignores case.
        auto found = editor->_findMultilinePattern(expression, editor->textCursor(0),
                                                   QTextDocument::FindCaseSensitively);
        QVERIFY(found);
        QCOMPARE(selection(*found), Span(6, 11));
        // The reverse case: with no flags the case is ignored, although the expression does not
        // ask for it, and the match is 0 to 5.
        found = editor->_findMultilinePattern(QRegularExpression(QStringLiteral("ab\\ncd")),
                                              editor->textCursor(0), {});
        QVERIFY(found);
        QCOMPARE(selection(*found), Span(0, 5));
        QVERIFY(!editor->_findMultilinePattern(QRegularExpression(QStringLiteral("(")), editor->textCursor(0),
                                               {}));
        // Searching forward, what lies before the cursor is context for look-behind.
        found = editor->_findMultilinePattern(QRegularExpression(QStringLiteral("(?<=d )ab")),
                                              editor->textCursor(5), {});
        QVERIFY(found);
        // The look-behind needs the d at 4, one place before the cursor at 5. Searching a copy of
        // the text cut off at the cursor would find nothing.
        QCOMPARE(selection(*found), Span(6, 8));
    }
};

// Supplies main() with a QApplication, which the editors need as widgets. The moc include below
// belongs to the class declared in this source file.
QTEST_MAIN(TestScrivaneSearch)
#include "tst_scrivane_search.moc"
