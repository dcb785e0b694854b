#include "varnel/widgets/pariscope/pariscope.h"

#include "pariscopetesting.h"
#include "varnel/gui/action.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace varnel;
using namespace pariscopetesting;

namespace {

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
        QVERIFY(viewer);
        putCaret(viewer->_targetScrivane, caret);
        putCaret(viewer->_baseScrivane, 29); // never consulted
        viewer->navigateDiff(forward);
        QCOMPARE(caretBlock(viewer->_targetScrivane), expected);
        QCOMPARE(caretBlock(viewer->_baseScrivane), expected); // same rows on both sides here
        QVERIFY(viewer->_targetScrivane->textCursor().atBlockStart());
    }

    void navigate_emptyComparisonChangesNothing()
    {
        const auto viewer = shownViewer(numbered(30).join(u'\n'), numbered(30).join(u'\n'));
        QVERIFY(viewer);
        putCaret(viewer->_targetScrivane, 7);
        putCaret(viewer->_baseScrivane, 3);
        viewer->_targetScrivane->verticalScrollBar()->setValue(4);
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
        QTest::newRow("two differences on a line") << "a\nfoo bar baz\nc"
                                                   << "a\nfox bar bay\nc" << 2;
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
        const QDiffBulk bulk = viewer->comparison().first();
        QCOMPARE(bulk.diffs.size(), diffs);
        putCaret(viewer->_targetScrivane, 0);
        QVERIFY(viewer->patch(bulk));
        QCOMPARE(viewer->toTargetPlainText(), base);
        QCOMPARE(viewer->toBasePlainText(), base);
        QCOMPARE(caretBlock(viewer->_targetScrivane), 0); // the caret stays
        QVERIFY(viewer->_throttleTimer->isActive());
        QTRY_VERIFY(viewer->comparison().isEmpty());

        viewer->_targetScrivane->undo();
        QCOMPARE(viewer->toTargetPlainText(), target);
        QVERIFY(!viewer->targetDocument()->isUndoAvailable());
    }

    // A bulk that no longer describes the target text changes nothing.
    void patch_staleBulk_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("typing before it") << "before";
        QTest::newRow("typing inside it") << "inside";
        QTest::newRow("an older comparison") << "older";
        QTest::newRow("the document replaced") << "document";
    }

    void patch_staleBulk()
    {
        QFETCH(QString, how);
        const auto viewer = shownViewer(changedAt(10, {}), changedAt(10, {5}));
        QVERIFY(viewer);
        const QDiffBulk bulk = viewer->comparison().first();
        QScrivane *target = viewer->_targetScrivane;
        QTextDocumentEx replacement;
        if (how == "before") {
            putCaret(target, 1);
            QTest::keyClick(target, Qt::Key_X);
        } else if (how == "inside") {
            putCaret(target, 5);
            QTest::keyClick(target, Qt::Key_End);
            QTest::keyClick(target, Qt::Key_X);
        } else if (how == "older") {
            putCaret(target, 5);
            QTest::keyClick(target, Qt::Key_End);
            QTest::keyClick(target, Qt::Key_Y);
            viewer->refresh();
            QVERIFY(!viewer->comparison().contains(bulk));
        } else {
            // Qt shows another document without a text change: the comparison stays.
            replacement.setPlainText(changedAt(10, {1, 2}));
            viewer->setTargetDocument(&replacement);
            viewer->_throttleTimer->stop();
            QVERIFY(viewer->comparison().contains(bulk));
        }
        const QString before = viewer->toTargetPlainText();
        QVERIFY(!viewer->patch(bulk));
        QCOMPARE(viewer->toTargetPlainText(), before);
        if (how == "before" || how == "inside")
            QVERIFY(!viewer->_throttleTimer->isActive()); // the pending refresh ran
        viewer->setTargetDocument(new QTextDocumentEx(target));
    }

    // The host patches a block as it reads it from comparison(), a list that a refresh
    // replaces: one pending when patch is called, or one the host runs from the
    // patch's own announcement. A block still true after the refresh is patched.
    void patch_blockFromTheComparison_data()
    {
        QTest::addColumn<bool>("typedBefore");
        QTest::addColumn<bool>("refreshOnEdit");
        QTest::newRow("a refresh pending") << true << false;
        QTest::newRow("the host refreshing in the announcement") << false << true;
    }

    void patch_blockFromTheComparison()
    {
        QFETCH(bool, typedBefore);
        QFETCH(bool, refreshOnEdit);
        const auto viewer = shownViewer(QStringLiteral("a\nfoo bar baz\nc\nd\ne\nf\nsame"),
                                        QStringLiteral("a\nfox bar bay\nc\nd\ne\nf\nsome"));
        QVERIFY(viewer);
        QCOMPARE(viewer->comparison().size(), 2);
        QCOMPARE(viewer->comparison().first().diffs.size(), 2);
        QScrivane *target = viewer->_targetScrivane;
        QString last = QStringLiteral("some");
        if (typedBefore) {
            // In the second block: the first stays as it is, the list does not.
            putCaret(target, 6);
            QTest::keyClick(target, Qt::Key_X);
            QVERIFY(viewer->_throttleTimer->isActive());
            last.prepend(u'x');
        }
        int refreshes = 0;
        if (refreshOnEdit) {
            connect(viewer->targetDocument(), &QTextDocumentEx::textEditChanged, viewer.get(), [&] {
                ++refreshes;
                viewer->refresh();
            });
        }
        QVERIFY(viewer->patch(viewer->comparison().first()));
        QCOMPARE(viewer->toTargetPlainText(), QStringLiteral("a\nfoo bar baz\nc\nd\ne\nf\n") + last);
        if (refreshOnEdit)
            QCOMPARE(refreshes, 2);
    }

    void hScroll_data()
    {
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
        QVERIFY(base->maximum() > 0);
        const int value = base->maximum() / 2 + 3;
        base->setValue(value);
        if (!sync)
            QCOMPARE(target->value(), 0);
        else if (target->maximum() == 0)
            QCOMPARE(target->value(), 0);
        else
            QCOMPARE(target->value(), int(double(value) / base->maximum() * target->maximum()));
        QVERIFY(!viewer->_syncingScroll);

        // And from the target back, when it can scroll.
        if (sync && target->maximum() > 0) {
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
        other->verticalScrollBar()->setValue(50);
        source->verticalScrollBar()->setValue(value);
        if (!anchor.isEmpty()) {
            // The case needs the middle of the view nearer the anchor than any other
            // bulk, whatever the font's line height.
            const int middle = middleBlock(source);
            const auto distance = [middle](int start, int end) {
                return middle < start ? start - middle : middle > end ? middle - end : 0;
            };
            for (const QDiffBulk &bulk : viewer->comparison()) {
                const int start = scrollBase ? bulk.baseStartBlockNumber : bulk.targetStartBlockNumber;
                const int end = scrollBase ? bulk.baseEndBlockNumber : bulk.targetEndBlockNumber;
                if (start != anchor[0])
                    QVERIFY2(distance(start, end) > distance(anchor[0], anchor[1]),
                             qPrintable(QString::number(middle)));
            }
        }
        QCOMPARE(other->verticalScrollBar()->value(), expected);

        viewer->_syncScrollAction->setChecked(false);
        source->verticalScrollBar()->setValue(value + 1);
        QCOMPARE(other->verticalScrollBar()->value(), expected);
    }
};

QTEST_MAIN(TestPariscopeNavigate)
#include "tst_pariscope_navigate.moc"
