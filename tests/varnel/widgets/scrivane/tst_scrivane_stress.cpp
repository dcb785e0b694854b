// Seeded runs of the code editor driven as a user drives it: real keys and clicks into
// a shown editor with its default extensions and a Python highlighter bound, pastes
// with CR LF, lone CR, separators and surrogate pairs, replace-all from the find bar,
// folds, undo and redo. After every step the announcements, replayed on a copy, give
// the document's text; an edit whose outcome is plain gives the text a model of it
// predicts; the undo history holds the texts it went through; exactly the blocks
// that folded regions cover are hidden; no character is cut in two. At the end, undo
// goes back to the first text and redo forward to the last. A failure prints the seed
// and every step taken.
#include "scrivanetesting.h"

#include "testlimits.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/scrivane/extensions/findreplacepanel.h"
#include "varnel/widgets/scrivane/extensions/pleatbar.h"
#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QWheelEvent>

#include <optional>

using namespace varnel;

namespace {

using scrivanetesting::foldMismatches;
using scrivanetesting::Shadow;
using scrivanetesting::shownEditor;

// Only line feeds, and one at the very end: the document starts with an empty last block, and this
// string can be compared with rawPlainText() as it stands, which the final undo check does when no
// step has loaded another text.
const QString kStart = QStringLiteral(R"(import os


class Point:
    """A point."""

    def __init__(self, x, y):
        self.x = x
        self.y = y

    def norm(self):
        if self.x > 0:
            return (self.x ** 2 + self.y ** 2) ** 0.5
        else:
            return 0


def main(argv):
    for arg in argv:
        print(f"arg {arg}")
    data = {
        "a": [1, 2, 3],
        "b": None,
    }
    return data
)");

// Pasted whole: Windows line ends and blocks to fold.
const QString kSnippet
    = QStringLiteral("def g(items):\r\n    total = 0\r\n    for item in items:\r\n"
                     "        if item:\r\n            total += item\r\n    return total\r\n");

// Typed one at a time; none of them opens or closes a pair, so each replaces the
// selection or goes in at the caret.
const QStringList kPlainKeys
    = {QStringLiteral("a"), QStringLiteral("x"),         QStringLiteral("1"), QStringLiteral(" "),
       QStringLiteral("="), QStringLiteral(":"),         QStringLiteral("."), QStringLiteral("#"),
       QStringLiteral("é"), QStringLiteral("\U0001F600")};
// Typed too, with the pair rules deciding what they do.
const QStringList kPairKeys = {QStringLiteral("("), QStringLiteral(")"),  QStringLiteral("["),
                               QStringLiteral("]"), QStringLiteral("\""), QStringLiteral("'")};
// Pieces of pasted text.
const QStringList kPieces = {QStringLiteral("ab"),
                             QStringLiteral(" "),
                             QStringLiteral("\t"),
                             QStringLiteral("\r\n"),
                             QStringLiteral("\r"),
                             QStringLiteral("\n"),
                             QStringLiteral("def f():\r\n    pass\r\n"),
                             QStringLiteral("\u00A0"),
                             QStringLiteral("\u2028"),
                             QStringLiteral("\u2029"),
                             QStringLiteral("e\u0301"),
                             QStringLiteral("\U0001F600"),
                             QStringLiteral("\U0001F680x"),
                             QStringLiteral("\"s\""),
                             QStringLiteral("(x)")};
// What replace-all looks for (case-sensitive, literal) and puts in.
const QStringList kPatterns = {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("self"),
                               QStringLiteral("x"), QStringLiteral("\u00A0")};
// An empty replacement deletes the matches. The one with CR LF is stored as a single line feed, so
// its model goes through asStored first. Two spaces put in for one would match the pattern again,
// which shows whether a replacement is searched a second time.
const QStringList kReplacements = {QString(), QStringLiteral("b"), QStringLiteral("\r\n"),
                                   QStringLiteral("\U0001F600"), QStringLiteral("  ")};

// The text Qt stores for inserted text: a block break, read as a line feed, for each
// CR LF, lone CR and paragraph separator.
QString asStored(QString text)
{
    // CR LF has to go first: were lone CRs turned first, each pair would become two line feeds.
    // "a\r\nb\rc" gives "a\nb\nc". A line separator is left alone, since it stays a character
    // within its block.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Makes breaks, separators and no-break spaces readable in the step list and in failure messages.
// It works on its own copy of the text. Its result is for reading, not for comparing: a backslash
// already in the text is not escaped, so "\\n" may stand for either.
QString shown(QString text)
{
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\r"));
    text.replace(QChar::ParagraphSeparator, QStringLiteral("<PS>"));
    text.replace(QChar::LineSeparator, QStringLiteral("<LS>"));
    text.replace(QChar::Nbsp, QStringLiteral("<NBSP>"));
    return text;
}

// Where Delete ends: after the block break, or after the next grapheme.
int nextGraphemeEnd(const QString &text, int position)
{
    // Needs a position before the end of the text; the Delete step checks that before it calls.
    // Deleting at a line's end takes just the break and joins the two lines.
    if (text.at(position) == u'\n')
        return position + 1;
    // Position 0 is handled apart because lastIndexOf counts a start of -1 from the end of the
    // string, and would find the last break instead of none.
    const int blockStart = position == 0 ? 0 : int(text.lastIndexOf(u'\n', position - 1)) + 1;
    int blockEnd = int(text.indexOf(u'\n', position));
    if (blockEnd < 0)
        blockEnd = int(text.size());
    // The finder sees one block, so a cluster never reaches over a line break, and positions are
    // shifted by the block's start. In "x", a line feed, "e", U+0301, "y" with position 2, the
    // block starts at 2, the next boundary in it is 2, and the result is 4: the letter goes
    // together with its accent.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.mid(blockStart, blockEnd - blockStart));
    finder.setPosition(position - blockStart);
    return blockStart + int(finder.toNextBoundary());
}

// The texts the undo history goes through: one per step, the current one marked;
// the texts between the steps of one user action are not known.
struct History
{
    // An entry without a value is a stop of the undo history whose text has not been seen yet; the
    // first undo or redo that lands there fills it in. The last entry is always known, because
    // edited() ends with a known text.
    QList<std::optional<QString>> texts;
    // Index of the current text: 0 means nothing to undo, the last index means nothing to redo.
    int at = 0;

    // Records one user action that added the given number of undo steps, at least 1. With three
    // texts, at 1 and two steps: the third text is dropped, an unknown one and the new text are
    // appended, and at becomes 3, the last index of four.
    void edited(int steps, const QString &text)
    {
        // An edit made after undoing discards what redo could still have reached.
        texts.resize(at + 1);
        for (int i = 1; i < steps; ++i)
            texts.append(std::nullopt);
        texts.append(text);
        at += steps;
    }
};

} // namespace

// Each data row is one run with an editor, history and random generator of its own. The clipboard
// is the application's and outlives a run, but a paste step sets it before it uses it.
class TestScrivaneStress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userRun_data()
    {
        // Names and types have to match the QFETCH lines below, and the streamed values must have
        // exactly the column's type, hence the u after each seed.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        // A few hundred steps each, so that the run stays short under the sanitizers.
        QTest::newRow("seed 1") << 1u << 250;
        QTest::newRow("seed 126") << 126u << 250;
        QTest::newRow("seed 2024") << 2024u << 250;
    }

    // Each turn of the loop draws an operation, notes it in the log, performs it and says what it
    // can about the outcome through expected, undoMove and loaded; the checks after the branches
    // read these three. The bounds of some draws depend on the text and the view, so adding,
    // removing or reordering a draw gives every seed a different run from there on.
    void userRun()
    {
        QFETCH(quint32, seed);
        QFETCH(int, steps);

        auto owner = shownEditor(kStart);
        QScrivane *editor = owner.get();
        QTextDocumentEx *document = editor->document();
        // The editor becomes the highlighter's parent, so both go away together, also when a
        // failed check returns early.
        auto *highlighter = new PythonGlossmark(Q_CODE_LIGHT);
        highlighter->setParent(editor);
        document->setGlossmark(highlighter);
        highlighter->setDocument(document);
        highlighter->rehighlight();
        auto *findBar = editor->extension<FindReplacePanel>();
        QVERIFY(findBar);

        // Has to exist before the first step, since the copy can only follow the edits announced
        // to it from here on.
        Shadow shadow(document);
        // The text that undoing everything must give back. It changes when a step loads a new
        // text, because the steps before that can no longer be undone.
        QString first = kStart;
        History history {{kStart}, 0};
        int undoSteps = 0;
        // Counts the undo steps an action adds, which may be more than one. An edit that changed
        // the text but merged into the step before it would count none, and the check after the
        // step fails on that.
        connect(document, &QTextDocument::undoCommandAdded, this, [&undoSteps] { ++undoSteps; });
        QClipboard *clipboard = QApplication::clipboard();
        QRandomGenerator random(seed);
        const auto pick
            = [&random](const QStringList &list) { return list.at(random.bounded(int(list.size()))); };
        // Each entry is added before its action or its check is done, so the log of a failure
        // includes the step that failed.
        QStringList done;
        // Folds are updated as the highlighter finds them once it is done.
        const auto settle = [highlighter] {
            return testlimits::runUntil([highlighter] { return !highlighter->isRunning(); });
        };
        // Prints the whole log and returns the message for QFAIL. The step it names is the number
        // of log entries, counted from 1, while each entry starts with an index from 0: "step 5"
        // is the entry that starts with "4:".
        const auto report = [&](const QString &problem) {
            qWarning().noquote() << "seed" << seed << "steps:\n" + done.join(u'\n');
            return problem + QStringLiteral(" (seed %1, step %2)").arg(seed).arg(done.size());
        };

        for (int step = 0; step < steps; ++step) {
            // A block break is one character here, so an index into this string is also a cursor
            // position in the document. The models below depend on that.
            const QString before = document->rawPlainText();
            // The base class is named to get the current cursor; the editor's own textCursor, used
            // further down, makes a cursor from the positions it is given.
            const QTextCursor caret = editor->QPlainTextEdit::textCursor();
            const int start = caret.selectionStart();
            const int end = caret.selectionEnd();
            const QString where
                = QStringLiteral("%1: [%2,%3] ").arg(step).arg(caret.anchor()).arg(caret.position());
            // The text the step must leave, where that is plain; none for the others.
            std::optional<QString> expected;
            // The model of an edit: the text before the step with from to to exchanged, where from
            // must not exceed to. "abc" with 1, 2 and "XY" gives "aXYc"; equal ends make it an
            // insertion.
            const auto replaced = [&](int from, int to, const QString &text) {
                return before.left(from) + text + before.mid(to);
            };
            // -1 for an undo, 1 for a redo, 0 for everything else. It decides whether the step
            // moves within the history or adds to it.
            int undoMove = 0;
            // Reset for every step, so that only commands added by this step are counted.
            undoSteps = 0;
            bool loaded = false;

            // The thresholds below are weights out of 112: plain typing has 22, about one step in
            // five, and the last branch has the 4 values from 108 on. A new operation needs its
            // own range, and the bound has to grow with it.
            const int op = random.bounded(112);
            if (op < 22) {
                const QString key = pick(kPlainKeys);
                done << where + QStringLiteral("type %1").arg(key);
                // Qt's codes for Latin-1 letters are those of the capitals, so "a" is sent as
                // Key_A. The emoji takes two code units and has no key code; the editor gets it
                // through the event's text.
                QTest::sendKeyEvent(QTest::Click, editor,
                                    key.size() == 1 ? Qt::Key(key.at(0).toUpper().unicode())
                                                    : Qt::Key_unknown,
                                    key, Qt::NoModifier);
                expected = replaced(start, end, key);
            } else if (op < 27) {
                // No text is predicted here, nor for Return, Tab, Ctrl+/ and Backspace without a
                // selection. These steps rest on the general checks after the branches:
                // announcements, whole characters, undo history and folds.
                const QString key = pick(kPairKeys);
                done << where + QStringLiteral("type %1").arg(key);
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key(key.at(0).unicode()), key, Qt::NoModifier);
            } else if (op < 31) {
                const bool shift = random.bounded(3) == 0;
                done << where + (shift ? QStringLiteral("Shift+Return") : QStringLiteral("Return"));
                QTest::keyClick(editor, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
            } else if (op < 37) {
                done << where + QStringLiteral("Backspace");
                QTest::keyClick(editor, Qt::Key_Backspace);
                if (start != end)
                    expected = replaced(start, end, QString());
            } else if (op < 42) {
                done << where + QStringLiteral("Delete");
                QTest::keyClick(editor, Qt::Key_Delete);
                // Three cases: a selection is removed, a bare caret takes the next grapheme or
                // break, and at the end of the text nothing may change.
                if (start != end)
                    expected = replaced(start, end, QString());
                else if (start < before.size())
                    expected = replaced(start, nextGraphemeEnd(before, start), QString());
                else
                    expected = before;
            } else if (op < 45) {
                const bool back = random.bounded(2);
                done << where + (back ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"));
                // Qt reports Shift+Tab as Key_Backtab with Shift held, so that is what is sent.
                if (back)
                    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
                else
                    QTest::keyClick(editor, Qt::Key_Tab);
            } else if (op < 55) {
                static const Qt::Key keys[]
                    = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home};
                const Qt::Key key = keys[random.bounded(5)];
                Qt::KeyboardModifiers modifiers;
                if (random.bounded(3) == 0)
                    modifiers |= Qt::ShiftModifier;
                // Control is never combined with Home, and for Home no number is drawn for it
                // either.
                if (key != Qt::Key_Home && random.bounded(4) == 0)
                    modifiers |= Qt::ControlModifier;
                done << where + QKeySequence(QKeyCombination(modifiers, key)).toString();
                QTest::keyClick(editor, key, modifiers);
                expected = before;
            } else if (op < 58) {
                const QRect area = editor->viewport()->rect();
                const QPoint at(random.bounded(area.width()), random.bounded(area.height()));
                const bool shift = random.bounded(3) == 0;
                done << where
                        + QStringLiteral("%1click at %2,%3")
                              .arg(shift ? "Shift+" : "")
                              .arg(at.x())
                              .arg(at.y());
                // Sent to the viewport, the widget of a scroll area that receives the mouse
                // events, and the one the point was measured in.
                QTest::mouseClick(editor->viewport(), Qt::LeftButton,
                                  shift ? Qt::ShiftModifier : Qt::NoModifier, at);
                expected = before;
            } else if (op < 63) {
                // Moves a position that falls inside a surrogate pair to the front of it, since an
                // edit from there would cut the character. In "a" followed by an emoji, 2 becomes
                // 1, while 0, 1 and 3 stay. The end of the text is allowed, but has no character
                // to look at.
                const auto place = [&before](int p) {
                    return p > 0 && p < before.size() && before.at(p).isLowSurrogate() ? p - 1 : p;
                };
                const int anchor = place(random.bounded(int(before.size()) + 1));
                // One time in three a bare caret, otherwise up to 40 characters to either side;
                // the upper bound 41 is exclusive. An anchor at 10 and a draw of -40 give -30,
                // clamped to 0. The position may lie before the anchor, so backward selections
                // occur too.
                const int position = random.bounded(3) == 0
                    ? anchor
                    : place(std::clamp(anchor + random.bounded(-40, 41), 0, int(before.size())));
                done << where + QStringLiteral("select %1 to %2").arg(anchor).arg(position);
                editor->setTextCursor(editor->textCursor(anchor, position));
                expected = before;
            } else if (op < 64) {
                done << where + QStringLiteral("Ctrl+A");
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                expected = before;
            } else if (op < 70) {
                QString clip;
                // A short text gets code to fold again now and then.
                if (before.size() < 600 && random.bounded(3) == 0)
                    clip = kSnippet;
                // None to four pieces; the clip may stay empty, and the model then only takes out
                // the selection. Pieces can combine, as "\r" followed by "\n" becomes a CR LF, so
                // asStored is applied to the finished clip and not to each piece.
                for (int n = random.bounded(5); n > 0; --n)
                    clip += pick(kPieces);
                done << where + QStringLiteral("paste \"%1\"").arg(shown(clip));
                clipboard->setText(clip);
                QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
                expected = replaced(start, end, asStored(clip));
            } else if (op < 73) {
                done << where + QStringLiteral("Ctrl+X");
                QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
                // With a selection these are its ends. Otherwise, in "ab", "cd", "ef" on three
                // lines with the caret at 4, from becomes 3 and to becomes 6: "cd" goes with its
                // break. On the last line to is the end of the text, and the break before the line
                // stays.
                int from = start;
                int to = end;
                if (from == to) {
                    // The caret's whole line, with its line break where it has one.
                    from = start == 0 ? 0 : int(before.lastIndexOf(u'\n', start - 1)) + 1;
                    to = int(before.indexOf(u'\n', start));
                    to = to < 0 ? int(before.size()) : to + 1;
                }
                expected = replaced(from, to, QString());
                // The clipboard must hold exactly what left the text, including the break of a
                // whole line. On an empty last line that is an empty string.
                if (clipboard->text() != before.mid(from, to - from))
                    QFAIL(qPrintable(report(
                        QStringLiteral("cut put \"%1\" on the clipboard").arg(shown(clipboard->text())))));
            } else if (op < 75) {
                done << where + QStringLiteral("Ctrl+/");
                QTest::keyClick(editor, Qt::Key_Slash, Qt::ControlModifier);
            } else if (op < 82) {
                done << where + QStringLiteral("Ctrl+Z");
                QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
                // No text is predicted here; the history check below compares the result with the
                // text recorded for that stop.
                undoMove = -1;
            } else if (op < 86) {
                done << where + QStringLiteral("Ctrl+Shift+Z");
                QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                undoMove = 1;
            } else if (op < 91) {
                // Folds as the highlighter finds them, then a fold key or a click on the
                // fold margin.
                if (!settle())
                    QFAIL(qPrintable(report(QStringLiteral("the highlighter does not settle"))));
                highlighter->updateFoldRegions();
                QList<QVisibleBlock> starts;
                for (const QVisibleBlock &line : editor->visibleBlocks()) {
                    // Only lines that lie wholly above the viewport's lower edge, so that a click
                    // on the margin can hit them.
                    if (document->foldRegionAt(line.block) && line.bottom <= editor->viewport()->height())
                        starts << line;
                }
                // The number encodes the action: below 4, even is minus and odd is equals, and 2
                // and 3 add Shift. So 3 is "Ctrl+Shift+=". The names have to stay in this order
                // for the log to be true.
                const int how = random.bounded(5);
                static const char *const names[]
                    = {"Ctrl+-", "Ctrl+=", "Ctrl+Shift+-", "Ctrl+Shift+=", "click"};
                // Without a fold in view this is a line with an invalid block, logged as -1. The
                // keys are then sent all the same, with the caret where it was; the click is left
                // out.
                const QVisibleBlock line
                    = starts.isEmpty() ? QVisibleBlock() : starts.at(random.bounded(int(starts.size())));
                done << where
                        + QStringLiteral("fold regions updated, %1 on block %2")
                              .arg(names[how])
                              .arg(line.block.isValid() ? line.block.blockNumber() : -1);
                // The two keys without Shift are tried with the caret on the chosen line, which is
                // moved there first.
                if (how < 2 && line.block.isValid())
                    editor->setTextCursor(editor->textCursor(line.block.position()));
                if (how < 4) {
                    QTest::keyClick(editor, how % 2 ? Qt::Key_Equal : Qt::Key_Minus,
                                    how < 2 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
                } else if (line.block.isValid()) {
                    auto *margin = editor->extension<Pleatbar>();
                    // The margin takes the press; its release goes on to the editor.
                    const QPoint at(margin->width() / 2, int((line.top + line.bottom) / 2));
                    QTest::mousePress(margin, Qt::LeftButton, Qt::NoModifier, at);
                    QMouseEvent release(QEvent::MouseButtonRelease, at, margin->mapToGlobal(at),
                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(margin, &release);
                }
                // Folding hides blocks but must leave the text alone; whether the right blocks are
                // hidden is checked at the end of the step.
                expected = before;
            } else if (op < 94) {
                const QString pattern = pick(kPatterns);
                const QString replacement = pick(kReplacements);
                done << where
                        + QStringLiteral("find bar: replace all \"%1\" by \"%2\"")
                              .arg(shown(pattern), shown(replacement));
                QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
                // The same bar serves the whole run and keeps the options of earlier steps, so
                // each one the model relies on is set again before the search.
                findBar->setMatchCase(true);
                findBar->setMatchWords(false);
                findBar->setRegex(false);
                findBar->setSearchText(pattern);
                findBar->setReplaceText(replacement);
                findBar->_replaceAllButton->click();
                QTest::keyClick(findBar->_searchEdit, Qt::Key_Escape);
                // QString::replace is case-sensitive, goes from left to right and does not look
                // again at what it has put in, which is what the bar is held to: "a b" with two
                // spaces for one gives "a  b". It changes its string in place, hence the copy.
                expected = QString(before).replace(pattern, asStored(replacement));
            } else if (op < 96) {
                // The bar's count agrees with what its steps select.
                const QString pattern = pick(kPatterns);
                const bool matchCase = random.bounded(2);
                done << where
                        + QStringLiteral("find bar: find \"%1\"%2 and the next")
                              .arg(shown(pattern), matchCase ? QStringLiteral(", match case") : QString());
                QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
                findBar->setRegex(false);
                findBar->setMatchWords(false);
                findBar->setMatchCase(matchCase);
                findBar->setSearchText(pattern);
                QTest::keyClick(findBar->_searchEdit, Qt::Key_Return);
                const QList<QPenpoint> all
                    = editor->findOccurrences(pattern, QTextCursor(), QTextCursor(), matchCase);
                const QTextCursor selected = editor->QPlainTextEdit::textCursor();
                // Place of the selected match, counted from 1: with the third of seven selected
                // the bar must say "3 of 7". If the selection is none of the matches, the rank
                // comes out one above their number, and a sensible status does not agree with it.
                // Anchor and position both have to match, so direction counts.
                const qsizetype rank = std::find_if(all.begin(), all.end(),
                                                    [&selected](const QPenpoint &match) {
                                                        return match.anchor() == selected.anchor()
                                                            && match.position() == selected.position();
                                                    })
                    - all.begin() + 1;
                const QString status = all.isEmpty() ? QStringLiteral("No results")
                                                     : QStringLiteral("%1 of %2").arg(rank).arg(all.size());
                if (findBar->statusText() != status)
                    QFAIL(qPrintable(report(QStringLiteral("the find bar says \"%1\", not \"%2\"")
                                                .arg(findBar->statusText(), status))));
                QTest::keyClick(findBar->_searchEdit, Qt::Key_Escape);
                expected = before;
            } else if (op < 98) {
                done << where + QStringLiteral("events");
                // Lets work that earlier steps left queued run between two steps; none of it may
                // change the text.
                QCoreApplication::processEvents();
                expected = before;
            } else if (op < 101) {
                const QString commit = pick(kPieces);
                done << where + QStringLiteral("input method commits \"%1\"").arg(shown(commit));
                // The event has no preedit text, just the commit, which replaces the selection as
                // a paste does.
                QInputMethodEvent event(QString(), {});
                event.setCommitString(commit);
                QCoreApplication::sendEvent(editor, &event);
                expected = replaced(start, end, asStored(commit));
            } else if (op < 103) {
                // One notch up or two notches down, as a notch is 120 in Qt's units.
                const int delta = random.bounded(2) ? 120 : -240;
                done << where + QStringLiteral("wheel %1").arg(delta);
                const QPointF at(20, 20);
                QWheelEvent wheel(at, editor->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(editor->viewport(), &wheel);
                expected = before;
            } else if (op < 104) {
                // 200 to 699 wide and 80 to 479 high. Later clicks and the choice of folds in view
                // work with the new size.
                const QSize size(200 + random.bounded(500), 80 + random.bounded(400));
                done << where + QStringLiteral("resize to %1x%2").arg(size.width()).arg(size.height());
                editor->resize(size);
                expected = before;
            } else if (op < 105) {
                // The host loads a text: the history starts again from it.
                QString text = kSnippet;
                for (int n = random.bounded(8); n > 0; --n)
                    text += pick(kPieces);
                done << where + QStringLiteral("host loads \"%1\"").arg(shown(text));
                editor->setPlainText(text);
                expected = asStored(text);
                // The model restarts along with the document: one known text at index 0. The
                // loaded flag then keeps this step out of the undo bookkeeping below, which would
                // otherwise take the changed text for an edit.
                history = History {{*expected}, 0};
                first = *expected;
                loaded = true;
            } else if (op < 108) {
                // Regular expressions, some across lines: the announcements tell.
                static const QStringList patterns
                    = {QStringLiteral("(\\w+) = "), QStringLiteral("\\s+$"), QStringLiteral(":\\n(\\s*)"),
                       QStringLiteral("^"), QStringLiteral("x*")};
                static const QStringList replacements
                    = {QStringLiteral("\\1 := "), QString(), QStringLiteral(":\r\n\\1"), QStringLiteral("# "),
                       QStringLiteral("\U0001F600")};
                // One index serves both lists, so they must keep the same length and order. No
                // text is predicted for these replacements.
                const int which = random.bounded(int(patterns.size()));
                done << where
                        + QStringLiteral("find bar: replace all /%1/ by \"%2\"")
                              .arg(shown(patterns.at(which)), shown(replacements.at(which)));
                QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
                findBar->setRegex(true);
                findBar->setSearchText(patterns.at(which));
                findBar->setReplaceText(replacements.at(which));
                findBar->_replaceAllButton->click();
                // The last operation opens the bar without setting its options, so regular
                // expressions must not stay switched on after this step.
                findBar->setRegex(false);
                QTest::keyClick(findBar->_searchEdit, Qt::Key_Escape);
            } else {
                // Typing with the find bar open goes to the text all the same.
                const QString key = pick(kPlainKeys);
                done << where + QStringLiteral("with the find bar open, type %1").arg(key);
                QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
                // Opening the bar selects the next match of the selected text, which the
                // key replaces.
                const QTextCursor now = editor->QPlainTextEdit::textCursor();
                // Uses the selection as it is after the bar has opened; start and end were read
                // before that and may no longer hold.
                expected = replaced(now.selectionStart(), now.selectionEnd(), key);
                editor->setFocus();
                // The bar is not closed here, so the steps that follow run with it open until one
                // of them sends it Escape.
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, key, Qt::NoModifier);
            }

            const QString after = document->rawPlainText();
            // Checked ahead of the model, so an edit announced wrongly is reported as that even if
            // the text is wrong too.
            if (!shadow.inStep())
                QFAIL(
                    qPrintable(report(QStringLiteral("the announcements went astray: ") + shadow.report())));
            for (qsizetype i = 0; i < after.size(); ++i) {
                // A high surrogate needs a low one right after it, and a low one needs a high one
                // right before it; other characters pass. An emoji that lost its second half fails
                // at the index of the first.
                const bool whole = after.at(i).isHighSurrogate()
                    ? i + 1 < after.size() && after.at(i + 1).isLowSurrogate()
                    : !after.at(i).isLowSurrogate() || (i > 0 && after.at(i - 1).isHighSurrogate());
                if (!whole)
                    QFAIL(qPrintable(report(QStringLiteral("a character was cut in two at %1").arg(i))));
            }
            if (expected && after != *expected)
                QFAIL(qPrintable(report(
                    QStringLiteral("the text is \"%1\", not \"%2\"").arg(shown(after), shown(*expected)))));
            if (loaded) {
                if (document->isUndoAvailable())
                    QFAIL(qPrintable(report(QStringLiteral("loading a text left an undo step"))));
            } else if (undoMove) {
                if (undoSteps != 0)
                    QFAIL(qPrintable(report(QStringLiteral("undo or redo added to the history"))));
                const int at = history.at + undoMove;
                // Outside the range there was nothing to undo or redo, and the key must leave the
                // text as it was. Inside it, the model moves one stop.
                if (at >= 0 && at < history.texts.size()) {
                    history.at = at;
                    if (history.texts.at(at) && *history.texts.at(at) != after)
                        QFAIL(qPrintable(report(QStringLiteral("undo or redo gave \"%1\", not \"%2\"")
                                                    .arg(shown(after), shown(*history.texts.at(at))))));
                    // Fills in a stop that was unknown until now, so a later undo or redo to the
                    // same place is compared with this text.
                    history.texts[at] = after;
                } else if (after != before) {
                    QFAIL(qPrintable(
                        report(QStringLiteral("undo or redo with nothing to do changed the text"))));
                }
            } else if (undoSteps > 0) {
                // A step may add to the history without changing the text; it is recorded too, or
                // the index would fall behind the document.
                history.edited(undoSteps, after);
            } else if (after != before) {
                QFAIL(qPrintable(report(QStringLiteral("an edit that undo cannot take back"))));
            }
            // With three texts and the index at 1, both undo and redo must be available; at 0 only
            // redo, at 2 only undo. This also catches a count of steps that went wrong without
            // showing in the text.
            if (document->isUndoAvailable() != (history.at > 0)
                || document->isRedoAvailable() != (history.at + 1 < history.texts.size()))
                QFAIL(qPrintable(report(QStringLiteral("the undo history is not the one the steps made"))));
            if (const QList<int> wrong = foldMismatches(document); !wrong.isEmpty())
                QFAIL(qPrintable(report(QStringLiteral("blocks %1 hidden or shown against their folds")
                                            .arg(QString::number(wrong.first())))));
        }

        // All the way back, and forward again.
        done << QStringLiteral("undo to the start, redo to the end");
        // One key press per stop, from wherever the run ended; exactly this many must reach the
        // first text and leave nothing to undo.
        for (int i = history.at; i > 0; --i)
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        if (document->rawPlainText() != first || document->isUndoAvailable())
            QFAIL(qPrintable(report(
                QStringLiteral("undo back to the start gave \"%1\"").arg(shown(document->rawPlainText())))));
        // Starts from index 0 and goes through the whole list, including stops the run had undone
        // and not redone. That is why it ends at the last text recorded and not always at the text
        // after the last step.
        for (qsizetype i = history.texts.size() - 1; i > 0; --i)
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        if (document->rawPlainText() != history.texts.last() || document->isRedoAvailable())
            QFAIL(qPrintable(
                report(QStringLiteral("redo to the end gave \"%1\"").arg(shown(document->rawPlainText())))));
        if (!shadow.inStep())
            QFAIL(qPrintable(report(QStringLiteral("the announcements went astray: ") + shadow.report())));
        // Undo and redo across many stops can bring back or remove folded lines, so hidden blocks
        // are compared with the folds once more.
        if (!foldMismatches(document).isEmpty())
            QFAIL(qPrintable(
                report(QStringLiteral("undo and redo left blocks hidden or shown against their folds"))));
        // The highlighter's slices run to their end over the final text.
        QTRY_VERIFY_WITH_TIMEOUT(!highlighter->isRunning(), testlimits::waitMs);
    }
};

// Supplies main() with the QApplication that the widgets and the clipboard need.
QTEST_MAIN(TestScrivaneStress)
#include "tst_scrivane_stress.moc"
