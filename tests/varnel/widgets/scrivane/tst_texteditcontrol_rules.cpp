/*
 * Checks the editing rules of a text editor's control (bracket pairs, indentation, Home, Enter and
 * comment toggling) with QtTest tables. A row gives a marked text, and runOn() loads it into an
 * editor, runs one operation and hands back the text with its caret, the change records, any error
 * and the number of undo steps. While the operation runs, a Recorder replays the announced changes
 * on its own copy of the text, so a record that disagrees with the document is noticed. The
 * operation gets a copy of the cursor, but the result is read from the editor, so a caret move
 * counts when it has reached the editor. Positions and columns are counted in UTF-16 units
 * throughout.
 */
#include "scrivanetesting.h"

#include "varnel/widgets/scrivane/scrivane.h"

#include <QTest>

#include <functional>

using namespace varnel;

namespace {

// Texts in the tables carry the caret as '|' and, for a selection, the anchor as
// '^'.
struct Marked
{
    // The text without its marks. The two numbers below index into it, so a mark takes up no
    // position of its own.
    QString text;
    int anchor = 0;
    int position = 0;
};

// Takes the size of the text gathered so far as the position of a mark. "(^abc|)" gives "(abc)"
// with anchor 1 and position 4. Both mark characters are swallowed wherever they stand, so a row
// can't use them as plain text; without a '|' the position stays 0.
Marked parseMarked(const QString &marked)
{
    Marked result;
    int anchor = -1;
    for (const QChar c : marked) {
        if (c == u'|')
            result.position = int(result.text.size());
        else if (c == u'^')
            anchor = int(result.text.size());
        else
            result.text += c;
    }
    // -1 stands for "no '^' seen", because 0 is a valid anchor. Without a '^' the anchor joins the
    // caret and nothing is selected.
    result.anchor = anchor < 0 ? result.position : anchor;
    return result;
}

// Reverse of parseMarked(). A bare caret gets a single '|', so an expected text must not write '^'
// for an empty selection.
QString withMarks(QString text, int anchor, int position)
{
    if (anchor == position)
        return text.insert(position, u'|');
    // The mark further back goes in first, so the smaller index still fits when its turn comes:
    // "abc" with anchor 3 and position 0 becomes "abc^", then "|abc^". The other order would put
    // '^' one place too early.
    if (anchor > position)
        return text.insert(anchor, u'^').insert(position, u'|');
    return text.insert(position, u'|').insert(anchor, u'^');
}

// The document's text with block breaks as "\n" and every other character as it
// is stored (no-break spaces stay).
QString textOf(const QScrivane *editor)
{
    return editor->textCursor(0, editor->characterCount()).selectedText();
}

// Turns a position into a zero-based row and column. For "ab\ncd" and position 4 the part before
// is "ab\nc": one break gives row 1, the break at 2 makes the line start at 3, so the column is 1.
QTextPoint pointIn(const QString &text, int position)
{
    const QStringView before = QStringView(text).left(position);
    // On the first line lastIndexOf() gives -1, which makes the line start 0 without a special
    // case.
    const int lineStart = int(before.lastIndexOf(u'\n')) + 1;
    return {int(before.count(u'\n')), position - lineStart};
}

using scrivanetesting::describe;

// Keeps the text as the last announcement left it and checks every new record
// against it: positions, points and texts must describe exactly the step from the
// old text to the document as a listener finds it.
class Recorder : public QObject
{
public:
    // The copy of the text is taken here, so the starting text has to be in the editor before a
    // Recorder is built; otherwise the first record would be checked against the wrong text.
    explicit Recorder(QScrivane *editor)
        : _editor(editor)
        , _shadow(textOf(editor))
    {
        // With this object as the receiver, Qt drops the connection when the Recorder is
        // destroyed.
        connect(editor->document(), &QTextDocumentEx::textEditChanged, this, &Recorder::onChange);
    }

    // One entry for each announced change, in order, written as start-oldEnd-newEnd
    // 'removed'>'added'. "1-3-1 '()'>''" takes out the characters from 1 up to 3.
    QStringList changes;
    QStringList problems;

private:
    // Mismatches are gathered in problems because a failing QCOMPARE or QVERIFY in this slot would
    // leave just the slot; runOn() turns them into an error of the row.
    void onChange(const QTextEditChange &c)
    {
        changes.append(describe(c));
        // Read while the signal is being handled, so the document must already hold the change
        // when it is announced.
        const QString now = textOf(_editor);
        // Applies the record to the old text. For "x()" and 1-3-1 this is "x", plus the empty
        // added text, plus nothing from position 3 on.
        const QString rebuilt = _shadow.left(c.startCharacter) + c.addedText + _shadow.mid(c.oldEndCharacter);
        if (_shadow.mid(c.startCharacter, c.oldEndCharacter - c.startCharacter) != c.removedText)
            problems.append(QStringLiteral("removed text differs: ") + describe(c));
        // The first half finds edits that the record leaves out or puts elsewhere; the second
        // finds a wrong newEndCharacter, which the rebuilt text doesn't use.
        if (rebuilt != now || now.mid(c.startCharacter, c.newEndCharacter - c.startCharacter) != c.addedText)
            problems.append(QStringLiteral("added text differs: ") + describe(c));
        // Start and old end are points in the old text, the new end is a point in the new one. For
        // 9-9-18 after "    if a:" the new end is row 1, column 8.
        if (pointIn(_shadow, c.startCharacter) != c.startPoint
            || pointIn(_shadow, c.oldEndCharacter) != c.oldEndPoint
            || pointIn(now, c.newEndCharacter) != c.newEndPoint) {
            problems.append(QStringLiteral("points differ: ") + describe(c)
                            + QStringLiteral(" (%1,%2) (%3,%4) (%5,%6)")
                                  .arg(c.startPoint.first)
                                  .arg(c.startPoint.second)
                                  .arg(c.oldEndPoint.first)
                                  .arg(c.oldEndPoint.second)
                                  .arg(c.newEndPoint.first)
                                  .arg(c.newEndPoint.second));
        }
        // The next record of the same operation counts from here. Between brackets, 17-17-22 fits
        // only the text that 8-8-17 has already changed.
        _shadow = now;
    }

    QScrivane *_editor;
    QString _shadow;
};

// What runOn() saw of one operation. An empty error means that nothing was thrown, the records
// were consistent and undo led back to the starting text.
struct Outcome
{
    QString marked;
    QStringList changes;
    // An operation with several change records can still be one step, as the Enter rows between
    // brackets expect.
    int undoSteps = 0;
    QString error;
};

// Sets the marked text and caret, calls op with a copy of the editor's cursor as
// the key handling does, and reads back the text with the editor's caret, the
// records, and the undo steps it takes to get back to the start.
Outcome runOn(QScrivane *editor, const QString &before, const std::function<void(QPenpoint &)> &op)
{
    const Marked start = parseMarked(before);
    // Loading must leave nothing to undo, since the loop below counts all available steps and rows
    // without a change expect 0.
    editor->setPlainText(start.text);
    editor->setTextCursor(editor->textCursor(start.anchor, start.position));
    Outcome outcome;
    {
        // Lives only in this block, so it hears the changes made by op and none of those made by
        // the undo loop.
        Recorder recorder(editor);
        QPenpoint cursor = editor->textCursor();
        // After an Error the caret, text and records are still read, which lets a row check that a
        // refused operation left the document alone. Other exception types pass through.
        try {
            op(cursor);
        } catch (const Error &e) {
            outcome.error = e.message();
        }
        // Asks the editor again instead of using cursor: op worked on a copy, and a caret that was
        // never set back into the editor must show up as a difference.
        const QPenpoint caret = editor->textCursor();
        outcome.marked = withMarks(textOf(editor), caret.anchor(), caret.position());
        outcome.changes = recorder.changes;
        for (const QString &problem : recorder.problems)
            qWarning("%s", qPrintable(problem));
        // Appended, so that the message of a caught Error stays in front. The details have gone to
        // the test log as warnings.
        if (!recorder.problems.isEmpty())
            outcome.error += QStringLiteral("inconsistent records");
    }
    QTextDocumentEx *document = editor->document();
    // The limit ends the loop if undo never runs out; such a case then reports 100 steps.
    while (document->isUndoAvailable() && outcome.undoSteps < 100) {
        document->undo();
        ++outcome.undoSteps;
    }
    // Compares the text alone; where undo leaves the caret is not checked.
    if (textOf(editor) != start.text)
        outcome.error += QStringLiteral("undo did not restore the text");
    return outcome;
}

// The editor shares the features with the caller, who may go on changing them:
// pairs_followTheFeaturesOfTheMoment() relies on that.
std::unique_ptr<QScrivane> makeEditor(QLanguageFeaturesPtr features)
{
    return std::make_unique<QScrivane>(nullptr, std::move(features), QList<QCodeExtensionProvider> {});
}

// These characters lie outside the BMP and take two UTF-16 units each, so an inserted pair of them
// is four units long. They reveal code that steps by one unit where it should step by the length
// of the text.
const QString astralOpen = QString::fromUcs4(U"\U0001F449");
const QString astralClose = QString::fromUcs4(U"\U0001F448");
const QString smiley = QString::fromUcs4(U"\U0001F600");
const QString nbsp = QString(QChar(0x00A0));

// Call this after adding a table's own columns: QtTest fills a row by column order, and the rows
// end with these three values.
void addOutcomeColumns()
{
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("undoSteps");
}

// The error is compared first, so its message is reported before any difference it caused. A
// failed QCOMPARE returns just from this function, which is why the callers make it their last
// step.
void compareOutcome(const Outcome &outcome)
{
    QFETCH(QString, after);
    QFETCH(QStringList, changes);
    QFETCH(int, undoSteps);
    QCOMPARE(outcome.error, QString());
    QCOMPARE(outcome.marked, after);
    QCOMPARE(outcome.changes, changes);
    QCOMPARE(outcome.undoSteps, undoSteps);
}

} // namespace

// QtTest runs X() once for each row of X_data(), matching them by name, so a test and its table
// have to be renamed together.
class TestTextEditControlRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The operation is "close", "unclose" or "surround", and handled is the value the control
    // returns. Unclose rows leave typed empty because that call takes no text.
    void pairs_data()
    {
        QTest::addColumn<QString>("closeBefore");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("handled");
        addOutcomeColumns();

        const QString A = astralOpen;
        const QString Z = astralClose;
        // clang-format off
        QTest::newRow("closes at a line end") << "" << "close" << "(" << "foo|" << true << "foo(|)" << QStringList {"3-3-5 ''>'()'"} << 1;
        // A declined call must leave text, caret and undo history as they were; typing the
        // character is then up to the caller.
        QTest::newRow("declines before a letter") << "" << "close" << "(" << "foo|bar" << false << "foo|bar" << QStringList {} << 0;
        QTest::newRow("closes before a block break") << "" << "close" << "(" << "a|\nb" << true << "a(|)\nb" << QStringList {"1-1-3 ''>'()'"} << 1;
        QTest::newRow("closes at the document end") << "" << "close" << "(" << "|" << true << "(|)" << QStringList {"0-0-2 ''>'()'"} << 1;
        // Stepping over moves the caret past the closing text that is already there. It counts as
        // handled, yet it makes no change record and no undo step. The next row shows that the
        // opening text must stand directly before the caret as well.
        QTest::newRow("steps over") << "" << "close" << ")" << "(|)" << true << "()|" << QStringList {} << 0;
        QTest::newRow("no step over after text") << "" << "close" << ")" << "(a|)" << false << "(a|)" << QStringList {} << 0;
        // Opening and closing text are the same here, so stepping over has to win against opening
        // another pair.
        QTest::newRow("quote steps over") << "" << "close" << "\"" << "\"|\"" << true << "\"\"|" << QStringList {} << 0;
        QTest::newRow("quote doubles at a line end") << "" << "close" << "\"" << "x|\ny" << true << "x\"|\"\ny" << QStringList {"1-1-3 ''>'\"\"'"} << 1;
        // The caret lands after the whole opening text: four units go in at 1, which gives 1-1-5,
        // and the caret stands at 3.
        QTest::newRow("two-unit pair closes") << "" << "close" << "/*" << "a|" << true << "a/*|*/" << QStringList {"1-1-5 ''>'/**/'"} << 1;
        QTest::newRow("two-unit pair steps over") << "" << "close" << "*/" << "/*|*/" << true << "/**/|" << QStringList {} << 0;
        QTest::newRow("surrogate pair closes") << "" << "close" << A << "a|" << true << "a" + A + "|" + Z << QStringList {"1-1-5 ''>'" + A + Z + "'"} << 1;
        QTest::newRow("surrogate pair steps over") << "" << "close" << Z << A + "|" + Z << true << A + Z + "|" << QStringList {} << 0;
        QTest::newRow("unknown text") << "" << "close" << "x" << "a|" << false << "a|" << QStringList {} << 0;
        // With a set of its own, a pair closes before a member of the set and at the document end,
        // but a block break no longer counts.
        QTest::newRow("own set: not at a line end") << ";" << "close" << "(" << "a|\nb" << false << "a|\nb" << QStringList {} << 0;
        QTest::newRow("own set: at the document end") << ";" << "close" << "(" << "a|" << true << "a(|)" << QStringList {"1-1-3 ''>'()'"} << 1;
        QTest::newRow("own set: before a member") << ";" << "close" << "(" << "a|;" << true << "a(|);" << QStringList {"1-1-3 ''>'()'"} << 1;

        QTest::newRow("unclose an empty pair") << "" << "unclose" << "" << "x(|)" << true << "x|" << QStringList {"1-3-1 '()'>''"} << 1;
        // There is no text before the caret, so the search for an opening text must cope with
        // position 0.
        QTest::newRow("unclose at the document start") << "" << "unclose" << "" << "|()" << false << "|()" << QStringList {} << 0;
        QTest::newRow("unclose a filled pair") << "" << "unclose" << "" << "(|a)" << false << "(|a)" << QStringList {} << 0;
        QTest::newRow("unclose without a close") << "" << "unclose" << "" << "(|" << false << "(|" << QStringList {} << 0;
        QTest::newRow("unclose a two-unit pair") << "" << "unclose" << "" << "x/*|*/y" << true << "x|y" << QStringList {"1-5-1 '/**/'>''"} << 1;
        QTest::newRow("unclose a surrogate pair") << "" << "unclose" << "" << A + "|" + Z << true << "|" << QStringList {"0-4-0 '" + A + Z + "'>''"} << 1;

        // The selection stays on the inner text and keeps its direction. One record replaces the
        // whole selection, 0-3-5, instead of two separate insertions, so a single undo removes
        // both brackets.
        QTest::newRow("surround forward") << "" << "surround" << "(" << "^abc|" << true << "(^abc|)" << QStringList {"0-3-5 'abc'>'(abc)'"} << 1;
        QTest::newRow("surround backward") << "" << "surround" << "(" << "|abc^" << true << "(|abc^)" << QStringList {"0-3-5 'abc'>'(abc)'"} << 1;
        // The smiley counts as two units: the selection runs from 1 to 5, and the two brackets
        // make the new end 7.
        QTest::newRow("surround non-BMP") << "" << "surround" << "(" << "x^a" + smiley + "b|y" << true << "x(^a" + smiley + "b|)y" << QStringList {"1-5-7 'a" + smiley + "b'>'(a" + smiley + "b)'"} << 1;
        QTest::newRow("surround non-BMP backward") << "" << "surround" << "(" << "|" + smiley + "^" << true << "(|" + smiley + "^)" << QStringList {"0-2-4 '" + smiley + "'>'(" + smiley + ")'"} << 1;
        QTest::newRow("surround lines") << "" << "surround" << "(" << "^ab\ncd|" << true << "(^ab\ncd|)" << QStringList {"0-5-7 'ab\ncd'>'(ab\ncd)'"} << 1;
        QTest::newRow("surround with a non-opening text") << "" << "surround" << "x" << "^abc|" << false << "^abc|" << QStringList {} << 0;
        // Without a selection the call acts like closing a pair and is handled, with the caret
        // between the brackets.
        QTest::newRow("surround without a selection") << "" << "surround" << "(" << "a|" << true << "a(|)" << QStringList {"1-1-3 ''>'()'"} << 1;
        // clang-format on
    }

    void pairs()
    {
        QFETCH(QString, closeBefore);
        QFETCH(QString, operation);
        QFETCH(QString, typed);
        QFETCH(QString, before);
        QFETCH(bool, handled);

        auto features = std::make_shared<QLanguageFeatures>();
        features->autoClosingPairs = {{QStringLiteral("("), QStringLiteral(")")},
                                      {QStringLiteral("\""), QStringLiteral("\"")},
                                      {QStringLiteral("/*"), QStringLiteral("*/")},
                                      {astralOpen, astralClose}};
        features->autoCloseBefore = closeBefore;
        // Separate from the auto-closing pairs; typing a text that opens no pair in this list must
        // leave a selection alone.
        features->surroundingPairs = {{QStringLiteral("("), QStringLiteral(")")}};
        auto editor = makeEditor(features);

        bool result = false;
        const Outcome outcome = runOn(editor.get(), before, [&](QPenpoint &cursor) {
            QTextEditControl *control = editor->_control;
            // Any other operation name falls through to the surround call, so a misspelt row would
            // test that.
            if (operation == u"close")
                result = control->closeAutoClosingPair(cursor, typed);
            else if (operation == u"unclose")
                result = control->uncloseAutoClosingPair(cursor);
            else
                result = control->closeAutoSurroundingPair(cursor, typed);
        });
        QCOMPARE(result, handled);
        compareOutcome(outcome);
    }

    // The control has to look the pairs up on each call. The same "<" is refused first, accepted
    // once the pair is appended, and after clear() the empty "<>" around the caret is no longer
    // removed.
    void pairs_followTheFeaturesOfTheMoment()
    {
        auto features = std::make_shared<QLanguageFeatures>();
        auto editor = makeEditor(features);
        editor->setPlainText(QStringLiteral("a"));
        QPenpoint cursor = editor->textCursor(1);
        QVERIFY(!editor->_control->closeAutoClosingPair(cursor, QStringLiteral("<")));
        features->autoClosingPairs.append({QStringLiteral("<"), QStringLiteral(">")});
        QVERIFY(editor->_control->closeAutoClosingPair(cursor, QStringLiteral("<")));
        QCOMPARE(editor->toPlainText(), QStringLiteral("a<>"));
        features->autoClosingPairs.clear();
        cursor = editor->textCursor();
        QVERIFY(!editor->_control->uncloseAutoClosingPair(cursor));
    }

    // The value handled has a meaning for undent, the one call here that returns something. Indent
    // and unindent rows say false because result keeps its starting value.
    void indentation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("spaces");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("handled"); // undent only
        addOutcomeColumns();

        const QString ns = nbsp;
        // clang-format off
        QTest::newRow("undent at column 0") << "undent" << true << 4 << "|abc" << false << "|abc" << QStringList {} << 0;
        // Undent goes back to the previous multiple of the width: from column 6 to 4 takes two
        // spaces, from 4 to 0 in the next row takes four.
        QTest::newRow("undent six spaces") << "undent" << true << 4 << "      |x" << true << "    |x" << QStringList {"4-6-4 '  '>''"} << 1;
        QTest::newRow("undent four spaces") << "undent" << true << 4 << "    |x" << true << "|x" << QStringList {"0-4-0 '    '>''"} << 1;
        // With the tab reaching column 4, the caret is at 6 and going back to 4 takes the two
        // spaces but not the tab.
        QTest::newRow("undent spaces after a tab") << "undent" << true << 4 << "\t  |x" << true << "\t|x" << QStringList {"1-3-1 '  '>''"} << 1;
        QTest::newRow("undent a tab") << "undent" << true << 4 << "\t|x" << true << "|x" << QStringList {"0-1-0 '\t'>''"} << 1;
        // Undent applies when there are only blanks between the line start and the caret.
        QTest::newRow("undent after text") << "undent" << true << 4 << "ab  |" << false << "ab  |" << QStringList {} << 0;
        QTest::newRow("undent on a later line") << "undent" << true << 4 << "ab\n      |x" << true << "ab\n    |x" << QStringList {"7-9-7 '  '>''"} << 1;
        QTest::newRow("undent information separators") << "undent" << true << 4 << " \x1f|" << true << "|" << QStringList {"0-2-0 ' \x1f'>''"} << 1;
        // No-break spaces are blanks too, but one call takes a single one, even though the width
        // of 4 would reach back to column 0.
        QTest::newRow("undent no-break spaces") << "undent" << true << 4 << ns + ns + "|x" << true << ns + "|x" << QStringList {"1-2-1 '" + ns + "'>''"} << 1;
        QTest::newRow("undent width 0 counts as 1") << "undent" << true << 0 << "  |x" << true << " |x" << QStringList {"1-2-1 ' '>''"} << 1;

        QTest::newRow("indent at column 0") << "indent" << true << 4 << "|abc" << false << "    |abc" << QStringList {"0-0-4 ''>'    '"} << 1;
        // The amount comes from the leading blanks of the line, width - blanks % width. Two blanks
        // need 2 more; "    abc" has four and gets a full 4, so its end moves from 7 to 11 and not
        // to the next stop at 8; "  ab" gets 2.
        QTest::newRow("indent inside blanks") << "indent" << true << 4 << "  |abc" << false << "    |abc" << QStringList {"2-2-4 ''>'  '"} << 1;
        QTest::newRow("indent after text") << "indent" << true << 4 << "    abc|" << false << "    abc    |" << QStringList {"7-7-11 ''>'    '"} << 1;
        QTest::newRow("indent follows the line") << "indent" << true << 4 << "  ab|" << false << "  ab  |" << QStringList {"4-4-6 ''>'  '"} << 1;
        // With tabs a single tab goes in at the caret, whatever spaces stand before it.
        QTest::newRow("indent with tabs") << "indent" << false << 4 << "  |x" << false << "  \t|x" << QStringList {"2-2-3 ''>'\t'"} << 1;
        // One record covers the touched lines in full. The three lines run from 12 to 29 and gain
        // 3 * 4 spaces, so the new end is 41. The last line is indented even though the caret is
        // at its column 0.
        QTest::newRow("indent selected lines")
            << "indent" << true << 4 << "line0\nline1\nlin^e2\nline3\n|line4" << false
            << "line0\nline1\n    lin^e2\n    line3\n    |line4"
            << QStringList {"12-29-41 'line2\nline3\nline4'>'    line2\n    line3\n    line4'"} << 1;
        // The selection comes back forward, with the anchor on the first line. Rows that start
        // with a forward selection can't show this.
        QTest::newRow("indent a backward selection") << "indent" << true << 4 << "|ab\ncd^" << false << "    ^ab\n    cd|" << QStringList {"0-5-13 'ab\ncd'>'    ab\n    cd'"} << 1;
        QTest::newRow("indent selected lines with tabs") << "indent" << false << 4 << "^a\nb|" << false << "\t^a\n\tb|" << QStringList {"0-3-5 'a\nb'>'\ta\n\tb'"} << 1;
        QTest::newRow("indent empty selected lines") << "indent" << true << 2 << "^a\n\nb|" << false << "  ^a\n  \n  b|" << QStringList {"0-4-10 'a\n\nb'>'  a\n  \n  b'"} << 1;

        QTest::newRow("unindent spaces before a tab") << "unindent" << true << 4 << "  \tab|" << false << "\tab|" << QStringList {"0-2-0 '  '>''"} << 1;
        QTest::newRow("unindent one of two tabs") << "unindent" << true << 4 << "\t\tab|" << false << "\tab|" << QStringList {"0-1-0 '\t'>''"} << 1;
        // Unindent takes up to a full width from the line start, so six spaces become two; undent
        // would leave four. Fewer blanks, or a tab after them, end the removal early.
        QTest::newRow("unindent six spaces") << "unindent" << true << 4 << "      ab|" << false << "  ab|" << QStringList {"0-4-0 '    '>''"} << 1;
        QTest::newRow("unindent one space") << "unindent" << true << 4 << " x|" << false << "x|" << QStringList {"0-1-0 ' '>''"} << 1;
        QTest::newRow("unindent a line of spaces") << "unindent" << true << 4 << "ab\n   |" << false << "ab\n|" << QStringList {"3-6-3 '   '>''"} << 1;
        QTest::newRow("unindent narrow width") << "unindent" << true << 2 << "   x|" << false << " x|" << QStringList {"0-2-0 '  '>''"} << 1;
        QTest::newRow("unindent without blanks") << "unindent" << true << 4 << "ab|" << false << "ab|" << QStringList {} << 0;
        // The anchor stood inside the removed blanks and moves to the start of its line.
        QTest::newRow("unindent selected lines")
            << "unindent" << true << 4 << "  ^  ab\n    c|d" << false << "^ab\nc|d"
            << QStringList {"0-13-5 '    ab\n    cd'>'ab\ncd'"} << 1;
        // A selection is replaced as a whole even when no line has blanks, so there is a record
        // with equal texts and one undo step. The single line without blanks above makes neither.
        QTest::newRow("unindent selected lines without blanks") << "unindent" << true << 4 << "^ab\ncd|" << false << "^ab\ncd|" << QStringList {"0-5-5 'ab\ncd'>'ab\ncd'"} << 1;
        QTest::newRow("unindent mixed selected lines")
            << "unindent" << true << 4 << "|\tA\n  B\n      C^" << false << "^A\nB\n  C|"
            << QStringList {"0-14-7 '\tA\n  B\n      C'>'A\nB\n  C'"} << 1;
        // clang-format on
    }

    void indentation()
    {
        QFETCH(QString, operation);
        QFETCH(bool, spaces);
        QFETCH(int, width);
        QFETCH(QString, before);
        QFETCH(bool, handled);

        auto editor = makeEditor(PLAIN_TEXT_FEATURES);
        editor->setUsingSpacesOverTab(spaces);
        editor->setTabStopWidthSpaces(width);
        bool result = false;
        const Outcome outcome = runOn(editor.get(), before, [&](QPenpoint &cursor) {
            if (operation == u"undent")
                result = editor->_control->undentHeadingBlanks(cursor);
            else if (operation == u"indent")
                editor->_control->indent(cursor);
            else
                editor->_control->unindent(cursor);
        });
        QCOMPARE(result, handled);
        compareOutcome(outcome);
    }

    // Home switches between the first non-blank and column 0, so the number of presses decides
    // where the caret ends.
    void home_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("after");

        // clang-format off
        QTest::newRow("to the first non-blank") << "    ab|cd" << 1 << "    |abcd";
        QTest::newRow("then to column 0") << "    ab|cd" << 2 << "|    abcd";
        QTest::newRow("then back") << "    ab|cd" << 3 << "    |abcd";
        QTest::newRow("from inside the blanks") << "  |  ab" << 1 << "    |ab";
        // With no non-blank to find, the end of the blanks takes its place: position 3 first, then
        // 0.
        QTest::newRow("a line of blanks") << " |  " << 1 << "   |";
        QTest::newRow("a line of blanks, twice") << " |  " << 2 << "|   ";
        QTest::newRow("an empty line") << "ab\n|\ncd" << 1 << "ab\n|\ncd";
        QTest::newRow("a selection is dropped") << "  ^ab  c|d" << 1 << "  |ab  cd";
        QTest::newRow("no indentation") << "ab|c" << 2 << "|abc";
        QTest::newRow("tabs") << "\t\tx|" << 1 << "\t\t|x";
        // The hex escape stops at the 'x' because that is no hex digit, so the text is three
        // blanks and a letter.
        QTest::newRow("other blanks") << nbsp + "\x1f\x1cx|" << 1 << nbsp + "\x1f\x1c|x";
        QTest::newRow("a later line") << "ab\n    c|d" << 1 << "ab\n    |cd";
        // clang-format on
    }

    void home()
    {
        QFETCH(QString, before);
        QFETCH(int, presses);
        QFETCH(QString, after);
        auto editor = makeEditor(PLAIN_TEXT_FEATURES);
        const Outcome outcome = runOn(editor.get(), before, [&](QPenpoint &) {
            for (int i = 0; i < presses; ++i) {
                // Fetched anew for each press, because the next target depends on where the last
                // press left the editor's caret.
                QPenpoint cursor = editor->textCursor();
                editor->_control->moveHomeOfBlock(cursor);
            }
        });
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.marked, after);
        // Moving the caret must not touch the document or its undo history.
        QCOMPARE(outcome.changes, QStringList());
        QCOMPARE(outcome.undoSteps, 0);
    }

    void enter_data()
    {
        QTest::addColumn<bool>("spaces");
        QTest::addColumn<bool>("below"); // Shift+Return: from the end of the line
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("error");
        addOutcomeColumns();

        const QString bad
            = QStringLiteral("'indent' must be one of 'none', 'indent', 'outdent', 'indentOutdent'.");
        // clang-format off
        QTest::newRow("at column 0") << true << false << "|abc" << "" << "\n|abc" << QStringList {"0-0-1 ''>'\n'"} << 1;
        // Only the blanks before the caret are copied. " \t" goes in after the break, and the two
        // spaces behind the caret follow it onto the new line.
        QTest::newRow("inside the blanks") << true << false << " \t|  x" << "" << " \t\n \t|  x" << QStringList {"2-2-5 ''>'\n \t'"} << 1;
        QTest::newRow("other blanks") << true << false << nbsp + "|x" << "" << nbsp + "\n" + nbsp + "|x" << QStringList {"1-1-3 ''>'\n" + nbsp + "'"} << 1;
        QTest::newRow("keeps the indentation") << true << false << "    ab|cd" << "" << "    ab\n    |cd" << QStringList {"6-6-11 ''>'\n    '"} << 1;
        QTest::newRow("indent rule") << true << false << "    if a:|" << "" << "    if a:\n        |" << QStringList {"9-9-18 ''>'\n        '"} << 1;
        QTest::newRow("outdent rule") << true << false << "        return x|" << "" << "        return x\n    |" << QStringList {"16-16-21 ''>'\n    '"} << 1;
        // The indentation stops at zero instead of going negative.
        QTest::newRow("outdent below zero") << true << false << "return|" << "" << "return\n|" << QStringList {"6-6-7 ''>'\n'"} << 1;
        // The line matches both the "none" and the later "indent" rule; the first match in the
        // list decides.
        QTest::newRow("none rule stops the rules") << true << false << "    pass if|" << "" << "    pass if\n    |" << QStringList {"11-11-16 ''>'\n    '"} << 1;
        // Two insertions in one undo step: first the inner line with one level more, then a break
        // with the old indentation for the closing bracket. The caret stays at 17, between them.
        QTest::newRow("between brackets")
            << true << false << "    foo(|)" << "" << "    foo(\n        |\n    )"
            << QStringList {"8-8-17 ''>'\n        '", "17-17-22 ''>'\n    '"} << 1;
        // Blanks are skipped in the search for brackets but not deleted: the two before ')' follow
        // the new four, which puts it at column 6.
        QTest::newRow("blanks around brackets")
            << true << false << "    foo( |  )" << "" << "    foo( \n        |\n      )"
            << QStringList {"9-9-18 ''>'\n        '", "18-18-23 ''>'\n    '"} << 1;
        QTest::newRow("after an opening bracket") << true << false << "    foo(|x)" << "" << "    foo(\n        |x)" << QStringList {"8-8-17 ''>'\n        '"} << 1;
        QTest::newRow("indentOutdent rule")
            << true << false << "    io|" << "" << "    io\n    |\n"
            << QStringList {"6-6-11 ''>'\n    '", "11-11-12 ''>'\n'"} << 1;
        // Rule and bracket add up: 4 from the line, 4 from the rule and 4 from the bracket make
        // 12, so with the break the end is 8 + 13 = 21.
        QTest::newRow("rule and bracket") << true << false << "    if (|" << "" << "    if (\n            |" << QStringList {"8-8-21 ''>'\n            '"} << 1;
        QTest::newRow("a word bracket is taken whole") << true << false << "x egin|" << "" << "x egin\n|" << QStringList {"6-6-7 ''>'\n'"} << 1;
        QTest::newRow("between word brackets")
            << true << false << "x begin|end" << "" << "x begin\n    |\nend"
            << QStringList {"7-7-12 ''>'\n    '", "12-12-13 ''>'\n'"} << 1;
        QTest::newRow("tabs between brackets")
            << false << false << "\tfoo(|)" << "" << "\tfoo(\n\t\t|\n\t)"
            << QStringList {"5-5-8 ''>'\n\t\t'", "8-8-10 ''>'\n\t'"} << 1;
        // The tab counts as 4 columns, so the line is indented by 6 and the new one by 10, written
        // as two tabs and two spaces.
        QTest::newRow("tabs and spaces") << false << false << "\t  if x|" << "" << "\t  if x\n\t\t  |" << QStringList {"7-7-12 ''>'\n\t\t  '"} << 1;
        // The action has to be checked before anything is inserted, since the rows expect the
        // error together with an untouched text.
        QTest::newRow("bad action") << true << false << "    bad|" << bad << "    bad|" << QStringList {} << 0;
        QTest::newRow("bad action before a bracket") << true << false << "    bad (|)" << bad << "    bad (|)" << QStringList {} << 0;
        // From the line end the closing bracket lies before the cursor, so the pair isn't split
        // and the indentation is kept.
        QTest::newRow("below a bracket pair") << true << true << "    foo(|)" << "" << "    foo()\n    |" << QStringList {"9-9-14 ''>'\n    '"} << 1;
        QTest::newRow("below an opening bracket") << true << true << "  foo(|" << "" << "  foo(\n      |" << QStringList {"6-6-13 ''>'\n      '"} << 1;
        // The break goes in at 4, but the editor's caret is expected to stay at 2.
        QTest::newRow("below a line of blanks") << true << true << "  |  " << "" << "  |  \n    " << QStringList {"4-4-9 ''>'\n    '"} << 1;
        QTest::newRow("below at the end of blanks") << true << true << "    |" << "" << "    \n    |" << QStringList {"4-4-9 ''>'\n    '"} << 1;
        // clang-format on
    }

    void enter()
    {
        QFETCH(bool, spaces);
        QFETCH(bool, below);
        QFETCH(QString, before);
        QFETCH(QString, error);
        QFETCH(QString, after);
        QFETCH(QStringList, changes);
        QFETCH(int, undoSteps);

        auto features = std::make_shared<QLanguageFeatures>();
        const auto rule = [](const char *pattern, const char *action) {
            return QOnEnterRule {QRegularExpression(QString::fromLatin1(pattern)),
                                 {QString::fromLatin1(action)}};
        };
        // The order matters: "pass" has to come before "pass if" for the "none" row. The unknown
        // action "sideways" sits here for all rows and raises its error just for a line that
        // matches it.
        features->onEnterRules = {rule("\\s*if\\b", "indent"),        rule("\\s*return\\b", "outdent"),
                                  rule("\\s*io\\b", "indentOutdent"), rule("\\s*bad\\b", "sideways"),
                                  rule("\\s*pass\\b", "none"),        rule("\\s*pass if\\b", "indent")};
        features->brackets
            = {{QStringLiteral("("), QStringLiteral(")")}, {QStringLiteral("begin"), QStringLiteral("end")}};
        auto editor = makeEditor(features);
        editor->setUsingSpacesOverTab(spaces);
        const Outcome outcome = runOn(editor.get(), before, [&](QPenpoint &cursor) {
            // Moves the copy alone; the editor's caret stays where the row put it until
            // smartEnter() acts.
            if (below)
                cursor.movePosition(QTextCursor::EndOfBlock);
            editor->_control->smartEnter(cursor);
        });
        // Compared with the row's own message, which compareOutcome() can't do because it insists
        // on an empty error.
        QCOMPARE(outcome.error, error);
        QCOMPARE(outcome.marked, after);
        QCOMPARE(outcome.changes, changes);
        QCOMPARE(outcome.undoSteps, undoSteps);
    }

    // The pattern has no anchor of its own, so a search through the line would find "if" in "x if"
    // too. Only the line that begins with it may get the extra level.
    void enter_rulesMatchFromTheStartOfTheLine()
    {
        auto features = std::make_shared<QLanguageFeatures>();
        features->onEnterRules = {{QRegularExpression(QStringLiteral("if")), {QStringLiteral("indent")}}};
        auto editor = makeEditor(features);
        const Outcome inner = runOn(editor.get(), QStringLiteral("x if|"),
                                    [&](QPenpoint &cursor) { editor->_control->smartEnter(cursor); });
        QCOMPARE(inner.marked, QStringLiteral("x if\n|"));
        const Outcome leading = runOn(editor.get(), QStringLiteral("if x|"),
                                      [&](QPenpoint &cursor) { editor->_control->smartEnter(cursor); });
        QCOMPARE(leading.marked, QStringLiteral("if x\n    |"));

        // An unclosed group makes the expression invalid. The ValueError is caught inside the
        // lambda, so runOn() sees a normal return and the checks below can show that nothing was
        // inserted.
        features->onEnterRules = {{QRegularExpression(QStringLiteral("(")), {QStringLiteral("indent")}}};
        const Outcome invalid = runOn(editor.get(), QStringLiteral("x|"), [&](QPenpoint &cursor) {
            QVERIFY_THROWS_EXCEPTION(ValueError, editor->_control->smartEnter(cursor));
        });
        QCOMPARE(invalid.marked, QStringLiteral("x|"));
        QCOMPARE(invalid.undoSteps, 0);
    }

    void comments_data()
    {
        QTest::addColumn<QString>("lineComment");
        QTest::addColumn<QString>("before");
        addOutcomeColumns();

        // clang-format off
        QTest::newRow("no line comment") << "" << "ab|c\nx" << "ab|c\nx" << QStringList {} << 0;
        // Without a selection the caret goes on to the next line and keeps its column where it
        // fits; column 6 ends up behind the lone "x".
        QTest::newRow("comment an indented line") << "#" << "    ab|c\nx" << "    # abc\nx|" << QStringList {"4-4-6 ''>'# '"} << 1;
        QTest::newRow("uncomment") << "#" << "    # abc|\nx" << "    abc\nx|" << QStringList {"4-6-4 '# '>''"} << 1;
        // Uncommenting removes the token after the leading blanks and one space behind it if there
        // is one; a later token in the line stays.
        QTest::newRow("only the leading token") << "#" << "# a # b|\nx" << "a # b\nx|" << QStringList {"0-2-0 '# '>''"} << 1;
        QTest::newRow("a token without its space") << "#" << "#abc|\nx" << "abc\nx|" << QStringList {"0-1-0 '#'>''"} << 1;
        QTest::newRow("a longer token") << "//" << "  // a|\nx" << "  a\nx|" << QStringList {"2-5-2 '// '>''"} << 1;
        // A single empty or blank line does get a token, unlike blank lines in a selection. The
        // caret lands at column 0, the column it had before the insertion.
        QTest::newRow("an empty line") << "#" << "|\nx" << "# \n|x" << QStringList {"0-0-2 ''>'# '"} << 1;
        QTest::newRow("a line of blanks") << "#" << "  |\nx" << "  # \nx|" << QStringList {"2-2-4 ''>'# '"} << 1;
        // There is no next line, so the caret stays and is pushed along by the token.
        QTest::newRow("the last line") << "#" << "ab|" << "# ab|" << QStringList {"0-0-2 ''>'# '"} << 1;
        QTest::newRow("a tab-indented line") << "#" << "\tfoo|\nx" << "\t# foo\nx|" << QStringList {"1-1-3 ''>'# '"} << 1;
        QTest::newRow("a short tab-indented line") << "#" << "\tx|\nyz" << "\t# x\nyz|" << QStringList {"1-1-3 ''>'# '"} << 1;
        QTest::newRow("uncomment after other blanks") << "#" << nbsp + "# x|\ny" << nbsp + "x\ny|" << QStringList {"1-3-1 '# '>''"} << 1;
        QTest::newRow("uncomment after a non-BMP character's line") << "#" << "  # " + smiley + "|\nx" << "  " + smiley + "\nx|" << QStringList {"2-4-2 '# '>''"} << 1;

        // The tokens line up at the smallest indentation, 4, even on the line indented by 8. Each
        // record counts from the text the earlier ones left: the second line now starts at 8, so
        // its token goes in at 12.
        QTest::newRow("selected indented lines")
            << "#" << "^    a\n        b\n    c|" << "^    # a\n    #     b\n    # c|"
            << QStringList {"4-4-6 ''>'# '", "12-12-14 ''>'# '", "24-24-26 ''>'# '"} << 1;
        // One line without a token is enough to comment them all, so the first line gets a second
        // token. Toggling again then brings back both lines as they were.
        QTest::newRow("selected mixed lines")
            << "#" << "^# a\nb|" << "# ^# a\n# b|"
            << QStringList {"0-0-2 ''>'# '", "6-6-8 ''>'# '"} << 1;
        // Blank lines neither count in the decision nor get changed. After the first removal the
        // last line starts at 3, so its token is at 5.
        QTest::newRow("selected commented and blank lines")
            << "#" << "^# a\n\n  # b|" << "^a\n\n  b|"
            << QStringList {"0-2-0 '# '>''", "5-7-5 '# '>''"} << 1;
        QTest::newRow("selected blank lines") << "#" << "^  \n|" << "^  \n|" << QStringList {} << 0;
        // The line holding the end of the selection is included even at column 0.
        QTest::newRow("a selection ending at column 0")
            << "#" << "x^a\n|b" << "# x^a\n# |b"
            << QStringList {"0-0-2 ''>'# '", "5-5-7 ''>'# '"} << 1;
        QTest::newRow("selected tab-indented lines")
            << "#" << "^\ta\n\t\tb|" << "^\t# a\n\t# \tb|"
            << QStringList {"1-1-3 ''>'# '", "6-6-8 ''>'# '"} << 1;
        // Indentation is compared in columns, not characters: four spaces and one tab both reach
        // column 4, so the token goes in at index 4 on one line and index 1 on the other.
        QTest::newRow("selected tabs and spaces")
            << "#" << "^    a\n\tb|" << "^    # a\n\t# b|"
            << QStringList {"4-4-6 ''>'# '", "9-9-11 ''>'# '"} << 1;
        // The common indentation is 2, which falls inside the tab. A tab can't be split, so the
        // token goes behind it.
        QTest::newRow("a tab straddling the common indentation")
            << "#" << "^  a\n\tb|" << "^  # a\n\t# b|"
            << QStringList {"2-2-4 ''>'# '", "7-7-9 ''>'# '"} << 1;
        // clang-format on
    }

    void comments()
    {
        QFETCH(QString, lineComment);
        QFETCH(QString, before);
        auto features = std::make_shared<QLanguageFeatures>();
        features->comments.lineComment = lineComment;
        auto editor = makeEditor(features);
        const Outcome outcome = runOn(editor.get(), before,
                                      [&](QPenpoint &cursor) { editor->_control->toggleComment(cursor); });
        compareOutcome(outcome);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included below,
// after the class; without it the program would not link.
QTEST_MAIN(TestTextEditControlRules)
#include "tst_texteditcontrol_rules.moc"
