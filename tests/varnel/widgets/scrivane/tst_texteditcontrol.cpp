/*
 * Drives single edits through an editor's _control and checks what they leave behind: the text,
 * the textEditChanged announcement and the undo steps. A table row gives a text, a selection and
 * an operation; the test loads the text, attaches a Recorder only then, runs the operation and
 * compares the recorded change with the row. Further tests cover the optional format and pattern
 * arguments, errors in a pattern or template, and what a listener can read from the document while
 * it is being told.
 */
#include "varnel/widgets/scrivane/scrivane.h"

#include <QSignalSpy>
#include <QTest>

using namespace varnel;

namespace {

// Records every announcement, and whether Qt had already reported the change when
// it came (Qt defers that report while an edit block is open).
struct Recorder
{
    // Attach it after the text is loaded, or the load's own signals count too. Both lambdas
    // capture this, so a Recorder has to stay where it was built.
    explicit Recorder(QTextDocumentEx *document)
    {
        QObject::connect(document, &QTextDocument::contentsChange, &context, [this] { ++qtReports; });
        QObject::connect(document, &QTextDocumentEx::textEditChanged, &context,
                         [this](const QTextEditChange &c) {
                             changes.append(c);
                             reportedBefore.append(qtReports > 0);
                         });
    }
    // Receiver of both connections: they end when it is destroyed, so neither lambda outlives the
    // lists it writes to.
    QObject context;
    // Not reset between edits: once Qt has reported one edit, every later entry of reportedBefore
    // is true, whatever the order was.
    int qtReports = 0;
    QList<QTextEditChange> changes;
    QList<bool> reportedBefore;
};

// The load has to leave nothing to undo, since the tests below take an available undo step as the
// sign that an edit was made.
std::unique_ptr<QScrivane> editorWith(const QString &text)
{
    auto editor = std::make_unique<QScrivane>(nullptr, PLAIN_TEXT_FEATURES, QList<QCodeExtensionProvider> {});
    editor->setPlainText(text);
    return editor;
}

// One character above U+FFFF, which a QString holds as two UTF-16 units, so it takes up two
// document positions.
const QString astral = QString::fromUcs4(U"\U0001F600");

} // namespace

class TestTextEditControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Positions count UTF-16 units, with a row break as one. A triple holds the start, the end of
    // the old text and the end of the new text; the old end belongs to the document before the
    // edit, the new end to the one after it.
    void edits_announceOnceAfterTheBlock_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("triple"); // empty: no announcement
        QTest::addColumn<QTextPoint>("newEndPoint");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("added");

        // Its breaks stand at 8, 11 and 14 and the text ends at 17, so rows 1, 2 and 3 start at 9,
        // 12 and 15.
        const QString doc = QStringLiteral("abcdefgh\nij\nkl\nmn");
        QTest::newRow("insert at 5") << doc << 5 << 5 << "insert"
                                     << "x"
                                     << "abcdexfgh\nij\nkl\nmn" << QList<int> {5, 5, 6} << QTextPoint {0, 6}
                                     << ""
                                     << "x";
        // Position 15 is the start of "mn". Three characters go in, so the new end is 18, which is
        // behind the "b" in row 4, column 1.
        QTest::newRow("insert lines at block 3")
            << doc << 15 << 15 << "insert"
            << "a\nb"
            << "abcdefgh\nij\nkl\na\nbmn" << QList<int> {15, 15, 18} << QTextPoint {4, 1} << ""
            << "a\nb";
        // The selection from 7 to 10 holds "h", the break and "i"; one letter replaces them, so
        // the old end is 10 and the new end 8.
        QTest::newRow("insert over a break")
            << doc << 7 << 10 << "insert"
            << "Z"
            << "abcdefgZj\nkl\nmn" << QList<int> {7, 10, 8} << QTextPoint {0, 8} << "h\ni"
            << "Z";
        // Inserting nothing is still announced, as an empty change at 3, whereas removing nothing
        // in the next row is not.
        QTest::newRow("insert empty") << doc << 3 << 3 << "insert"
                                      << "" << doc << QList<int> {3, 3, 3} << QTextPoint {0, 3} << ""
                                      << "";
        QTest::newRow("remove without selection") << doc << 3 << 3 << "remove"
                                                  << "" << doc << QList<int> {} << QTextPoint {} << ""
                                                  << "";
        // The anchor lies behind the position, yet the change runs from the smaller to the larger:
        // 2 to 11, nine characters with the break.
        QTest::newRow("remove backward selection")
            << doc << 11 << 2 << "remove"
            << ""
            << "ab\nkl\nmn" << QList<int> {2, 11, 2} << QTextPoint {0, 2} << "cdefgh\nij"
            << "";
        QTest::newRow("previous at block start joins")
            << doc << 9 << 9 << "previous"
            << ""
            << "abcdefghij\nkl\nmn" << QList<int> {8, 9, 8} << QTextPoint {0, 8} << "\n"
            << "";
        QTest::newRow("previous at 0") << doc << 0 << 0 << "previous"
                                       << "" << doc << QList<int> {} << QTextPoint {} << ""
                                       << "";
        // A selection makes deletePreviousChar do nothing; it does not remove the selected text.
        QTest::newRow("previous with selection") << doc << 1 << 3 << "previous"
                                                 << "" << doc << QList<int> {} << QTextPoint {} << ""
                                                 << "";
        // The caret at 3 is behind both halves of the pair. Both go at once, back to 1, as
        // removing one unit would leave half a character.
        QTest::newRow("previous after astral")
            << "a" + astral + "b" << 3 << 3 << "previous"
            << ""
            << "ab" << QList<int> {1, 3, 1} << QTextPoint {0, 1} << astral << "";
        QTest::newRow("next at the end") << doc << 17 << 17 << "next"
                                         << "" << doc << QList<int> {} << QTextPoint {} << ""
                                         << "";
        // The same break goes as in the join from 9 above, and the triple is the same: the start
        // is where the text was removed, not where the caret was.
        QTest::newRow("next at a line end")
            << doc << 8 << 8 << "next"
            << ""
            << "abcdefghij\nkl\nmn" << QList<int> {8, 9, 8} << QTextPoint {0, 8} << "\n"
            << "";
        QTest::newRow("replace") << "ab" << 0 << 2 << "replace"
                                 << "X"
                                 << "X" << QList<int> {0, 2, 1} << QTextPoint {0, 1} << "ab"
                                 << "X";
        // The added text is announced as the document holds it: Qt makes one block
        // break of each CR LF, lone CR, paragraph separator and frame mark.
        QTest::newRow("insert CR LF") << "ab" << 1 << 1 << "insert"
                                      << "x\r\ny"
                                      << "ax\nyb" << QList<int> {1, 1, 4} << QTextPoint {1, 1} << ""
                                      << "x\ny";
        QTest::newRow("insert lone CR") << "ab" << 1 << 1 << "insert"
                                        << "x\ry"
                                        << "ax\nyb" << QList<int> {1, 1, 4} << QTextPoint {1, 1} << ""
                                        << "x\ny";
        QTest::newRow("insert paragraph separator")
            << "ab" << 1 << 1 << "insert" << QStringLiteral("x\u2029y") << "ax\nyb" << QList<int> {1, 1, 4}
            << QTextPoint {1, 1} << ""
            << "x\ny";
        // Each of the two marks becomes a break, so four characters go in and the new end is 1 + 4
        // = 5, at the start of row 2.
        QTest::newRow("insert frame marks") << "ab" << 1 << 1 << "insert" << QStringLiteral("x\uFDD0y\uFDD1")
                                            << "ax\ny\nb" << QList<int> {1, 1, 5} << QTextPoint {2, 0} << ""
                                            << "x\ny\n";
        // The argument has four characters but the document takes three, so the new end is 3;
        // counting the argument's own length would give 4.
        QTest::newRow("replace with CR LF") << "ab" << 0 << 2 << "replace"
                                            << "1\r\n2"
                                            << "1\n2" << QList<int> {0, 2, 3} << QTextPoint {1, 1} << "ab"
                                            << "1\n2";
    }

    void edits_announceOnceAfterTheBlock()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, operation);
        QFETCH(QString, argument);
        QFETCH(QString, after);
        QFETCH(QList<int>, triple);
        QFETCH(QTextPoint, newEndPoint);
        QFETCH(QString, removed);
        QFETCH(QString, added);

        // The order matters: the text is loaded first, then the Recorder listens, then the edit is
        // made.
        auto editor = editorWith(text);
        QTextDocumentEx *document = editor->document();
        Recorder recorder(document);
        QPenpoint cursor = editor->textCursor(anchor, position);
        QTextEditControl *control = editor->_control;
        // A name that is not listed falls through to replaceSelectedText, so a new operation in
        // the table needs a branch of its own here.
        if (operation == u"insert")
            control->insertText(argument, cursor);
        else if (operation == u"remove")
            control->removeSelectedText(cursor);
        else if (operation == u"previous")
            control->deletePreviousChar(cursor);
        else if (operation == u"next")
            control->deleteNextChar(cursor);
        else
            control->replaceSelectedText(argument, cursor);

        QCOMPARE(editor->toPlainText(), after);
        // Where nothing is to be announced, there must be no undo step either. The return keeps
        // the code below from asking an empty list for its first element.
        if (triple.isEmpty()) {
            QVERIFY(recorder.changes.isEmpty());
            QVERIFY(!document->isUndoAvailable());
            return;
        }
        QCOMPARE(recorder.changes.size(), 1);
        const QTextEditChange change = recorder.changes.first();
        // The outer parentheses keep the commas of the braced list from being read as further
        // macro arguments.
        QCOMPARE((QList<int> {change.startCharacter, change.oldEndCharacter, change.newEndCharacter}),
                 triple);
        QCOMPARE(change.newEndPoint, newEndPoint);
        QCOMPARE(change.removedText, removed);
        QCOMPARE(change.addedText, added);
        // Looked up after the edit, which is sound because nothing in front of the start has
        // changed: its row and column are the same before and after.
        const QCursorPositions start = editor->positionsOfCursor(editor->textCursor(change.startCharacter));
        QCOMPARE(change.startPoint, start.startPoint);
        // Announced once the block had closed, and undone as one step.
        if (text != after) {
            QVERIFY(recorder.reportedBefore.first());
            document->undo();
            QCOMPARE(editor->toPlainText(), text);
            // A single undo has to use up the whole history; an edit made as a removal and an
            // insertion in separate steps would leave one behind.
            QVERIFY(!document->isUndoAvailable());
        }
    }

    void insertText_withFormat()
    {
        auto editor = editorWith(QStringLiteral("ab"));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        QPenpoint cursor = editor->textCursor(1);
        editor->_control->insertText(QStringLiteral("X"), cursor, bold);
        QCOMPARE(editor->toPlainText(), QStringLiteral("aXb"));
        // A cursor's charFormat is that of the character in front of it, so position 2 asks about
        // the "X"; position 1 would ask about the "a".
        QPenpoint check = editor->textCursor(2);
        QCOMPARE(check.charFormat().fontWeight(), int(QFont::Bold));
    }

    void replaceSelectedText_substitutes_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("result");

        QTest::newRow("group twice") << "abab"
                                     << "(a)"
                                     << "\\1\\1"
                                     << "aabaab";
        // Without a match the text is put back as it was and still announced, with equal removed
        // and added text.
        QTest::newRow("no match") << "xyz"
                                  << "q"
                                  << "Q"
                                  << "xyz";
        QTest::newRow("named group") << "key=value"
                                     << "(?<k>\\w+)=(?<v>\\w+)"
                                     << "\\g<v>:\\g<k>"
                                     << "value:key";
        QTest::newRow("numbered g") << "ab"
                                    << "(a)(b)"
                                    << "\\g<2>\\g<1>"
                                    << "ba";
        QTest::newRow("escapes") << "a b"
                                 << " "
                                 << "\\t\\\\\\n"
                                 << "a\t\\\nb";
        // A backslash before "&" stays in the result, while one before the letter "q" is an error,
        // as a test below shows.
        QTest::newRow("other escape kept") << "a-b"
                                           << "-"
                                           << "\\&"
                                           << "a\\&b";
        // Group 1 takes no part in the match, so it gives empty text rather than an error.
        QTest::newRow("unmatched group empty") << "ab"
                                               << "(x)?a"
                                               << "[\\1]"
                                               << "[]b";
        // "^" matches at the start of the selection only, so the "a" that begins the second row
        // stays.
        QTest::newRow("anchors at the ends only") << "ab\nab"
                                                  << "^a"
                                                  << "X"
                                                  << "Xb\nab";
        QTest::newRow("case-sensitive") << "Aa"
                                        << "a"
                                        << "x"
                                        << "Ax";
    }

    void replaceSelectedText_substitutes()
    {
        QFETCH(QString, selected);
        QFETCH(QString, pattern);
        QFETCH(QString, templ);
        QFETCH(QString, result);
        auto editor = editorWith(selected);
        Recorder recorder(editor->document());
        QPenpoint cursor = editor->textCursor(0, editor->characterCount());
        editor->_control->replaceSelectedText(templ, cursor, pattern);
        QCOMPARE(editor->toPlainText(), result);
        // Two matches, as in "abab", still make one change: the selection is replaced as a whole,
        // not match by match.
        QCOMPARE(recorder.changes.size(), 1);
        QCOMPARE(recorder.changes.first().removedText, selected);
        QCOMPARE(recorder.changes.first().addedText, result);
    }

    // Apart from the unclosed "(", the patterns here are valid and match "abab", so the template
    // alone is what fails. A new row should keep to that.
    void replaceSelectedText_badPatternChangesNothing_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("templ");
        QTest::newRow("bad pattern") << "("
                                     << "x";
        QTest::newRow("missing group") << "(a)"
                                       << "\\2";
        QTest::newRow("unknown name") << "(?<k>a)"
                                      << "\\g<z>";
        QTest::newRow("bad escape") << "a"
                                    << "\\q";
        QTest::newRow("trailing backslash") << "a"
                                            << "x\\";
        QTest::newRow("unclosed name") << "a"
                                       << "\\g<1";
    }

    void replaceSelectedText_badPatternChangesNothing()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, templ);
        auto editor = editorWith(QStringLiteral("abab"));
        Recorder recorder(editor->document());
        QPenpoint cursor = editor->textCursor(0, 4);
        QVERIFY_THROWS_EXCEPTION(ValueError, editor->_control->replaceSelectedText(templ, cursor, pattern));
        QCOMPARE(editor->toPlainText(), QStringLiteral("abab"));
        QVERIFY(recorder.changes.isEmpty());
        // An edit block that was opened and closed around the failure must not count as a step.
        QVERIFY(!editor->document()->isUndoAvailable());
        // The edit block was closed: a later edit is a step of its own.
        editor->_control->insertText(QStringLiteral("x"), cursor);
        editor->document()->undo();
        QCOMPARE(editor->toPlainText(), QStringLiteral("abab"));
    }

    // A listener may use a change's positions at once, so the new text has to be in the document
    // before the announcement.
    void notifications_positionsMatchTheDocumentForListeners()
    {
        auto editor = editorWith(QStringLiteral("one\ntwo"));
        QString seen;
        connect(editor->document(), &QTextDocumentEx::textEditChanged, this,
                [&](const QTextEditChange &change) {
                    // The "2" goes in at position 4 and the new end is 6, so 0 to 6 covers "one",
                    // a break, "2" and a break.
                    seen = editor->textCursor(0, change.newEndCharacter).selectedText();
                });
        QPenpoint cursor = editor->textCursor(QTextPoint {1, 0});
        editor->_control->insertText(QStringLiteral("2\n"), cursor);
        QCOMPARE(seen, QStringLiteral("one\n2\n"));
    }
};

QTEST_MAIN(TestTextEditControl)
#include "tst_texteditcontrol.moc"
