/*
 * Drives a code editor widget through whole-text replacement, clipboard commands, undo, typing and
 * input method events, and checks both the resulting text and the change announcements its
 * document emits. Most tests put the editor in a known state, attach a listener, run one
 * operation, then compare text, caret and announced ranges. The listener must be attached after
 * the setup edits, or those would be counted too. Two tests have the listener switch the editor to
 * another document in mid-operation, which checks that an edit does not rely on the editor still
 * showing the document it started with.
 */
#include "scrivanetesting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace varnel;
using scrivanetesting::editorWith;

namespace {

// A listener that keeps its own copy of the text from the announcements alone, as
// the highlighter does: it stays in step only if every change is announced once
// and truly.
struct Mirror
{
    // The copy starts from the raw text at this moment, and the connection is to the document
    // shown now. If the editor is later given another document, the mirror keeps following the
    // first one.
    explicit Mirror(QScrivane *editor)
        : text(editor->document()->rawPlainText())
    {
        // The context member is the receiver, so the connection ends when the mirror is destroyed
        // and the lambda cannot run with a dangling pointer to it.
        QObject::connect(
            editor->document(), &QTextDocumentEx::textEditChanged, &context,
            [this](const QTextEditChange &c) {
                // Recorded before the checks, so a wrong announcement still counts in the number
                // of changes. A failed QCOMPARE leaves just this lambda: the copy is then not
                // updated, and the test function carries on although it is already marked as
                // failed.
                changes.append(c);
                // The old range is in coordinates of the text before the change, so it must be
                // checked before the replacement below. For a 4-7-6 change of "0123456789", the
                // mirror holds "456" at 4 and removedText has to be the same.
                QCOMPARE(text.mid(c.startCharacter, c.oldEndCharacter - c.startCharacter), c.removedText);
                // Sizes and positions are in UTF-16 units, so a character outside the basic plane
                // counts as two.
                QCOMPARE(c.addedText.size(), c.newEndCharacter - c.startCharacter);
                text.replace(c.startCharacter, c.oldEndCharacter - c.startCharacter, c.addedText);
            });
    }
    // The three positions are start, old end and new end: 4, 7, 6 means that 4 to 7 was replaced
    // by two units. The index must be below the number of changes recorded, so callers compare
    // that number first.
    QList<int> triple(qsizetype i = 0) const
    {
        const QTextEditChange &c = changes.at(i);
        return {c.startCharacter, c.oldEndCharacter, c.newEndCharacter};
    }
    QObject context;
    QString text;
    QList<QTextEditChange> changes;
};

// Delivers one input method event, and returns after the editor has handled it, so the result can
// be checked at once. The preedit text is the composition still in progress, the commit string is
// text to insert. The replaced range is relative to the caret: from -2 with length 2 means the two
// units before it.
void sendInputMethod(QScrivane *editor, const QString &preedit, const QString &commit, int replaceFrom = 0,
                     int replaceLength = 0)
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit, replaceFrom, replaceLength);
    QCoreApplication::sendEvent(editor, &event);
}

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus _data supplies its
// rows, one run per row. The tests build their own editors, but the clipboard is shared by the
// whole process, so a test that reads it fills or clears it first.
class TestScrivaneText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setPlainText_countsWhatTheDocumentHolds()
    {
        auto editor = editorWith(QString());
        Mirror mirror(editor.get());
        editor->setPlainText(QString());
        // Replacing empty text with empty text is still announced, as a change with all positions
        // at zero. A second clear() on an empty editor, tested further down, announces nothing.
        QCOMPARE(mirror.changes.size(), 1);
        QCOMPARE(mirror.changes.first(), QTextEditChange(0, 0, 0, {0, 0}, {0, 0}, {0, 0}, {}, {}));
        // One code point but two UTF-16 units, so the count is 2 and the announced new end is 2.
        // Counting code points would give 1 in both places.
        const QString astral = QString::fromUcs4(U"\U0001F600");
        editor->setPlainText(astral);
        QCOMPARE(editor->characterCount(), 2);
        QCOMPARE(mirror.triple(1), (QList<int> {0, 0, 2}));
        QCOMPARE(mirror.text, editor->document()->rawPlainText());
    }

    void setPlainText_overFoldedRowsScrollsAsAFreshEditor_data()
    {
        // The text folded beforehand has 100 rows, so these rows cover a replacement of equal,
        // smaller and larger length.
        QTest::addColumn<int>("rows");
        QTest::newRow("as many rows, one word changed") << 100;
        QTest::newRow("fewer rows") << 90;
        QTest::newRow("more rows") << 110;
    }

    // The rows a reload puts in place of folded ones all show: the scroll range
    // reaches the last of them, as in an editor given the text afresh.
    void setPlainText_overFoldedRowsScrollsAsAFreshEditor()
    {
        QFETCH(int, rows);
        // Builds functions of four rows each and cuts the list to the exact count. With 90 rows it
        // stops after the second row of f22, so the last function is incomplete.
        const auto module = [](int count) {
            QStringList all;
            for (int i = 0; all.size() < count; ++i)
                all << QStringLiteral("def f%1(a):").arg(i) << QStringLiteral("    b = a + %1").arg(i)
                    << QStringLiteral("    return b") << QString();
            return QStringList(all.mid(0, count)).join(u'\n');
        };
        // Both editors get the same size, since the scroll ranges compared below depend on the
        // height of the viewport.
        const auto shown = [](const QString &text) {
            auto editor = editorWith(text);
            editor->resize(400, 300);
            editor->show();
            return editor;
        };
        auto editor = shown(module(100));
        QTextDocumentEx *document = editor->document();
        // Every fourth row is a "def" row, so a fold region is put on the head of each of the 25
        // functions.
        for (int row = 0; row < 100; row += 4)
            document->setBlockUserData(row, QStringLiteral("fold"), QFoldRegionPtr::create(3));
        document->foldAllRegions();
        QCoreApplication::processEvents();
        // Proves that the folding took effect. Without hidden rows before the reload, the checks
        // that follow would pass without testing anything.
        QCOMPARE(document->findBlockByNumber(1).isVisible(), false);

        QString text = module(rows);
        // Changes one word in the last complete function, so that even the run with 100 rows loads
        // a text that differs from the old one. With 90 rows the last "return b" is on row 86,
        // counting from 0.
        text.replace(text.lastIndexOf(u"return b"), 8, QStringLiteral("return a"));
        editor->setPlainText(text);
        auto fresh = shown(text);
        // Lets pending layout and resize events run before the scroll ranges are read, as the
        // fresh editor has only just been shown.
        QCoreApplication::processEvents();
        QScrollBar *bar = editor->verticalScrollBar();
        QCOMPARE(bar->maximum(), fresh->verticalScrollBar()->maximum());
        // Scrolls both editors to the end. The maxima were found equal just above, so the value of
        // one bar serves for both.
        bar->setValue(bar->maximum());
        fresh->verticalScrollBar()->setValue(bar->maximum());
        QCoreApplication::processEvents();
        QCOMPARE(editor->firstVisibleBlock().blockNumber(), fresh->firstVisibleBlock().blockNumber());
        // Checks the rows one by one: the scroll range alone would not tell which row stayed
        // hidden, and the message gives its number.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            QVERIFY2(block.isVisible(), qPrintable(QString::number(block.blockNumber())));
        const QTextBlock last = document->lastBlock();
        // The block's geometry is in content coordinates, and adding the content offset turns it
        // into viewport coordinates. The last row must then end inside the viewport, with one
        // pixel allowed for rounding.
        const QRectF place = editor->blockBoundingGeometry(last).translated(editor->contentOffset());
        QVERIFY2(place.bottom() <= editor->viewport()->height() + 1,
                 qPrintable(QStringLiteral("the last row ends at %1 of %2")
                                .arg(place.bottom())
                                .arg(editor->viewport()->height())));
    }

    // A listener of the replacement's announcement puts another document in the
    // editor: the editor stays as the listener left it, and typing goes into the
    // document shown. Put back at once, the first one gets its caret and history reset.
    void setPlainText_documentReplacedInTheAnnouncement_data()
    {
        QTest::addColumn<QString>("listener");
        QTest::newRow("replaces it") << QStringLiteral("replace");
        QTest::newRow("replaces and deletes it") << QStringLiteral("delete");
        QTest::newRow("replaces it and puts it back") << QStringLiteral("put back");
    }

    void setPlainText_documentReplacedInTheAnnouncement()
    {
        QFETCH(QString, listener);
        auto editor = editorWith(QStringLiteral("old"));
        // A guarded pointer, because one of the rows deletes this document, and the test then
        // checks that the pointer has become null.
        QPointer<QTextDocumentEx> first = editor->document();
        // The second document is a child of the editor and is destroyed with it. The text inserted
        // through a cursor leaves an undo step, which later shows whether the replacement wrongly
        // reset the history of this document.
        auto *second = new QTextDocumentEx(editor.get());
        QTextCursor(second).insertText(QStringLiteral("second"));
        QVERIFY(second->isUndoAvailable());
        QScrivane *e = editor.get();
        // Runs inside setPlainText, while the document is still announcing its new text. The
        // connection stays in place afterwards, so in the "put back" run the typed x is announced
        // by the first document and the swap happens again.
        connect(first, &QTextDocumentEx::textEditChanged, e, [&] {
            e->setDocument(second);
            if (listener == QStringLiteral("delete"))
                delete first;
            else if (listener == QStringLiteral("put back"))
                e->setDocument(first);
        });

        editor->setPlainText(QStringLiteral("new"));
        // The x lands in front of the text, which shows that the caret is at position 0 of the
        // document now shown.
        scrivanetesting::pressKey(e, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        if (listener == QStringLiteral("put back")) {
            QCOMPARE(editor->document(), first);
            QCOMPARE(first->toPlainText(), QStringLiteral("xnew"));
            QVERIFY(first->isUndoRedoEnabled());
            QCOMPARE(second->toPlainText(), QStringLiteral("second"));
            QVERIFY(second->isUndoAvailable());
            return;
        }
        QCOMPARE(editor->document(), second);
        // The qualified call reads the widget's own cursor instead of the editor's version of
        // textCursor(). A cursor left on the old document would show here even if document() were
        // right.
        QCOMPARE(editor->QPlainTextEdit::textCursor().document(), second);
        QCOMPARE(second->toPlainText(), QStringLiteral("xsecond"));
        // One undo for the typed x and one for the text inserted during setup. Reaching empty text
        // shows that the second document kept the history it had before it was shown.
        editor->undo();
        editor->undo();
        QCOMPARE(second->toPlainText(), QString());
        if (listener == QStringLiteral("delete")) {
            QVERIFY(!first);
        } else {
            QCOMPARE(first->toPlainText(), QStringLiteral("new"));
            QVERIFY(first->isUndoRedoEnabled());
        }
    }

    // A listener of one of an operation's announcements shows another document, and
    // may delete the one edited. The operation finishes its edits on the document it
    // began on, announced there, and leaves the caret in the document shown, where
    // typing then goes.
    void edits_documentReplacedInAnAnnouncement_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("announced");
        QTest::addColumn<int>("switchAt");
        QTest::addColumn<bool>("deleteOld");
        // Announcements are written as start-old end-new end, then the removed and the added text.
        // switchAt counts announcements from 1 and lists the points at which the document is
        // switched, each giving its own rows.
        struct Case
        {
            const char *operation;
            QString text;
            int anchor;
            int position;
            QString result;
            QStringList announced;
            QList<int> switchAt;
        };
        // Later positions allow for the edits before them. In the move, "beta " is taken from 6 to
        // 11, so the target 16 becomes 11. In the replacement, each "xy" is one longer than "a",
        // so the matches at 0, 2 and 4 are announced at 0, 3 and 6. In the comment case, the
        // second line starts at 4 and moves to 6 after the first "# ".
        const Case cases[] = {
            {"move",
             QStringLiteral("alpha beta gamma"),
             6,
             11,
             QStringLiteral("alpha gammabeta "),
             {QStringLiteral("6-11-6 'beta '>''"), QStringLiteral("11-11-16 ''>'beta '")},
             {1, 2}},
            {"replace all",
             QStringLiteral("a a a"),
             0,
             0,
             QStringLiteral("xy xy xy"),
             {QStringLiteral("0-1-2 'a'>'xy'"), QStringLiteral("3-4-5 'a'>'xy'"),
              QStringLiteral("6-7-8 'a'>'xy'")},
             {1, 2}},
            {"comment lines",
             QStringLiteral("one\ntwo"),
             0,
             7,
             QStringLiteral("# one\n# two"),
             {QStringLiteral("0-0-2 ''>'# '"), QStringLiteral("6-6-8 ''>'# '")},
             {1}},
            {"enter between brackets",
             QStringLiteral("f()"),
             2,
             2,
             QStringLiteral("f(\n    \n)"),
             {QStringLiteral("2-2-7 ''>'\n    '"), QStringLiteral("7-7-8 ''>'\n'")},
             {1, 2}},
            {"indent lines",
             QStringLiteral("one\ntwo"),
             0,
             7,
             QStringLiteral("    one\n    two"),
             {QStringLiteral("0-7-15 'one\ntwo'>'    one\n    two'")},
             {1}},
            {"closing pair",
             QStringLiteral("f"),
             1,
             1,
             QStringLiteral("f()"),
             {QStringLiteral("1-1-3 ''>'()'")},
             {1}},
            {"surrounding pair",
             QStringLiteral("x"),
             0,
             1,
             QStringLiteral("(x)"),
             {QStringLiteral("0-1-3 'x'>'(x)'")},
             {1}},
        };
        for (const Case &c : cases) {
            for (const int switchAt : c.switchAt) {
                // Each switch point runs twice, with the old document kept and with it deleted.
                // The operation name, the point and this flag together make the row names
                // distinct.
                for (const bool deleteOld : {false, true}) {
                    QTest::addRow("%s, at announcement %d, old document %s", c.operation, switchAt,
                                  deleteOld ? "deleted" : "kept")
                        << QString::fromLatin1(c.operation) << c.text << c.anchor << c.position << c.result
                        << c.announced << switchAt << deleteOld;
                }
            }
        }
    }

    void edits_documentReplacedInAnAnnouncement()
    {
        QFETCH(QString, operation);
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, result);
        QFETCH(QStringList, announced);
        QFETCH(int, switchAt);
        QFETCH(bool, deleteOld);
        QScrivane editor(nullptr, scrivanetesting::pythonFeatures(), {});
        editor.setPlainText(text);
        // Text and selection are set before the listeners are connected, so onOld starts with the
        // operation's own first announcement.
        editor.setTextCursor(editor.textCursor(anchor, position));
        QPointer<QTextDocumentEx> old = editor.document();
        auto *shown = new QTextDocumentEx(&editor);
        QTextCursor(shown).insertText(QStringLiteral("second"));
        QStringList onOld;
        QStringList onShown;
        // Declared after the lists that the lambdas write to, so it is destroyed before them and
        // cuts the connections first.
        QObject context;
        connect(old, &QTextDocumentEx::textEditChanged, &context, [&](const QTextEditChange &change) {
            onOld << scrivanetesting::describe(change);
            // The change is appended before this test, so the size is the 1-based number of the
            // current announcement. Equality holds once, and later announcements are recorded
            // without switching again.
            if (onOld.size() != switchAt)
                return;
            editor.setDocument(shown);
            if (deleteOld)
                delete old;
        });
        connect(shown, &QTextDocumentEx::textEditChanged, &context,
                [&](const QTextEditChange &change) { onShown << scrivanetesting::describe(change); });

        using scrivanetesting::pressKey;
        // Reports an exception from the operation as a failure of this row, with its message.
        try {
            // The move is called directly with fixed positions, which have to agree with the row's
            // text: 6 to 11 is "beta " and 16 is the end. The other branches work from the
            // selection set above or from the whole text.
            if (operation == u"move")
                editor._moveText(editor.textCursor(6, 11), editor.textCursor(16), QStringLiteral("beta "));
            else if (operation == u"replace all")
                editor.replaceTextAll(QStringLiteral("a"), QStringLiteral("xy"));
            else if (operation == u"comment lines")
                pressKey(&editor, Qt::Key_Slash, Qt::ControlModifier);
            else if (operation == u"enter between brackets")
                pressKey(&editor, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            else if (operation == u"indent lines")
                pressKey(&editor, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            else
                pressKey(&editor, Qt::Key_ParenLeft, Qt::NoModifier, QStringLiteral("("));
        } catch (const std::exception &error) {
            QFAIL(error.what());
        }

        if (deleteOld) {
            QVERIFY(!old);
            // A deleted document can announce nothing more, so the expected list is cut after the
            // switching announcement. For the move switched at 1, just the removal of "beta "
            // remains.
            announced = announced.first(switchAt);
        } else {
            QCOMPARE(old->toPlainText(), result);
        }
        QCOMPARE(onOld, announced);
        // Nothing of the operation may reach the document now shown, whose text must be unchanged
        // as well.
        QCOMPARE(onShown, QStringList());
        QCOMPARE(shown->toPlainText(), QStringLiteral("second"));
        QCOMPARE(editor.document(), shown);
        QCOMPARE(editor.QPlainTextEdit::textCursor().document(), shown);

        // Typing after the operation shows where the caret ended up: the x goes in at 0 of the
        // shown document, is announced there once, and adds nothing to the old document's list.
        pressKey(&editor, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCOMPARE(shown->toPlainText(), QStringLiteral("xsecond"));
        QCOMPARE(onShown, QStringList {QStringLiteral("0-0-1 ''>'x'")});
        QCOMPARE(onOld, announced);
        if (!deleteOld) {
            // What the operation made on the old document is still its one undo step.
            QCOMPARE(old->toPlainText(), result);
            old->undo();
            QCOMPARE(old->toPlainText(), text);
        }
    }

    void readOnly_commandsLeaveEverythingAlone()
    {
        auto editor = editorWith(QStringLiteral("abc\nde"));
        QPenpoint cursor = editor->textCursor(0);
        // Gives undo() something it could take back. With an empty history, the check that undo
        // does nothing would prove nothing.
        editor->_control->insertText(QStringLiteral("x"), cursor);
        // The selection gives cut() something to take, and the clipboard text set below would show
        // both a cut that copies and a paste that inserts.
        editor->setTextCursor(editor->textCursor(1, 3));
        editor->setReadOnly(true);
        clipboard()->setText(QStringLiteral("kept"));
        Mirror mirror(editor.get());

        editor->cut();
        editor->paste();
        editor->undo();
        editor->redo();
        QCOMPARE(clipboard()->text(), QStringLiteral("kept"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("xabc\nde"));
        QVERIFY(mirror.changes.isEmpty());
        // The undo step is still there, so undo() was refused and did not run unnoticed.
        QVERIFY(editor->document()->isUndoAvailable());

        // The programmatic operations still change the text.
        editor->replaceTextAll(QStringLiteral("x"), QStringLiteral("y"));
        QPenpoint all = editor->textCursor(0, 1);
        editor->replaceSelectedText(QStringLiteral("z"), all);
        editor->clear();
        QCOMPARE(editor->toPlainText(), QString());
        QCOMPARE(mirror.changes.size(), 3);
        QCOMPARE(mirror.text, editor->document()->rawPlainText());
    }

    void paste_insertsTheClipboardText_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("triple");

        QTest::newRow("over a selection") << "xy" << 4 << 7 << "0123xy789" << QList<int> {4, 7, 6};
        // Pasting from an empty clipboard is still announced, as an empty change at the caret.
        QTest::newRow("empty clipboard") << "" << 2 << 2 << "0123456789" << QList<int> {2, 2, 2};
        // Announced as the document holds it: one line feed for each line break.
        QTest::newRow("carriage returns")
            << "a\r\nb\rc" << 1 << 1 << "0a\nb\nc123456789" << QList<int> {1, 1, 6};
        QTest::newRow("paragraph separator")
            << QStringLiteral("a\u2029b") << 1 << 1 << "0a\nb123456789" << QList<int> {1, 1, 4};
        // The added text has two units for each emoji and one for the line break, five in all, so
        // replacing 0 to 10 ends at 5.
        QTest::newRow("surrogate pairs and CR LF")
            << QStringLiteral("\U0001F600\r\n\U0001F601") << 0 << 10
            << QStringLiteral("\U0001F600\n\U0001F601") << QList<int> {0, 10, 5};
    }

    void paste_insertsTheClipboardText()
    {
        QFETCH(QString, clip);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, after);
        QFETCH(QList<int>, triple);

        auto editor = editorWith(QStringLiteral("0123456789"));
        editor->setTextCursor(editor->textCursor(anchor, position));
        // An empty row clears the clipboard completely, where setText would leave an empty text on
        // it.
        if (clip.isEmpty())
            clipboard()->clear();
        else
            clipboard()->setText(clip);
        Mirror mirror(editor.get());
        editor->paste();
        QCOMPARE(editor->toPlainText(), after);
        QCOMPARE(mirror.changes.size(), 1);
        QCOMPARE(mirror.triple(), triple);
        // The expected added text is cut out of the expected result. For "carriage returns" that
        // is 1 to 6 of the result, "a\nb\nc", and not the seven units on the clipboard.
        QCOMPARE(mirror.changes.first().addedText, after.mid(triple.at(0), triple.at(2) - triple.at(0)));
        QCOMPARE(mirror.text, editor->document()->rawPlainText());
        const QTextCursor caret = editor->QPlainTextEdit::textCursor();
        QCOMPARE(caret.position(), triple.at(2));
        QVERIFY(!caret.hasSelection());
    }

    void cut_takesTheSelectionOrTheLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("triple"); // empty: nothing announced
        QTest::addColumn<int>("caret");

        const QString lines = QStringLiteral("abc\nde\nf");
        // With no selection the whole line goes, including its line break: "de\n" is 4 to 7, and
        // the caret lands at 4, the start of the next line.
        QTest::newRow("middle line") << lines << 5 << 5 << "de\n"
                                     << "abc\nf" << QList<int> {4, 7, 4} << 4;
        // The last line has no break after it. Just "f" is taken, and the break before it stays.
        QTest::newRow("last line") << lines << 8 << 8 << "f"
                                   << "abc\nde\n"
                                   << QList<int> {7, 8, 7} << 7;
        QTest::newRow("empty last line") << "abc\n"
                                         << 4 << 4 << ""
                                         << "abc\n"
                                         << QList<int> {} << 4;
        QTest::newRow("selection") << lines << 2 << 5 << "c\nd"
                                   << "abe\nf" << QList<int> {2, 5, 2} << 2;
    }

    void cut_takesTheSelectionOrTheLine()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, clip);
        QFETCH(QString, after);
        QFETCH(QList<int>, triple);
        QFETCH(int, caret);

        auto editor = editorWith(text);
        editor->setTextCursor(editor->textCursor(anchor, position));
        // A marker that differs from all expected clips. On the empty last line it must be
        // replaced by empty text, although the document does not change.
        clipboard()->setText(QStringLiteral("before"));
        Mirror mirror(editor.get());
        editor->cut();
        QCOMPARE(clipboard()->text(), clip);
        QCOMPARE(editor->toPlainText(), after);
        QCOMPARE(editor->QPlainTextEdit::textCursor().position(), caret);
        if (triple.isEmpty()) {
            QVERIFY(mirror.changes.isEmpty());
            // A cut that removes nothing must not leave an empty undo step behind.
            QVERIFY(!editor->document()->isUndoAvailable());
            return;
        }
        QCOMPARE(mirror.changes.size(), 1);
        QCOMPARE(mirror.triple(), triple);
        QCOMPARE(mirror.text, editor->document()->rawPlainText());
    }

    void clearUndoRedo_announced()
    {
        auto editor = editorWith(QStringLiteral("ab\ncd"));
        Mirror mirror(editor.get());
        // clear() is one ordinary edit that can be undone, so the undo below brings back both
        // lines in one step.
        editor->clear();
        QCOMPARE(editor->toPlainText(), QString());
        QCOMPARE(mirror.changes.size(), 1);
        QCOMPARE(mirror.changes.first().removedText, QStringLiteral("ab\ncd"));
        editor->clear(); // nothing left to remove
        QCOMPARE(mirror.changes.size(), 1);

        // Qt's undo and redo change the text; the document announces it.
        editor->undo();
        QCOMPARE(editor->toPlainText(), QStringLiteral("ab\ncd"));
        QCOMPARE(mirror.changes.size(), 2);
        QCOMPARE(mirror.text, editor->document()->rawPlainText());
        editor->redo();
        QCOMPARE(editor->toPlainText(), QString());
        QCOMPARE(mirror.changes.size(), 3);
        QCOMPARE(mirror.text, editor->document()->rawPlainText());
        editor->redo(); // nothing to redo: nothing changes
        QCOMPARE(mirror.changes.size(), 3);
    }

    void inputMethod_commitsAreAnnounced_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("preedit");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<int>("replaceFrom");
        QTest::addColumn<int>("replaceLength");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("triple"); // empty: nothing announced
        QTest::addColumn<QString>("added");

        const QString text = QStringLiteral("0123456789abc");
        // Composition text is shown by the layout and is not part of the document, so it changes
        // no text and is announced to nobody.
        QTest::newRow("composing") << 10 << 10 << "ni"
                                   << "" << 0 << 0 << text << QList<int> {} << "";
        QTest::newRow("commit") << 10 << 10 << "" << QStringLiteral("你好") << 0 << 0
                                << QStringLiteral("0123456789你好abc") << QList<int> {10, 10, 12}
                                << QStringLiteral("你好");
        // Starting a composition removes the selected text first: 3 to 8 goes, and the preedit
        // text itself still announces nothing.
        QTest::newRow("composition starts over a selection")
            << 3 << 8 << "ni"
            << "" << 0 << 0 << "01289abc" << QList<int> {3, 8, 3} << "";
        // The commit over a selection announces what it inserted.
        QTest::newRow("commit over a selection")
            << 8 << 3 << ""
            << "xy" << 0 << 0 << "012xy89abc" << QList<int> {3, 8, 5} << "xy";
        QTest::newRow("commit of a CR LF")
            << 10 << 10 << ""
            << "x\r\ny" << 0 << 0 << "0123456789x\nyabc" << QList<int> {10, 10, 13} << "x\ny";
        // Text replaced around the caret is announced by the document.
        QTest::newRow("commit replacing before the caret")
            << 10 << 10 << ""
            << "Q" << -2 << 2 << "01234567Qabc" << QList<int> {8, 10, 9} << "Q";
    }

    void inputMethod_commitsAreAnnounced()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, preedit);
        QFETCH(QString, commit);
        QFETCH(int, replaceFrom);
        QFETCH(int, replaceLength);
        QFETCH(QString, after);
        QFETCH(QList<int>, triple);
        QFETCH(QString, added);

        auto editor = editorWith(QStringLiteral("0123456789abc"));
        editor->setTextCursor(editor->textCursor(anchor, position));
        Mirror mirror(editor.get());
        sendInputMethod(editor.get(), preedit, commit, replaceFrom, replaceLength);
        QCOMPARE(editor->toPlainText(), after);
        if (triple.isEmpty()) {
            QVERIFY(mirror.changes.isEmpty());
            return;
        }
        QCOMPARE(mirror.changes.size(), 1);
        QCOMPARE(mirror.triple(), triple);
        QCOMPARE(mirror.changes.first().addedText, added);
        QCOMPARE(mirror.text, editor->document()->rawPlainText());
    }

    void inputMethod_compositionThenCommit()
    {
        auto editor = editorWith(QStringLiteral("ab"));
        editor->setTextCursor(editor->textCursor(0, 2));
        Mirror mirror(editor.get());
        sendInputMethod(editor.get(), QStringLiteral("n"), QString());
        sendInputMethod(editor.get(), QStringLiteral("ni"), QString());
        // The second event just updates the composition, so the count stays at one.
        QCOMPARE(mirror.changes.size(), 1); // the selection went
        sendInputMethod(editor.get(), QString(), QStringLiteral("你"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("你"));
        QCOMPARE(mirror.changes.size(), 2);
        // The commit finds an empty document, as the selection went when the composition began, so
        // it is a plain insertion of one unit at 0.
        QCOMPARE(mirror.triple(1), (QList<int> {0, 0, 1}));
        QCOMPARE(mirror.text, editor->document()->rawPlainText());
    }

    // A read-only editor refuses an input method's text as it refuses typed keys:
    // no composition is shown and nothing is inserted, the selection included.
    void inputMethod_readOnlyTakesNothing_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("composingBefore"); // began while the editor was editable
        QTest::addColumn<int>("replaceFrom");
        QTest::addColumn<int>("replaceLength");

        QTest::newRow("composed, then committed at the caret") << 2 << 2 << false << 0 << 0;
        QTest::newRow("over a selection") << 1 << 6 << false << 0 << 0;
        QTest::newRow("replacing before the caret") << 4 << 4 << false << -2 << 2;
        QTest::newRow("composition begun while editable") << 2 << 2 << true << 0 << 0;
    }

    void inputMethod_readOnlyTakesNothing()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(bool, composingBefore);
        QFETCH(int, replaceFrom);
        QFETCH(int, replaceLength);

        auto editor = editorWith(QStringLiteral("line one\nline two"));
        sendInputMethod(editor.get(), QString(), QStringLiteral("#")); // modified, one undo step
        QCOMPARE(editor->toPlainText(), QStringLiteral("#line one\nline two"));
        editor->setTextCursor(editor->textCursor(anchor, position));
        // The state to be kept is recorded before any composition starts. The row that composes
        // beforehand has no selection, so its composition does not alter this state.
        const QString before = editor->toPlainText();
        const int undoSteps = editor->document()->availableUndoSteps();
        const bool modified = editor->document()->isModified();
        if (composingBefore)
            sendInputMethod(editor.get(), QStringLiteral("ni"), QString());
        // Looks up the caret's block anew at each call, so it reads the composition text currently
        // shown there.
        const auto preedit = [&] { return editor->textCursor().block().layout()->preeditAreaText(); };
        Mirror mirror(editor.get());
        editor->setReadOnly(true);
        // Turning read-only on must itself drop a composition already under way, before another
        // event arrives.
        QCOMPARE(preedit(), QString());

        sendInputMethod(editor.get(), QStringLiteral("nihao"), QString());
        QCOMPARE(preedit(), QString());
        sendInputMethod(editor.get(), QString(), QStringLiteral("你好"), replaceFrom, replaceLength);
        QCOMPARE(preedit(), QString());
        QCOMPARE(editor->toPlainText(), before);
        QCOMPARE(editor->document()->isModified(), modified);
        QCOMPARE(editor->document()->availableUndoSteps(), undoSteps);
        // Nothing to redo means that the undo count was not kept by undoing one step and adding
        // another.
        QCOMPARE(editor->document()->availableRedoSteps(), 0);
        QVERIFY(mirror.changes.isEmpty());
        // Anchor and caret are both compared, so the selection in "over a selection" must survive
        // with its direction.
        QCOMPARE(editor->textCursor().anchor(), anchor);
        QCOMPARE(editor->textCursor().position(), position);

        // Made editable again, it takes the input method's text as before.
        editor->setReadOnly(false);
        sendInputMethod(editor.get(), QString(), QStringLiteral("你"));
        // The refused commit also began with this character. A count of one shows that it was not
        // held back and inserted later.
        QCOMPARE(editor->toPlainText().count(u'你'), 1);
        QCOMPARE(mirror.changes.size(), 1);
    }
};

// Supplies main() with the application object that widgets and the clipboard need. The moc output
// is included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestScrivaneText)
#include "tst_scrivane_text.moc"
