/*
 * Checks replaceTextAll, which replaces the occurrences of a plain or regular-expression pattern
 * from front to back inside one edit block. Unlike the single edits of _control, each replacement
 * is announced while that block is still open, so a listener hears of it before Qt's own report.
 * The table test compares the text, the announced positions and the undo history. The tests after
 * it cover bad templates and listeners that throw or edit the text in the middle of a run.
 */
#include "scrivanetesting.h"

#include <QTest>

using namespace varnel;
using scrivanetesting::editorWith;

namespace {

// Records every announcement with what the document held at that moment: the text
// between the change's start and new end, and whether Qt had reported the change yet
// (it holds its reports back while an edit block is open).
struct Recorder
{
    // The editor is captured so that the listener can read the document during the announcement;
    // it has to outlive the Recorder's connections.
    explicit Recorder(QScrivane *editor)
    {
        QObject::connect(editor->document(), &QTextDocument::contentsChange, &context,
                         [this] { ++qtReports; });
        QObject::connect(editor->document(), &QTextDocumentEx::textEditChanged, &context,
                         [this, editor](const QTextEditChange &c) {
                             changes.append(c);
                             // Read now and not after the run, because the positions fit the
                             // document only as it stands at this replacement.
                             inserted.append(
                                 editor->textCursor(c.startCharacter, c.newEndCharacter).selectedText());
                             // Qt reports when the outermost block closes, so a count still at 0
                             // means that the block is open. This holds for one run per Recorder,
                             // as the count is not reset.
                             blockOpen.append(qtReports == 0);
                         });
    }
    QList<QList<int>> triples() const
    {
        QList<QList<int>> result;
        for (const QTextEditChange &c : changes)
            result.append({c.startCharacter, c.oldEndCharacter, c.newEndCharacter});
        return result;
    }
    // Ends both connections when the Recorder goes.
    QObject context;
    int qtReports = 0;
    QList<QTextEditChange> changes;
    QStringList inserted;
    QList<bool> blockOpen;
};

} // namespace

class TestReplaceAll : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each triple holds the start, old end and new end in the document as it is at that
    // replacement, so every one after the first includes the shift made by those before it.
    void replaceTextAll_oneStepOneAnnouncementEach_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("matchWords");
        QTest::addColumn<bool>("isRegex");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<QList<int>>>("triples");

        // The second "a" stands at 2 in the loaded text, but the first replacement has added one
        // character, hence {3, 4, 5}.
        QTest::newRow("longer") << "a a"
                                << "a"
                                << "bb" << false << false << false << "bb bb"
                                << QList<QList<int>> {{0, 1, 2}, {3, 4, 5}};
        QTest::newRow("adjacent") << "aa"
                                  << "a"
                                  << "xy" << false << false << false << "xyxy"
                                  << QList<QList<int>> {{0, 1, 2}, {2, 3, 4}};
        QTest::newRow("nothing found") << "abc"
                                       << "z"
                                       << "y" << false << false << false << "abc" << QList<QList<int>> {};
        // An empty plain pattern finds nothing, whereas a regular expression that matches empty
        // text does replace, as the "^" row below shows.
        QTest::newRow("empty pattern") << "abc"
                                       << ""
                                       << "y" << false << false << false << "abc" << QList<QList<int>> {};
        // A shorter replacement shifts the other way: the second "ab" moves from 3 to 2.
        QTest::newRow("case folded") << "Ab ab"
                                     << "ab"
                                     << "x" << false << false << false << "x x"
                                     << QList<QList<int>> {{0, 2, 1}, {2, 4, 3}};
        QTest::newRow("whole words") << "cat concat cat"
                                     << "cat"
                                     << "dog" << true << true << false << "dog concat dog"
                                     << QList<QList<int>> {{0, 3, 3}, {11, 14, 14}};
        // The replacement counts as three characters in the document, not four, so the second "a"
        // moves from 2 to 4.
        QTest::newRow("line breaks in the replacement")
            << "a a"
            << "a"
            << "x\r\ny" << false << false << false << "x\ny x\ny" << QList<QList<int>> {{0, 1, 3}, {4, 5, 7}};
        QTest::newRow("groups") << "a=1 b=2"
                                << "(\\w)=(\\d)"
                                << "\\2=\\g<1>" << false << false << true << "1=a 2=b"
                                << QList<QList<int>> {{0, 3, 3}, {4, 7, 7}};
        // The replacement comes from the match the search found: occurrences in
        // another case, inside word boundaries and after a look-behind are replaced.
        QTest::newRow("regex, case folded") << "foo1 FOO2 Foo3"
                                            << "foo(\\d)"
                                            << "bar\\1" << false << false << true << "bar1 bar2 bar3"
                                            << QList<QList<int>> {{0, 4, 4}, {5, 9, 9}, {10, 14, 14}};
        // \g<0> is the whole match, so each occurrence keeps its own case. The last one moves from
        // 11 to 13 because the brackets add two characters.
        QTest::newRow("regex, whole words") << "Cat concat cat"
                                            << "cat"
                                            << "[\\g<0>]" << false << true << true << "[Cat] concat [cat]"
                                            << QList<QList<int>> {{0, 3, 5}, {13, 16, 18}};
        QTest::newRow("regex, look-behind")
            << "xa ya"
            << "(?<=x)a"
            << "b" << false << false << true << "xb ya" << QList<QList<int>> {{1, 2, 2}};
        // A pattern can match over a row break. Three characters become one, so the second match
        // moves from 4 to 2.
        QTest::newRow("regex across lines")
            << "a\nb a\nb"
            << "a\\nb"
            << "X" << false << false << true << "X X" << QList<QList<int>> {{0, 3, 1}, {2, 5, 3}};
        // "^" matches at the start of each row here, not just at the start of the text. Old end
        // and start are equal, as nothing is removed: the match at 2 is announced at 4, behind the
        // first "# ".
        QTest::newRow("regex, empty matches")
            << "a\nb"
            << "^"
            << "# " << false << false << true << "# a\n# b" << QList<QList<int>> {{0, 0, 2}, {4, 4, 6}};
        // The captured group has to bring back the no-break space itself and not an ordinary
        // space.
        QTest::newRow("regex, no-break space kept")
            << QStringLiteral("a\u00A0b") << "a(\\s)b"
            << "b\\1a" << false << false << true << QStringLiteral("b\u00A0a")
            << QList<QList<int>> {{0, 3, 3}};
    }

    void replaceTextAll_oneStepOneAnnouncementEach()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QFETCH(bool, matchCase);
        QFETCH(bool, matchWords);
        QFETCH(bool, isRegex);
        QFETCH(QString, after);
        QFETCH(QList<QList<int>>, triples);

        auto editor = editorWith(text);
        Recorder recorder(editor.get());
        editor->replaceTextAll(pattern, replacement, matchCase, matchWords, isRegex);
        // Compared as raw text because Qt's toPlainText turns a no-break space into an ordinary
        // one, which would hide its loss.
        QCOMPARE(editor->document()->rawPlainText(), after);
        QCOMPARE(recorder.triples(), triples);
        for (qsizetype i = 0; i < recorder.changes.size(); ++i) {
            const QTextEditChange &change = recorder.changes.at(i);
            // Announced while the block was open, each with the positions of the
            // document at that moment.
            QVERIFY(recorder.blockOpen.at(i));
            // The added text may still hold CR LF as it was given, while the document has one
            // break for it, so the pair is folded before comparing.
            QCOMPARE(recorder.inserted.at(i),
                     QString(change.addedText).replace(QStringLiteral("\r\n"), "\n"));
        }
        if (triples.isEmpty()) {
            QVERIFY(!editor->document()->isUndoAvailable());
            return;
        }
        // One undo step for everything.
        editor->undo();
        QCOMPARE(editor->document()->rawPlainText(), text);
        QVERIFY(!editor->document()->isUndoAvailable());
    }

    // The first replacement turns one row into two and is one character shorter than "one". The
    // second occurrence is thus announced at 7 instead of 8, and in row 2 instead of row 1.
    void replaceTextAll_recordsTextsAndPoints()
    {
        auto editor = editorWith(QStringLiteral("one\ntwo one"));
        Recorder recorder(editor.get());
        editor->replaceTextAll(QStringLiteral("o(n)e"), QStringLiteral("\\1\\n"), false, false, true);
        QCOMPARE(editor->toPlainText(), QStringLiteral("n\n\ntwo n\n"));
        QCOMPARE(recorder.changes,
                 (QList<QTextEditChange> {
                     QTextEditChange(0, 3, 2, {0, 0}, {0, 3}, {1, 0}, QStringLiteral("one"),
                                     QStringLiteral("n\n")),
                     QTextEditChange(7, 10, 9, {2, 4}, {2, 7}, {3, 0}, QStringLiteral("one"),
                                     QStringLiteral("n\n")),
                 }));
    }

    void replaceTextAll_badTemplateChangesNothingMore()
    {
        auto editor = editorWith(QStringLiteral("a a"));
        editor->replaceTextAll(QStringLiteral("a"), QStringLiteral("b"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("b b"));
        // Attached after the good replacement, so an empty list shows that the failed ones
        // announced nothing.
        Recorder recorder(editor.get());
        QVERIFY_THROWS_EXCEPTION(
            ValueError,
            editor->replaceTextAll(QStringLiteral("(b)"), QStringLiteral("\\2"), false, false, true));
        QVERIFY_THROWS_EXCEPTION(
            ValueError,
            editor->replaceTextAll(QStringLiteral("b"), QStringLiteral("\\q"), false, false, true));
        QCOMPARE(editor->toPlainText(), QStringLiteral("b b"));
        QVERIFY(recorder.changes.isEmpty());
        // A template is read only to replace something.
        editor->replaceTextAll(QStringLiteral("z"), QStringLiteral("\\2"), false, false, true);
        // The good replacement stays one step, and the block of the bad one was closed.
        editor->undo();
        // One undo reaches the text from before the good replacement, so neither failed call has
        // left a step of its own.
        QCOMPARE(editor->toPlainText(), QStringLiteral("a a"));
        QVERIFY(!editor->document()->isUndoAvailable());
    }

    void replaceTextAll_aThrowingListenerLeavesTheBlockClosed()
    {
        auto editor = editorWith(QStringLiteral("a a a"));
        int heard = 0;
        QObject context;
        connect(editor->document(), &QTextDocumentEx::textEditChanged, &context, [&heard] {
            // The second replacement is already in the text when the listener throws, so two
            // occurrences are changed and the third is not.
            if (++heard == 2)
                throw RuntimeError(QStringLiteral("listener"));
        });
        QVERIFY_THROWS_EXCEPTION(RuntimeError,
                                 editor->replaceTextAll(QStringLiteral("a"), QStringLiteral("b")));
        QCOMPARE(editor->toPlainText(), QStringLiteral("b b a"));
        // What was made stays one step; a later edit is a step of its own.
        QPenpoint end = editor->textCursor(5);
        editor->_control->insertText(QStringLiteral("!"), end);
        // The first undo takes back the "!" alone and the second both replacements. Had the block
        // stayed open, the "!" would have joined them.
        editor->document()->undo();
        QCOMPARE(editor->toPlainText(), QStringLiteral("b b a"));
        editor->document()->undo();
        QCOMPARE(editor->toPlainText(), QStringLiteral("a a a"));
    }

    void replaceTextAll_stopsWhenAListenerEditsTheText()
    {
        auto editor = editorWith(QStringLiteral("a a a"));
        bool edited = false;
        QObject context;
        connect(editor->document(), &QTextDocumentEx::textEditChanged, &context, [&] {
            // The insertion below is announced too and calls this listener again. Setting the flag
            // before inserting makes that inner call return instead of recursing without end.
            if (std::exchange(edited, true))
                return;
            // The insertion is behind the remaining occurrences and does not move them, yet the
            // run still has to stop.
            QPenpoint end = editor->textCursor(editor->characterCount());
            editor->_control->insertText(QStringLiteral("!"), end);
        });
        // The places of the occurrences left no longer hold: nothing is replaced
        // in the wrong place.
        QVERIFY_THROWS_EXCEPTION(RuntimeError,
                                 editor->replaceTextAll(QStringLiteral("a"), QStringLiteral("b")));
        QCOMPARE(editor->toPlainText(), QStringLiteral("b a a!"));
        // The listener's insertion was made inside the open block, so one undo takes it back
        // together with the replacement.
        editor->document()->undo();
        QCOMPARE(editor->toPlainText(), QStringLiteral("a a a"));
    }
};

// The editor is a widget, so the test needs the application object that QTEST_MAIN creates.
QTEST_MAIN(TestReplaceAll)
#include "tst_texteditcontrol_replaceall.moc"
