/*
 * Builds a diff viewer over a base and a target text, acts on it, then checks where carets, texts
 * and scroll bars end up. The actions are stepping from one difference to the next, copying one
 * from the base into the target, and scrolling one side. Every test makes its own viewer through
 * shownViewer, so nothing carries over from row to row. Where a test has a partner ending in
 * _data, Qt Test runs that first and then runs the test once per row, and QFETCH reads the columns
 * by name. Carets are placed first, because the viewer's answer depends on where they stand.
 */
#include "varnel/widgets/pariscope/pariscope.h"

#include "pariscopetesting.h"
#include "testlimits.h"
#include "varnel/gui/action.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace varnel;
using namespace pariscopetesting;

namespace {

// Puts the caret on the first character of a line, counted from 0. A number past the end gives an
// invalid block whose position is 0, so the caret would land at the top without any error.
void putCaret(QScrivane *editor, int blockNumber)
{
    QPenpoint cursor = editor->textCursor();
    cursor.setPosition(editor->document()->findBlockByNumber(blockNumber).position());
    editor->setTextCursor(cursor);
}

int caretBlock(const QScrivane *editor)
{
    return editor->textCursor().blockNumber();
}

// The line halfway down the visible ones, whatever the font or window height. With an even count
// it takes the lower of the two middle lines: ten visible lines give index 5. At least one line
// must be visible, since at() does not accept an index into an empty list.
int middleBlock(const QScrivane *editor)
{
    const QList<QVisibleBlock> blocks = editor->visibleBlocks();
    return blocks.at(blocks.size() / 2).block.blockNumber();
}

} // namespace

class TestPariscopeNavigate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigate_data()
    {
        QTest::addColumn<QList<int>>("changes");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("expected");

        const QList<int> three {5, 12, 13, 20}; // bulks at 5, 12-13 and 20
        QTest::newRow("above the first, forward") << three << 0 << true << 5;
        QTest::newRow("above the first, backward wraps") << three << 0 << false << 20;
        QTest::newRow("on the first, forward") << three << 5 << true << 12;
        QTest::newRow("on the first, backward wraps") << three << 5 << false << 20;
        QTest::newRow("on a middle one, forward") << three << 12 << true << 20;
        QTest::newRow("on a middle one, backward") << three << 12 << false << 5;
        // Backward from inside a difference goes to that difference's own first line, 13 to 12,
        // and not to the one before at 5. Forward from the same place leaves it for 20.
        QTest::newRow("inside one below its first line, backward") << three << 13 << false << 12;
        QTest::newRow("inside one below its first line, forward") << three << 13 << true << 20;
        QTest::newRow("on the last, forward wraps") << three << 20 << true << 5;
        QTest::newRow("below the last, backward") << three << 25 << false << 20;
        QTest::newRow("one bulk, forward") << QList<int> {9} << 9 << true << 9;
        QTest::newRow("one bulk, backward") << QList<int> {9} << 9 << false << 9;
    }

    void navigate()
    {
        QFETCH(QList<int>, changes);
        QFETCH(int, caret);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        const auto viewer = shownViewer(numbered(30).join(u'\n'), changedAt(30, changes));
        // QVERIFY returns from the test when it fails, so a null viewer is not dereferenced below.
        QVERIFY(viewer);
        putCaret(viewer->_targetScrivane, caret);
        putCaret(viewer->_baseScrivane, 29); // no two blocks start on one target line here
        viewer->navigateDiff(forward);
        QCOMPARE(caretBlock(viewer->_targetScrivane), expected);
        QCOMPARE(caretBlock(viewer->_baseScrivane), expected); // same rows on both sides here
        QVERIFY(viewer->_targetScrivane->textCursor().atBlockStart());
    }

    // A deletion that leaves no target line and the block after it start on the same
    // target line: Next from the top visits every block once, in order, then wraps;
    // Previous the same backwards. Where the carets were put by hand, the base caret
    // tells which of the two they stand on.
    void navigate_blocksOnOneTargetLine_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        QTest::newRow("only those two") << "alpha\nbeta\ngamma gamma gamma delta\nend\n"
                                        << "alpha\ngamma gamma gamma DELTA\nend\n";
        QTest::newRow("among others")
            << "alpha\nbravo\ncharlie\ndelta\necho echo echo foxtrot\ngolf\nhotel\nindia\n"
            << "alpha\nBRAVO\ncharlie\necho echo echo FOXTROT\ngolf\nhotel\nINDIA\n";
    }

    void navigate_blocksOnOneTargetLine()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        const auto viewer = shownViewer(base, target);
        QVERIFY(viewer);
        const QList<QDiffBulk> &blocks = viewer->comparison();
        const qsizetype count = blocks.size();
        qsizetype deletion = -1;
        // Stops one short of the end because each step looks at the following block too. The
        // signed index makes this hold for an empty list as well.
        for (qsizetype i = 0; i + 1 < count; ++i) {
            const QDiffBulk &bulk = blocks.at(i);
            // An empty target range is stored with its end one below its start, so end < start is
            // the test for a deletion that leaves no target line.
            if (bulk.type == QDiffType::Deletion && bulk.targetEndBlockNumber < bulk.targetStartBlockNumber
                && blocks.at(i + 1).targetStartBlockNumber == bulk.targetStartBlockNumber)
                deletion = i;
        }
        QVERIFY2(deletion >= 0, "the texts give no deletion followed by a block on its target line");
        QVERIFY(blocks.first().targetStartBlockNumber > 0);
        // The block whose first lines both carets stand on.
        const auto reached = [&] {
            // Both sides have to match, since the target line alone fits the deletion and the
            // block after it equally. The result is -1 when the carets stand on no common block,
            // and that fails the comparisons below.
            for (qsizetype i = 0; i < count; ++i) {
                if (blocks.at(i).baseStartBlockNumber == caretBlock(viewer->_baseScrivane)
                    && blocks.at(i).targetStartBlockNumber == caretBlock(viewer->_targetScrivane))
                    return i;
            }
            return qsizetype(-1);
        };

        for (const bool forward : {true, false}) {
            // Both carets go back to the top for each direction, so the backward walk does not
            // depend on where the forward one ended.
            putCaret(viewer->_targetScrivane, 0);
            putCaret(viewer->_baseScrivane, 0);
            QList<qsizetype> visited;
            QList<qsizetype> expected;
            // One step more than there are blocks, to see the wrap. With three blocks, forward
            // expects 0, 1, 2, 0. Backward expects 2, 1, 0, 2, as the first Previous from the top
            // already wraps to the last block.
            for (qsizetype i = 0; i <= count; ++i) {
                viewer->navigateDiff(forward);
                visited << reached();
                expected << (forward ? i % count : count - 1 - i % count);
            }
            QCOMPARE(visited, expected);
        }

        // By hand on the deletion's target line: on the deletion's base lines, or on
        // the next block's.
        const QDiffBulk &shared = blocks.at(deletion);
        const QDiffBulk &next = blocks.at(deletion + 1);
        for (const bool onDeletion : {true, false}) {
            for (const bool forward : {true, false}) {
                // The target caret is on the same line in all four combinations, so only the base
                // caret can change the outcome.
                putCaret(viewer->_targetScrivane, shared.targetStartBlockNumber);
                putCaret(viewer->_baseScrivane,
                         onDeletion ? shared.baseEndBlockNumber : next.baseStartBlockNumber);
                viewer->navigateDiff(forward);
                const qsizetype on = onDeletion ? deletion : deletion + 1;
                // Adding count before the remainder keeps the index from going negative: backward
                // from block 0 of 2 gives (0 + 1) % 2 = 1, where (0 - 1) % 2 would be -1 in C++.
                QCOMPARE(reached(), forward ? (on + 1) % count : (on + count - 1) % count);
            }
        }
    }

    void navigate_emptyComparisonChangesNothing()
    {
        const auto viewer = shownViewer(numbered(30).join(u'\n'), numbered(30).join(u'\n'));
        QVERIFY(viewer);
        // The carets stand on different lines, so moving one side to the other's line would show
        // as well.
        putCaret(viewer->_targetScrivane, 7);
        putCaret(viewer->_baseScrivane, 3);
        viewer->_targetScrivane->verticalScrollBar()->setValue(4);
        // Read after the target is scrolled, because synchronised scrolling may have moved the
        // base already. Only movement caused by the two navigateDiff calls should count.
        const int scroll = viewer->_baseScrivane->verticalScrollBar()->value();
        viewer->navigateDiff(true);
        viewer->navigateDiff(false);
        QCOMPARE(caretBlock(viewer->_targetScrivane), 7);
        QCOMPARE(caretBlock(viewer->_baseScrivane), 3);
        QCOMPARE(viewer->_baseScrivane->verticalScrollBar()->value(), scroll);
    }

    void gotoDiff_skipsAnEditorWithoutTheLine()
    {
        const auto viewer = shownViewer(numbered(10).join(u'\n'), numbered(60).join(u'\n'));
        QVERIFY(viewer);
        putCaret(viewer->_baseScrivane, 2);
        QDiffBulk bulk;
        bulk.baseStartBlockNumber = 40;
        bulk.baseEndBlockNumber = 40;
        bulk.targetStartBlockNumber = 45;
        bulk.targetEndBlockNumber = 45;
        viewer->gotoDiff(bulk);
        QCOMPARE(caretBlock(viewer->_baseScrivane), 2);
        QCOMPARE(caretBlock(viewer->_targetScrivane), 45);
        QVERIFY(viewer->_targetScrivane->isCursorInVisibleArea(viewer->_targetScrivane->textCursor()));
    }

    // The target equals the base there, in one undo step; empty ranges insert or
    // delete.
    void patch_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("diffs");
        QTest::newRow("modification") << "a\nbase line\nc"
                                      << "a\ntarget line\nc" << 1;
        // foo to fox and baz to bay are two separate differences inside one bulk. This row shows
        // that several replacements still make a single undo step.
        QTest::newRow("two differences on a line") << "a\nfoo bar baz\nc"
                                                   << "a\nfox bar bay\nc" << 2;
        // The base range is empty here, so copying it over removes the two new lines. In the next
        // row the target range is empty and the two old lines are inserted.
        QTest::newRow("added lines, deleted by the patch") << "a\nc"
                                                           << "a\nnew 1\nnew 2\nc" << 1;
        QTest::newRow("deleted lines, inserted by the patch") << "a\nold 1\nold 2\nc"
                                                              << "a\nc" << 1;
    }

    void patch()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(int, diffs);
        const auto viewer = shownViewer(base, target);
        QVERIFY(viewer);
        QCOMPARE(viewer->comparison().size(), 1);
        // Taken as a copy, since the comparison it comes from is replaced once the patched text
        // has been compared again.
        const QDiffBulk bulk = viewer->comparison().first();
        QCOMPARE(bulk.diffs.size(), diffs);
        putCaret(viewer->_targetScrivane, 0);
        QVERIFY(viewer->patch(bulk));
        QCOMPARE(viewer->toTargetPlainText(), base);
        QCOMPARE(viewer->toBasePlainText(), base);
        QCOMPARE(caretBlock(viewer->_targetScrivane), 0); // the caret stays
        // The patch changes the text at once but leaves the new comparison to the timer. The next
        // check therefore runs the event loop until the comparison is empty or the time limit
        // passes.
        QVERIFY(viewer->_throttleTimer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(viewer->comparison().isEmpty(), testlimits::waitMs);

        // One undo has to bring back the whole target text, and nothing may be left to undo after
        // it. Together these show that the patch was exactly one step.
        viewer->_targetScrivane->undo();
        QCOMPARE(viewer->toTargetPlainText(), target);
        QVERIFY(!viewer->targetDocument()->isUndoAvailable());
    }

    // A bulk that no longer describes the texts changes nothing.
    void patch_staleBulk_data()
    {
        // The word in this column selects a branch in the test, and "base" is the one handled by
        // the final else.
        QTest::addColumn<QString>("how");
        QTest::newRow("typing inside it") << "inside";
        QTest::newRow("typing right after it") << "after";
        QTest::newRow("an older comparison") << "older";
        QTest::newRow("the document replaced") << "document";
        QTest::newRow("its base text replaced") << "base";
    }

    void patch_staleBulk()
    {
        QFETCH(QString, how);
        const auto viewer = shownViewer(changedAt(10, {}), changedAt(10, {5}));
        QVERIFY(viewer);
        // Copied before the texts change, so it keeps describing the state it was computed from.
        const QDiffBulk bulk = viewer->comparison().first();
        QScrivane *target = viewer->_targetScrivane;
        QTextDocumentEx replacement;
        // The Right key moves past the first character, so the X lands within the changed line and
        // not at its edge.
        if (how == "inside") {
            putCaret(target, 5);
            QTest::keyClick(target, Qt::Key_Right);
            QTest::keyClick(target, Qt::Key_X);
        } else if (how == "after") {
            // The X goes directly after the bulk's last character. That lengthens the same line,
            // so the bulk no longer covers it even though its own characters are untouched.
            putCaret(target, 5);
            QTest::keyClick(target, Qt::Key_End);
            QTest::keyClick(target, Qt::Key_X);
        } else if (how == "older") {
            putCaret(target, 5);
            QTest::keyClick(target, Qt::Key_End);
            QTest::keyClick(target, Qt::Key_Y);
            // Comparing again at once replaces the list, so the copied bulk belongs to an earlier
            // result. The check after it confirms that the new list does not hold it.
            viewer->refresh();
            QVERIFY(!viewer->comparison().contains(bulk));
        } else if (how == "document") {
            // Qt shows another document without a text change: the comparison stays.
            replacement.setPlainText(changedAt(10, {1, 2}));
            viewer->setTargetDocument(&replacement);
            QVERIFY(viewer->comparison().contains(bulk));
        } else {
            QStringList base = numbered(10);
            base[5] = QStringLiteral("line six");
            viewer->setBasePlainText(base.join(u'\n'));
        }
        // Taken after the branch has made its change, so the comparison below isolates what patch
        // does.
        const QString before = viewer->toTargetPlainText();
        QVERIFY(!viewer->patch(bulk));
        QCOMPARE(viewer->toTargetPlainText(), before);
        // Locals are destroyed in reverse order, so replacement goes before the viewer. Giving the
        // viewer another document, with the target editor as parent, keeps it from still showing
        // one that is gone.
        viewer->setTargetDocument(new QTextDocumentEx(target));
    }

    // The host patches a block as it reads it from comparison(): one that a newer
    // comparison is on its way to replace, after edits that did not touch the block,
    // or one it replaces itself from the patch's own announcement. The block is
    // copied to where its text stands now.
    void patch_blockFromTheComparison_data()
    {
        // typedOn is the line that receives an x before the patch, or -1 for no typing.
        // blocksAfter counts the differences left once the comparison has caught up.
        QTest::addColumn<int>("typedOn");
        QTest::addColumn<bool>("refreshOnEdit");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("blocksAfter");
        // The first six lines after the first block is copied from the base. The last line, "some"
        // against "same", is a second difference that the patch must leave alone.
        const QString patched = QStringLiteral("a\nfoo bar baz\nc\nd\ne\nf\n");
        QTest::newRow("typed after it") << 6 << false << patched + QStringLiteral("xsome") << 1;
        QTest::newRow("typed before it")
            << 0 << false << QStringLiteral("x") + patched + QStringLiteral("some") << 2;
        QTest::newRow("the host refreshing in the announcement")
            << -1 << true << patched + QStringLiteral("some") << 1;
    }

    void patch_blockFromTheComparison()
    {
        QFETCH(int, typedOn);
        QFETCH(bool, refreshOnEdit);
        QFETCH(QString, expected);
        QFETCH(int, blocksAfter);
        const auto viewer = shownViewer(QStringLiteral("a\nfoo bar baz\nc\nd\ne\nf\nsame"),
                                        QStringLiteral("a\nfox bar bay\nc\nd\ne\nf\nsome"));
        QVERIFY(viewer);
        QCOMPARE(viewer->comparison().size(), 2);
        QCOMPARE(viewer->comparison().first().diffs.size(), 2);
        QScrivane *target = viewer->_targetScrivane;
        if (typedOn >= 0) {
            putCaret(target, typedOn);
            QTest::keyClick(target, Qt::Key_X);
            // Confirms that the comparison still dates from before the keystroke when patch is
            // called.
            QVERIFY(viewer->_comparisonPending());
        }
        int refreshes = 0;
        if (refreshOnEdit) {
            // Refreshing from inside the edit signal replaces the comparison while patch is still
            // working on one of its blocks.
            connect(viewer->targetDocument(), &QTextDocumentEx::textEditChanged, viewer.get(), [&] {
                ++refreshes;
                viewer->refresh();
            });
        }
        // Passes the comparison's own element and not a copy, unlike the other patch tests, so the
        // block may be replaced during the call.
        QVERIFY(viewer->patch(viewer->comparison().first()));
        QCOMPARE(viewer->toTargetPlainText(), expected);
        // The edit is announced twice for a block with two differences, so the comparison has been
        // rebuilt twice by the time patch returns.
        if (refreshOnEdit)
            QCOMPARE(refreshes, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->_comparisonPending(), testlimits::waitMs);
        QCOMPARE(viewer->comparison().size(), blocksAfter);
    }

    void hScroll_data()
    {
        // The lengths are character counts of one-line texts. Five characters fit in the view, so
        // that side has a scroll range of 0.
        QTest::addColumn<int>("baseLength");
        QTest::addColumn<int>("targetLength");
        QTest::addColumn<bool>("sync");
        QTest::newRow("by the ratio of the ranges") << 400 << 200 << true;
        QTest::newRow("other range 0") << 400 << 5 << true;
        QTest::newRow("sync off") << 400 << 200 << false;
    }

    void hScroll()
    {
        QFETCH(int, baseLength);
        QFETCH(int, targetLength);
        QFETCH(bool, sync);
        const auto viewer = shownViewer(QString(baseLength, u'b'), QString(targetLength, u't'));
        QVERIFY(viewer);
        viewer->_syncScrollAction->setChecked(sync);
        QScrollBar *base = viewer->_baseScrivane->horizontalScrollBar();
        QScrollBar *target = viewer->_targetScrivane->horizontalScrollBar();
        // Without a range on the base side setValue would do nothing and the ratio below would
        // divide by zero.
        QVERIFY(base->maximum() > 0);
        // A little off the centre, so the expected value is not simply half of the other range.
        const int value = base->maximum() / 2 + 3;
        base->setValue(value);
        // Expects the same fraction of the other range, cut down to a whole number. With maxima of
        // 1000 and 400, value is 503 and 0.503 * 400 = 201.2 gives 201. The cast to double
        // matters, as integer division would give 0 for any value below the maximum.
        if (!sync)
            QCOMPARE(target->value(), 0);
        else if (target->maximum() == 0)
            QCOMPARE(target->value(), 0);
        else
            QCOMPARE(target->value(), int(double(value) / base->maximum() * target->maximum()));
        QVERIFY(!viewer->_syncingScroll);

        // And from the target back, when it can scroll.
        if (sync && target->maximum() > 0) {
            // The end of one range has to map exactly to the end of the other, with nothing lost
            // to rounding.
            target->setValue(target->maximum());
            QCOMPARE(base->value(), base->maximum());
        }
    }

    // The editor scrolls itself to follow its caret without its scroll bar's signal:
    // the other side follows all the same.
    void vScroll_followsTheEditorsOwnScrolls()
    {
        QStringList target = numbered(200);
        target.insert(100, QStringLiteral("added"));
        const auto viewer = shownViewer(numbered(200).join(u'\n'), target.join(u'\n'));
        QVERIFY(viewer);
        QScrivane *targetEditor = viewer->_targetScrivane;
        targetEditor->setTextCursor(targetEditor->textCursor(QTextPoint {150, 0}));
        const int value = targetEditor->verticalScrollBar()->value();
        QVERIFY(value > 100);
        // Anchored on the added line, which starts on row 100 on both sides.
        QCOMPARE(viewer->_baseScrivane->verticalScrollBar()->value(), value);
        targetEditor->setTextCursor(targetEditor->textCursor(QTextPoint {40, 0}));
        QVERIFY(targetEditor->verticalScrollBar()->value() < value);
        QCOMPARE(viewer->_baseScrivane->verticalScrollBar()->value(),
                 targetEditor->verticalScrollBar()->value());
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(targetEditor, Qt::Key_Up);
        QCOMPARE(targetEditor->verticalScrollBar()->value(), 0);
        QCOMPARE(viewer->_baseScrivane->verticalScrollBar()->value(), 0);
    }

    void vScroll_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("scrollBase");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("anchor"); // start and end, on the scrolled side, of the nearest bulk
        QTest::addColumn<int>("expected");

        // Ten lines added at 20 and ten at 70 of the base (target 80).
        QStringList added = numbered(100);
        for (int i = 0; i < 10; ++i)
            added.insert(70, QStringLiteral("new b %1").arg(i));
        for (int i = 0; i < 10; ++i)
            added.insert(20, QStringLiteral("new a %1").arg(i));
        const QString hundred = numbered(100).join(u'\n');
        QTest::newRow("empty comparison: the same value")
            << hundred << hundred << true << 30 << QList<int> {} << 30;
        QTest::newRow("middle inside the second bulk")
            << hundred << added.join(u'\n') << false << 75 << QList<int> {80, 89} << 65;
        // On the base side the added lines are an empty range, written as start 20 and end 19.
        // Both sides start at 20, so the value carries over unchanged.
        QTest::newRow("middle nearest the first bulk")
            << hundred << added.join(u'\n') << true << 10 << QList<int> {20, 19} << 10;
        // Twenty lines deleted at the top, a change ten lines further: the mapped value
        // falls below 0.
        QStringList deleted = numbered(60).mid(20);
        deleted[10] = QStringLiteral("changed");
        QTest::newRow("below 0") << numbered(60).join(u'\n') << deleted.join(u'\n') << true << 17
                                 << QList<int> {30, 30} << 0;
    }

    void vScroll()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(bool, scrollBase);
        QFETCH(int, value);
        QFETCH(QList<int>, anchor);
        QFETCH(int, expected);
        const auto viewer = shownViewer(base, target, QSize(900, 420));
        QVERIFY(viewer);
        QScrivane *source = scrollBase ? viewer->_baseScrivane : viewer->_targetScrivane;
        QScrivane *other = scrollBase ? viewer->_targetScrivane : viewer->_baseScrivane;
        // Starts the other side at 50, which no row expects, so a side that failed to follow
        // cannot pass by chance.
        other->verticalScrollBar()->setValue(50);
        source->verticalScrollBar()->setValue(value);
        if (!anchor.isEmpty()) {
            // The case needs the middle of the view nearer the anchor than any other
            // bulk, whatever the font's line height.
            const int middle = middleBlock(source);
            const auto distance = [middle](int start, int end) {
                return middle < start ? start - middle : middle > end ? middle - end : 0;
            };
            // The anchor is recognised by its start line and skipped. Any other bulk must be
            // strictly farther away, as a tie would leave the expected value open. A failure
            // prints the middle line.
            for (const QDiffBulk &bulk : viewer->comparison()) {
                const int start = scrollBase ? bulk.baseStartBlockNumber : bulk.targetStartBlockNumber;
                const int end = scrollBase ? bulk.baseEndBlockNumber : bulk.targetEndBlockNumber;
                if (start != anchor[0])
                    QVERIFY2(distance(start, end) > distance(anchor[0], anchor[1]),
                             qPrintable(QString::number(middle)));
            }
        }
        QCOMPARE(other->verticalScrollBar()->value(), expected);

        // With synchronising off, one more step on the scrolled side must leave the other where it
        // was. The value differs from the current one, since setting the same value would not
        // scroll at all.
        viewer->_syncScrollAction->setChecked(false);
        source->verticalScrollBar()->setValue(value + 1);
        QCOMPARE(other->verticalScrollBar()->value(), expected);
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPariscopeNavigate)
#include "tst_pariscope_navigate.moc"
