/*
 * Tests what a refresh of the two-sided diff viewer leaves behind: its comparison, and the fold
 * records and hidden rows of both documents. An edit starts the viewer's throttle timer, and the
 * refresh that follows compares the raw texts and rewrites the records. Tests either call
 * refresh() themselves or wait until nothing is pending. foldStateFault() is the shared oracle: it
 * derives the right state from the current comparison alone, so it holds only once a refresh has
 * settled. Later tests hold a comparison back on another thread and edit, replace or delete things
 * meanwhile.
 */
#include "varnel/widgets/pariscope/pariscope.h"

#include "pariscopetesting.h"
#include "testlimits.h"
#include "varnel/gui/action.h"

#include <QClipboard>
#include <QMutex>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace varnel;
using namespace pariscopetesting;

namespace {

// The user data key under which plainRecord_notMirrored() hangs a fold region on a block. The
// document's foldRegion() has to find the region under this key for that test to hide anything.
const QString kFold = QStringLiteral("fold");

// Replaces the whole of block row of the editor's text, as a host's replace does.
void replaceLine(QScrivane *editor, int row, const QString &text)
{
    const QTextBlock block = editor->document()->findBlockByNumber(row);
    QPenpoint cursor = editor->textCursor();
    cursor.setPosition(block.position());
    // A block's length counts its separator, so one less selects the text without the line break.
    // With the break included, the replacement would join the next row on and shift every row
    // number after it.
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    editor->replaceSelectedText(text, cursor);
}

// The records a settled refresh leaves on one side: one on the first block of every
// unchanged stretch of three lines or more (on either side), pointing at its
// partner, all folded with "Collapse Unchanged" on and none with it off.
QList<Record> expectedRecords(const QPariscope &viewer, bool base)
{
    // Keyed by first block, so that values() returns the records in ascending block order, the
    // order in which they are compared with the document's.
    QMap<int, Record> records;
    int baseStart = 0;
    int targetStart = 0;
    const bool folded = viewer._foldAllAction->isChecked();
    // Takes the length of the stretch on each side and uses the two current starts, so it must run
    // before baseStart and targetStart move past the bulk.
    const auto add = [&](int baseCount, int targetCount) {
        if (baseCount >= 3 || targetCount >= 3) {
            if (base)
                records.insert(baseStart, {baseStart, baseCount, targetStart, folded});
            else
                records.insert(targetStart, {targetStart, targetCount, baseStart, folded});
        }
    };
    for (const QDiffBulk &bulk : viewer.comparison()) {
        add(bulk.baseStartBlockNumber - baseStart, bulk.targetStartBlockNumber - targetStart);
        // End block numbers are inclusive, hence the one added. For a bulk without rows on this
        // side the end must be one below the start: with lines added before base row 4, start 4
        // and end 3 make the next base stretch begin at 4.
        baseStart = bulk.baseEndBlockNumber + 1;
        targetStart = bulk.targetEndBlockNumber + 1;
    }
    // The stretch after the last bulk has no bulk to close it. With no bulks at all it is the
    // whole document: three identical lines give 3 - 0 and one record {0, 3, 0}.
    add(viewer.baseDocument()->blockCount() - baseStart, viewer.targetDocument()->blockCount() - targetStart);
    return records.values();
}

QString describe(const QList<Record> &records)
{
    QStringList parts;
    for (const Record &record : records) {
        // QtTest's toString() functions hand over an array made with new[], which the caller has
        // to delete; the unique_ptr does so with delete[].
        const std::unique_ptr<char[]> text(toString(record));
        parts << QString::fromUtf8(text.get());
    }
    return parts.join(u' ');
}

QString describe(const QList<int> &rows)
{
    QStringList parts;
    for (const int row : rows)
        parts << QString::number(row);
    return parts.join(u' ');
}

// What is wrong with the fold state of the viewer after a settled refresh, or
// nothing: on each side the records must be those of the current stretches, and
// exactly the rows of folded regions hidden, never a row of a difference block.
QString foldStateFault(const QPariscope &viewer)
{
    // The checks run from cause to effect and stop at the first fault, so a message about hidden
    // rows means that the records of that side were already right.
    for (const bool base : {true, false}) {
        const QTextDocumentEx *document = base ? viewer.baseDocument() : viewer.targetDocument();
        const QString side = base ? QStringLiteral("base") : QStringLiteral("target");
        const QList<Record> records = diffRecords(document);
        const QList<Record> expected = expectedRecords(viewer, base);
        if (records != expected)
            return QStringLiteral("%1 records [%2], expected [%3]")
                .arg(side, describe(records), describe(expected));
        // Compares the rows really invisible with those that the document's own folded regions
        // claim. This catches a region removed without being unfolded, whose rows would stay
        // hidden with no record left to show them.
        const QList<int> covered = coveredRows(document);
        if (hiddenBlocks(document) != covered)
            return QStringLiteral("%1 hides [%2], its folded regions cover [%3]")
                .arg(side, describe(hiddenBlocks(document)), describe(covered));
        for (const QDiffBulk &bulk : viewer.comparison()) {
            const int first = base ? bulk.baseStartBlockNumber : bulk.targetStartBlockNumber;
            const int last = base ? bulk.baseEndBlockNumber : bulk.targetEndBlockNumber;
            // Both ends belong to the block. A side without rows in this bulk, whose last is below
            // its first, runs the loop zero times.
            for (int row = first; row <= last; ++row) {
                if (!document->findBlockByNumber(row).isVisible())
                    return QStringLiteral("%1 row %2 of a difference block is hidden").arg(side).arg(row);
            }
        }
    }
    // A null string stands for no fault, so callers compare the result with QString() and a
    // failure prints the text of the fault.
    return {};
}

// Lines 1 to 36 with a few lines changed, added or removed at random.
QString randomVariant(QRandomGenerator &random)
{
    QStringList lines = numbered(36);
    // Draws 0 to 4 edits. At most four of the 36 lines can be removed, so at least 32 remain and
    // bounded() is never given an empty range.
    for (int edits = random.bounded(5); edits > 0; --edits) {
        // Drawn anew from the current size, since earlier edits may have added or removed lines.
        // An added line goes in front of an existing one, so the last line stays last unless it is
        // itself changed or removed.
        const int row = random.bounded(int(lines.size()));
        switch (random.bounded(3)) {
        case 0:
            lines[row] = QStringLiteral("changed");
            break;
        case 1:
            lines.insert(row, QStringLiteral("added"));
            break;
        default:
            lines.removeAt(row);
        }
    }
    return lines.join(u'\n');
}

// Rows drawn at random from a few: texts that share most of their rows, in no order.
QString rowsFromAFewWords(quint32 seed, int count)
{
    const QStringList rows {
        QStringLiteral("    return value"),   QStringLiteral("pass"),  QString(),
        QStringLiteral("    x = 1"),          QStringLiteral("else:"), QStringLiteral("if item:"),
        QStringLiteral("for item in items:"), QStringLiteral("# note")};
    // A generator of its own, seeded by the caller, gives the same text for the same seed on each
    // run.
    QRandomGenerator random(seed);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << rows.at(random.bounded(int(rows.size())));
    // The closing line break gives the document one more, empty block: a count of 2000 makes 2001
    // blocks.
    return lines.join(u'\n') + u'\n';
}

// Types an x at the start of row.
void typeAt(QScrivane *editor, int row)
{
    // A cursor made from a block stands at the block's start, so the x goes in front of the row's
    // text. keyClick() delivers the key before it returns, so the edit is made by then, while work
    // left to the event loop has not run.
    editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(row)));
    QTest::keyClick(editor, Qt::Key_X);
}

} // namespace

// QtTest runs each slot as a test, after the slot of the same name ending in _data has filled its
// table, where there is one. There is no common setup: each test builds its own viewer, so none
// depends on the order of the others.
class TestPariscopeRefresh : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foldRecords_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("bulks");
        // A record reads {first block, number of blocks, first block of the partner stretch,
        // folded}. The rows below leave out the last, as nothing is folded in them.
        QTest::addColumn<QList<Record>>("baseRecords");
        QTest::addColumn<QList<Record>>("targetRecords");

        const QString five = numbered(5).join(u'\n');
        QTest::newRow("identical, 1 line") << "one"
                                           << "one" << 0 << QList<Record> {} << QList<Record> {};
        QTest::newRow("identical, 2 lines") << "one\ntwo"
                                            << "one\ntwo" << 0 << QList<Record> {} << QList<Record> {};
        QTest::newRow("identical, 3 lines")
            << "a\nb\nc"
            << "a\nb\nc" << 0 << QList<Record> {{0, 3, 0}} << QList<Record> {{0, 3, 0}};
        // Rows 0 and 4 of five differ, which leaves rows 1 to 3: exactly the three lines a record
        // needs. The next case leaves rows 1 and 2, one too few.
        QTest::newRow("stretch of 3 between two bulks")
            << five << changedAt(5, {0, 4}) << 2 << QList<Record> {{1, 3, 1}} << QList<Record> {{1, 3, 1}};
        QTest::newRow("stretch of 2 between two bulks")
            << numbered(4).join(u'\n') << changedAt(4, {0, 3}) << 2 << QList<Record> {} << QList<Record> {};
        // Rows 4 and 7 of twelve differ. Rows 0 to 3 and 8 to 11 get records of four lines each,
        // while rows 5 and 6 between the bulks are too short for one.
        QTest::newRow("before the first and after the last bulk")
            << numbered(12).join(u'\n') << changedAt(12, {4, 7}) << 2 << QList<Record> {{0, 4, 0}, {8, 4, 8}}
            << QList<Record> {{0, 4, 0}, {8, 4, 8}};
        // Two lines added in the target shift its partner numbers.
        QTest::newRow("added lines")
            << numbered(10).join(u'\n')
            << (numbered(10).mid(0, 4) + QStringList {"new a", "new b"} + numbered(10).mid(4)).join(u'\n')
            << 1 << QList<Record> {{0, 4, 0}, {4, 6, 6}} << QList<Record> {{0, 4, 0}, {6, 6, 4}};
    }

    void foldRecords()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(int, bulks);
        QFETCH(QList<Record>, baseRecords);
        QFETCH(QList<Record>, targetRecords);
        const auto viewer = shownViewer(base, target);
        QVERIFY(viewer);
        QCOMPARE(viewer->comparison().size(), bulks);
        QCOMPARE(diffRecords(viewer->baseDocument()), baseRecords);
        QCOMPARE(diffRecords(viewer->targetDocument()), targetRecords);

        // The same bulks again: no signal, but the records are written anew.
        QSignalSpy compared(viewer.get(), &QPariscope::comparisonChanged);
        if (!baseRecords.isEmpty()) {
            auto *region = static_cast<QDiffFoldRegion *>(
                viewer->baseDocument()->foldRegionAt(baseRecords.at(0).block));
            // Numbers that no stretch of these short texts can have. If the refresh left the
            // records alone because the bulks are equal, the last comparison of this test would
            // find them.
            region->blockCount = 99;
            region->partnerBlockNumber = 77;
        }
        viewer->refresh();
        QCOMPARE(compared.count(), 0);
        QCOMPARE(diffRecords(viewer->baseDocument()), baseRecords);
    }

    void comparisonChanged_onlyWhenTheBulksChange()
    {
        const auto viewer = shownViewer(numbered(12).join(u'\n'), changedAt(12, {2}));
        QVERIFY(viewer);
        QSignalSpy compared(viewer.get(), &QPariscope::comparisonChanged);
        const QList<QDiffBulk> before = viewer->comparison();
        // The records are in place when the signal comes.
        QList<Record> atSignal;
        // Reads the records inside the signal, not after refresh() has returned, so records
        // written after the signal would show up as a wrong list here. The connection has to stand
        // before the refresh that is to be observed.
        connect(viewer.get(), &QPariscope::comparisonChanged, this,
                [&] { atSignal = diffRecords(viewer->targetDocument()); });
        replaceLine(viewer->_targetScrivane, 8, QStringLiteral("changed too"));
        viewer->refresh();
        QCOMPARE(compared.count(), 1);
        QCOMPARE(viewer->comparison().size(), 2);
        // Rows 2 and 8 of twelve now differ. Rows 0 and 1 are too few for a record, rows 3 to 7
        // make {3, 5, 3} and rows 9 to 11 make {9, 3, 9}.
        QCOMPARE(atSignal, QList<Record>({{3, 5, 3}, {9, 3, 9}}));
        replaceLine(viewer->_targetScrivane, 8, QStringLiteral("line 9"));
        viewer->refresh();
        QCOMPARE(compared.count(), 2);
        QCOMPARE(viewer->comparison(), before);
    }

    // A no-break space and a line separator are compared as the document holds them:
    // the space is a change, and the separator does not end a block.
    void documentsOwnText_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("block");
        // QTextDocument::toPlainText() turns a no-break space into a space and a line separator
        // into a line break. Compared through it, this pair would show no difference, and the next
        // one would differ at row 3 instead of 2.
        QTest::newRow("no-break space") << QStringLiteral("a b\nc") << QStringLiteral("a\u00a0b\nc") << 0;
        QTest::newRow("line separator")
            << QStringLiteral("x\u2028y\nz\nw") << QStringLiteral("x\u2028y\nz\nW") << 2;
    }

    void documentsOwnText()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(int, block);
        const auto viewer = shownViewer(base, target);
        QVERIFY(viewer);
        QCOMPARE(viewer->comparison().size(), 1);
        const QDiffBulk bulk = viewer->comparison().first();
        QCOMPARE(bulk.baseStartBlockNumber, block);
        QCOMPARE(bulk.targetStartBlockNumber, block);
        // Patching brings the base's text into the target. The raw texts are compared afterwards,
        // so a wrong kind of space or a separator turned into a block break would still count as a
        // difference.
        QVERIFY(viewer->patch(bulk));
        QCOMPARE(viewer->targetDocument()->rawPlainText(), viewer->baseDocument()->rawPlainText());
    }

    // A folded region whose stretch shrinks or grows hides exactly its own rows.
    void foldedRegion_shrinksOrGrows_data()
    {
        QTest::addColumn<QList<int>>("changedBefore");
        QTest::addColumn<QList<int>>("changedAfter");
        QTest::addColumn<QList<int>>("hiddenBefore");
        QTest::addColumn<QList<int>>("hiddenAfter");
        // The first row of a folded region stays visible. Ten equal lines are one stretch from 0
        // to 9 that hides 1 to 9; with row 5 changed the first stretch is 0 to 4 and hides 1 to 4.
        QTest::newRow("shrinks: a change inside the fold")
            << QList<int> {} << QList<int> {5} << range(1, 9) << range(1, 4);
        QTest::newRow("grows: the change undone")
            << QList<int> {5} << QList<int> {} << range(1, 4) << range(1, 9);
    }

    void foldedRegion_shrinksOrGrows()
    {
        QFETCH(QList<int>, changedBefore);
        QFETCH(QList<int>, changedAfter);
        QFETCH(QList<int>, hiddenBefore);
        QFETCH(QList<int>, hiddenAfter);
        const auto viewer = shownViewer(numbered(10).join(u'\n'), changedAt(10, changedBefore));
        QVERIFY(viewer);
        withoutFoldPanels(*viewer);
        viewer->targetDocument()->foldRegion(0);
        QCOMPARE(hiddenBlocks(viewer->targetDocument()), hiddenBefore);
        QCOMPARE(hiddenBlocks(viewer->baseDocument()), hiddenBefore); // mirrored

        replaceLine(viewer->_targetScrivane, 5,
                    changedAfter.isEmpty() ? QStringLiteral("line 6") : QStringLiteral("changed 5"));
        // Stops the refresh that the edit has scheduled, so that the direct call below is the one
        // whose result is checked.
        viewer->_throttleTimer->stop();
        viewer->refresh();
        // The block count includes the visible first row, hence the one added: four hidden rows
        // belong to a region of five blocks. The region must also have stayed folded through the
        // change of its length.
        QCOMPARE(diffRecords(viewer->targetDocument()).first(),
                 (Record {0, int(hiddenAfter.size()) + 1, 0, true}));
        QCOMPARE(hiddenBlocks(viewer->targetDocument()), hiddenAfter);
        QCOMPARE(hiddenBlocks(viewer->baseDocument()), hiddenAfter);
    }

    // A record that no longer starts a stretch goes at once; a folded one is
    // unfolded first, so that its rows show again.
    void staleRecords()
    {
        const auto viewer = shownViewer(numbered(12).join(u'\n'), changedAt(12, {4, 7}));
        QVERIFY(viewer);
        withoutFoldPanels(*viewer);
        viewer->targetDocument()->foldRegion(0);
        QCOMPARE(hiddenBlocks(viewer->baseDocument()), range(1, 3));
        replaceLine(viewer->_targetScrivane, 1, QStringLiteral("changed 1"));
        replaceLine(viewer->_targetScrivane, 8, QStringLiteral("changed 8"));
        viewer->refresh();
        for (const QTextDocumentEx *document : {viewer->baseDocument(), viewer->targetDocument()}) {
            // Rows 1, 4, 7 and 8 of twelve now differ. What is left before row 9 is row 0, rows 2
            // and 3, and rows 5 and 6, all too short, so the folded record at 0 goes. The stretch
            // that began at 8 now begins at 9 with three rows.
            QCOMPARE(diffRecords(document), QList<Record>({{9, 3, 9}}));
            QCOMPARE(hiddenBlocks(document), QList<int> {});
        }
    }

    // The host replaces one side's text while a region is folded, by "Collapse
    // Unchanged" or by hand: the refresh unfolds and removes the records of the
    // stretches that are gone on both sides, and every row shows again once the
    // action is off.
    void hostReplacesText_whileFolded_data()
    {
        QTest::addColumn<bool>("replaceBase");
        QTest::addColumn<bool>("byAction");
        QTest::newRow("target replaced, collapsed") << false << true;
        QTest::newRow("base replaced, collapsed") << true << true;
        QTest::newRow("target replaced, folded by hand") << false << false;
        QTest::newRow("base replaced, folded by hand") << true << false;
    }

    void hostReplacesText_whileFolded()
    {
        QFETCH(bool, replaceBase);
        QFETCH(bool, byAction);
        // Stretches at 0, 11 and 21 on both sides.
        QStringList base = numbered(30, QStringLiteral("l"));
        QStringList target = base;
        // Of the 30 rows, 10 and 20 differ, so the stretches are 0 to 9, 11 to 19 and 21 to 29.
        target[10] = target[20] = QStringLiteral("changed");
        const auto viewer = shownViewer(base.join(u'\n'), target.join(u'\n'));
        QVERIFY(viewer);
        if (byAction)
            viewer->_foldAllAction->setChecked(true);
        else
            viewer->targetDocument()->foldRegion(21);
        // Holds for a fold by hand too, although that is made on the target: the viewer mirrors it
        // onto the base. Row 22 is the first that the region at 21 hides.
        QVERIFY(hiddenBlocks(viewer->baseDocument()).contains(22));

        // Only line 10 differs now: the stretch at 21 is gone.
        if (replaceBase) {
            // Both branches make row 20 equal again, one from each side. Rows 11 to 29 then form
            // one stretch of 19 lines, and no record may remain at 21 on either side, including
            // the side whose text was not replaced.
            base[20] = target[20];
            viewer->setBasePlainText(base.join(u'\n'));
        } else {
            target[20] = base[20];
            viewer->setTargetPlainText(target.join(u'\n'));
        }
        // Setting a text schedules the refresh and does not carry it out. The wait below runs the
        // event loop until the timer has fired and the result has been taken over.
        QVERIFY(viewer->_throttleTimer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->_comparisonPending(), testlimits::waitMs);
        QCOMPARE(foldStateFault(*viewer), QString());

        // Switching the action off must bring back all rows, including those of regions that the
        // earlier refresh removed or rebuilt.
        viewer->_foldAllAction->setChecked(false);
        viewer->refresh();
        QCOMPARE(foldStateFault(*viewer), QString());
        QCOMPARE(hiddenBlocks(viewer->baseDocument()), QList<int> {});
        QCOMPARE(hiddenBlocks(viewer->targetDocument()), QList<int> {});
    }

    // With the action off, the base editor's own fold-all while the refresh after a
    // paste into the target is pending, when the partner numbers are out of date:
    // the refresh unfolds every region of both sides.
    void editorFoldAll_beforeRefresh()
    {
        // The stretches start at 0, 11 and 26 on both sides until the paste.
        const auto viewer = shownViewer(numbered(40).join(u'\n'), changedAt(40, {10, 25}));
        QVERIFY(viewer);
        QScrivane *target = viewer->_targetScrivane;
        target->setTextCursor(QTextCursor(viewer->targetDocument()->findBlockByNumber(15)));
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted\n"));
        // The cursor stands at the start of row 15, so the pasted line becomes a row of its own
        // and pushes the later target rows down by one. The target's last stretch now starts at
        // 27, while the base's record still names 26 as its partner.
        target->paste();
        // Triggered before the event loop runs again, so the folds are mirrored with the old
        // partner numbers. The check on the next line makes sure that the refresh was indeed still
        // to come.
        viewer->_baseScrivane->_foldAllAction->trigger();
        QVERIFY(viewer->_throttleTimer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->_comparisonPending(), testlimits::waitMs);
        QCOMPARE(foldStateFault(*viewer), QString());
        QCOMPARE(hiddenBlocks(viewer->baseDocument()), QList<int> {});
    }

    void foldState_randomUse_data()
    {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {2u, 3u, 4u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    // A host and a user at work on a shown viewer, at random: after every settled
    // refresh the fold state must be that of the current comparison on both sides.
    void foldState_randomUse()
    {
        QFETCH(quint32, seed);
        // One generator makes the texts and all later choices, so adding, removing or reordering a
        // draw changes the whole run of a seed.
        QRandomGenerator random(seed);
        const auto viewer = shownViewer(randomVariant(random), randomVariant(random), QSize(900, 300));
        QVERIFY(viewer);
        // Refreshes come only where this test settles the edits, on every machine alike.
        viewer->_throttleTimer->setInterval(24 * 3600 * 1000);
        QScrivane *const editors[] = {viewer->_baseScrivane, viewer->_targetScrivane};
        QScrivane *const target = viewer->_targetScrivane;
        QStringList history;
        // Numbers each step by the length of the history so far. A step that finds no fitting row
        // is not logged, so these numbers can lag behind the loop's counter.
        const auto log
            = [&](const QString &step) { history << QStringLiteral("%1: %2").arg(history.size()).arg(step); };

        const int stepCount = 30;
        for (int step = 0; step < stepCount; ++step) {
            const bool onBase = random.bounded(2) == 0;
            QScrivane *editor = editors[onBase ? 0 : 1];
            const QString side = onBase ? QStringLiteral("base") : QStringLiteral("target");
            // Draws 0 to 10. Typing has two of the eleven numbers and so comes twice as often as
            // any other step; 10 falls to the default, scrolling.
            switch (random.bounded(11)) {
            case 0:
                log(QStringLiteral("host sets the %1 text").arg(side));
                if (onBase)
                    viewer->setBasePlainText(randomVariant(random));
                else
                    viewer->setTargetPlainText(randomVariant(random));
                break;
            case 1:
            case 2: {
                // Without a fitting row the step does nothing, but the code after the switch still
                // runs, so edits pending from earlier steps may be refreshed here.
                const std::optional<QVisibleBlock> row = randomRow(random, target, false);
                if (!row)
                    break;
                const std::pair<Qt::Key, const char *> keys[]
                    = {{Qt::Key_X, "x"}, {Qt::Key_Return, "Return"}, {Qt::Key_Backspace, "Backspace"}};
                const auto [key, name] = keys[random.bounded(3)];
                log(QStringLiteral("types %1 at target row %2").arg(name).arg(row->block.blockNumber()));
                // At the start of the row, Return puts an empty row above it and Backspace joins
                // it to the row before. Both change the number of rows, which moves the stretches
                // below.
                target->setTextCursor(QTextCursor(row->block));
                QTest::keyClick(target, key);
                break;
            }
            case 3: {
                const std::optional<QVisibleBlock> row = randomRow(random, target, false);
                if (!row)
                    break;
                log(QStringLiteral("pastes a line at target row %1").arg(row->block.blockNumber()));
                target->setTextCursor(QTextCursor(row->block));
                QGuiApplication::clipboard()->setText(QStringLiteral("pasted\n"));
                target->paste();
                break;
            }
            case 4:
                log(QStringLiteral("undo in the target"));
                target->undo();
                break;
            case 5: {
                const std::optional<QVisibleBlock> row = randomRow(random, editor, true);
                if (!row)
                    break;
                log(QStringLiteral("clicks the %1 chevron of row %2")
                        .arg(side)
                        .arg(row->block.blockNumber()));
                clickChevron(*viewer, onBase, *row);
                break;
            }
            case 6: {
                const std::optional<QVisibleBlock> row = randomRow(random, editor, true, true);
                if (!row)
                    break;
                log(QStringLiteral("clicks the %1 wave of row %2").arg(side).arg(row->block.blockNumber()));
                // One pixel below the row's bottom edge, so that the press and release do not land
                // on the row itself.
                const QPointF pos(40, row->bottom + 1);
                sendMouse(editor->viewport(), QEvent::MouseButtonPress, pos, Qt::LeftButton);
                sendMouse(editor->viewport(), QEvent::MouseButtonRelease, pos, Qt::LeftButton);
                break;
            }
            case 7:
                log(QStringLiteral("%1 editor folds all").arg(side));
                // The editor's own action, which leaves "Collapse Unchanged" as it is. A fold made
                // this way while that action is off must be gone after the next refresh.
                editor->_foldAllAction->trigger();
                break;
            case 8:
                log(QStringLiteral("%1 editor unfolds all").arg(side));
                editor->_unfoldAllAction->trigger();
                break;
            case 9:
                log(QStringLiteral("toggles Collapse Unchanged"));
                viewer->_foldAllAction->toggle();
                break;
            default: {
                QScrollBar *bar = editor->verticalScrollBar();
                // Both ends of the range can be drawn. When all rows fit, minimum and maximum are
                // equal, bounded(1) gives 0 and the bar stays where it is.
                const int value = bar->minimum() + random.bounded(bar->maximum() - bar->minimum() + 1);
                log(QStringLiteral("scrolls the %1 to %2").arg(side).arg(value));
                bar->setValue(value);
            }
            }
            QCoreApplication::processEvents();
            // Sometimes the next step comes before the refresh, as from a quick user.
            if (!viewer->_throttleTimer->isActive() || (step + 1 < stepCount && random.bounded(3) == 0))
                continue;
            // Reached only with an edit pending. Before the last step about one pending refresh in
            // three is put off, so edits pile up; after the last step none is, so a run does not
            // end on an unchecked edit.
            log(QStringLiteral("refresh"));
            viewer->_throttleTimer->stop();
            viewer->refresh();
            QCoreApplication::processEvents();
            // An active timer here would mean that the refresh had itself set off another one, for
            // instance by touching the text, and the state below would not be settled.
            QVERIFY(!viewer->_throttleTimer->isActive());
            const QString fault = foldStateFault(*viewer);
            // The message carries the seed and the steps so far, enough to replay the failure.
            // Fault and history go in through one arg() call, so a percent sign in the first
            // cannot be taken for a place marker.
            if (!fault.isEmpty())
                QFAIL(
                    qPrintable(QStringLiteral("seed %1, %2\n%3").arg(seed).arg(fault, history.join(u'\n'))));
        }
    }

    void mirroring_data()
    {
        QTest::addColumn<bool>("onBase");
        QTest::addColumn<QString>("operation");
        // One flag for each of the partner's three records, in block order. Folding or unfolding
        // acts on the middle one, so its neighbours show that nothing else was touched.
        QTest::addColumn<QList<bool>>("partnerFolded");
        QTest::newRow("fold on the base") << true << "fold" << QList<bool> {false, true, false};
        QTest::newRow("fold on the target") << false << "fold" << QList<bool> {false, true, false};
        QTest::newRow("unfold") << true << "unfold" << QList<bool> {true, false, true};
        QTest::newRow("fold all") << false << "foldAll" << QList<bool> {true, true, true};
        QTest::newRow("unfold all") << true << "unfoldAll" << QList<bool> {false, false, false};
    }

    void mirroring()
    {
        QFETCH(bool, onBase);
        QFETCH(QString, operation);
        QFETCH(QList<bool>, partnerFolded);
        // Stretches at base 0, 6, 15 and target 0, 7, 16 (a line added at 5).
        QStringList target = numbered(20);
        target[14] = QStringLiteral("changed");
        // Inserted after row 14 was changed, which pushes that change to target row 15. The base's
        // stretches are then 0 to 4, 5 to 13 and 15 to 19, the target's 0 to 4, 6 to 14 and 16 to
        // 20.
        target.insert(5, QStringLiteral("added"));
        const auto viewer = shownViewer(numbered(20).join(u'\n'), target.join(u'\n'));
        QVERIFY(viewer);
        QTextDocumentEx *own = onBase ? viewer->baseDocument() : viewer->targetDocument();
        QTextDocumentEx *partner = onBase ? viewer->targetDocument() : viewer->baseDocument();
        const QList<Record> ownRecords = diffRecords(own);
        QCOMPARE(ownRecords.size(), 3);

        // Unfolding needs folded regions to start from. Folding them all on the own side also has
        // to reach the partner, which is checked first, as otherwise the unfolding would prove
        // nothing.
        if (operation == "unfold" || operation == "unfoldAll") {
            own->foldAllRegions();
            for (const Record &record : diffRecords(partner))
                QVERIFY(record.folded);
        }
        // The middle stretch starts at different rows on the two sides, 5 on the base and 6 on the
        // target. A mirror that used its own row number instead of the partner's would miss the
        // region.
        if (operation == "fold")
            own->foldRegion(ownRecords.at(1).block);
        else if (operation == "unfold")
            own->unfoldRegion(ownRecords.at(1).block);
        else if (operation == "foldAll")
            own->foldAllRegions();
        else
            own->unfoldAllRegions();

        QList<bool> folded;
        for (const Record &record : diffRecords(partner))
            folded << record.folded;
        QCOMPARE(folded, partnerFolded);
        // The partner's blocks follow their records.
        for (const Record &record : diffRecords(partner)) {
            // The row after a region's first is the first one that folding hides; the first row
            // itself stays visible in both states.
            QCOMPARE(partner->findBlockByNumber(record.block + 1).isVisible(), !record.folded);
        }
    }

    // A plain fold record (a highlighter's) folds on its own side only.
    void plainRecord_notMirrored()
    {
        const auto viewer = shownViewer(numbered(12).join(u'\n'), changedAt(12, {4, 7}));
        QVERIFY(viewer);
        QTextDocumentEx *base = viewer->baseDocument();
        // Rows 5 and 6 lie between the changes at 4 and 7 and are too few for a record of the
        // viewer's, so block 5 is free for this one. It spans two blocks, so folding it hides row
        // 6.
        base->setBlockUserData(5, kFold, QFoldRegionPtr::create(2));
        QSignalSpy partnerFolds(viewer->targetDocument(), &QTextDocumentEx::foldPerformed);
        base->foldRegion(5);
        QVERIFY(!base->findBlockByNumber(6).isVisible());
        QCOMPARE(partnerFolds.count(), 0);
        QCOMPARE(hiddenBlocks(viewer->targetDocument()), QList<int> {});
    }

    void typedKey_comparedAwayFromTheGuiThread_data()
    {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {1u, 2u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    // One key typed into an unrelated pair of 2,000 rows: neither the key's event nor
    // the refresh timer's compares anything on the GUI thread; the comparison shown
    // stays until the new one, of the texts of now, arrives from elsewhere.
    void typedKey_comparedAwayFromTheGuiThread()
    {
        QFETCH(quint32, seed);
        // Seed 1 makes its texts from 2 and 3, seed 2 from 4 and 5, so no two of the texts come
        // from the same seed.
        const auto viewer
            = shownViewer(rowsFromAFewWords(2 * seed, 2000), rowsFromAFewWords(2 * seed + 1, 2000));
        QVERIFY(viewer);
        // Shared between the test and the thread that compares: the counters are atomic, the lists
        // are guarded by the mutex. It hides the fold Record of the same name within this
        // function.
        struct Record
        {
            std::atomic<int> onGuiThread {0};
            std::atomic<int> elsewhere {0};
            QMutex mutex;
            QStringList texts;
            QList<QDiffBulk> result;
        };
        // The comparing function holds a share of this as well, so a comparison that ends after a
        // failed check has left the test still writes to live memory.
        const auto record = std::make_shared<Record>();
        // Installed after the viewer's first comparison, so the counters see nothing but what the
        // typed key causes.
        viewer->_compare = [record](const QString &base, const QString &target) {
            QList<QDiffBulk> result = parse_diffs_to_difference_blocks(base, target);
            ++(QThread::currentThread() == qApp->thread() ? record->onGuiThread : record->elsewhere);
            const QMutexLocker lock(&record->mutex);
            record->texts = {base, target};
            record->result = result;
            return result;
        };
        const QList<QDiffBulk> before = viewer->comparison();
        // The timer's event, right after the viewer's own handling of it.
        int timerEvents = 0;
        bool shownAfterTimer = false;
        // Qt calls the receivers of a signal in the order they were connected, so this one runs
        // after the viewer's. At that moment the old comparison must still be shown and the new
        // one be on its way.
        connect(viewer->_throttleTimer, &QTimer::timeout, viewer.get(), [&] {
            ++timerEvents;
            shownAfterTimer = viewer->comparison() == before && viewer->_comparisonPending();
        });

        // Until the first wait below no event loop runs, so the next two checks see what the key's
        // own event did and nothing of the timer's.
        typeAt(viewer->_targetScrivane, 1000);
        QCOMPARE(viewer->comparison(), before);
        QCOMPARE(record->onGuiThread.load(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(timerEvents, 1, testlimits::waitMs);
        QVERIFY(shownAfterTimer);
        QCOMPARE(record->onGuiThread.load(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->_comparisonPending(), testlimits::waitMs);
        QCOMPARE(record->onGuiThread.load(), 0);
        // Exactly one comparison for one key: a second would mean that the work had been started
        // twice for the same text.
        QCOMPARE(record->elsewhere.load(), 1);
        const QMutexLocker lock(&record->mutex);
        // Compared with the raw texts as they are now, with the typed x in them, so a comparison
        // of the texts from before the key fails here.
        QCOMPARE(
            record->texts,
            QStringList({viewer->baseDocument()->rawPlainText(), viewer->targetDocument()->rawPlainText()}));
        QCOMPARE(viewer->comparison(), record->result);
        QCOMPARE(foldStateFault(*viewer), QString());
    }

    // While a comparison is being computed the viewer shows the former one, and
    // navigation, patching, fold mirroring and painting go on with it, on a machine
    // of one core too.
    void pendingComparison_viewerKeepsWorking()
    {
        // Qt's painting waits for threads of the global pool, which has one there.
        QThreadPool *pool = QThreadPool::globalInstance();
        // The former thread count is read when the guard is made, before it is lowered, and
        // restored on every way out, including a failed check, which returns at once. Other tests
        // in this process share the pool.
        const auto restore
            = qScopeGuard([pool, threads = pool->maxThreadCount()] { pool->setMaxThreadCount(threads); });
        pool->setMaxThreadCount(1);
        const auto viewer = shownViewer(numbered(40).join(u'\n'), changedAt(40, {10, 25}));
        QVERIFY(viewer);
        const auto gate = gateComparisons(*viewer);
        // Lets a held comparison go when a check fails and the function returns early. Being
        // declared after the viewer, the guard runs before the viewer is destroyed, so the
        // comparison is no longer held by then.
        const auto release = qScopeGuard([gate] { gate->releaseAll(); });
        const QList<QDiffBulk> shown = viewer->comparison();
        QCOMPARE(shown.size(), 2);
        QScrivane *target = viewer->_targetScrivane;
        typeAt(target, 35);
        QTRY_COMPARE_WITH_TIMEOUT(gate->started.load(), 1, testlimits::waitMs);
        QCOMPARE(viewer->comparison(), shown);
        // The comparison is under way, yet takes no thread of the global pool. If it held the
        // single one, the repaint() below could wait for it while the gate keeps it from ending.
        QCOMPARE(pool->activeThreadCount(), 0);

        // The cursor is on row 35, below the last difference shown, so going forward wraps round
        // to the first at 10 and then reaches 25.
        viewer->navigateDiff(true);
        QCOMPARE(target->textCursor().blockNumber(), 10);
        viewer->navigateDiff(true);
        QCOMPARE(target->textCursor().blockNumber(), 25);
        viewer->targetDocument()->foldRegion(11);
        QCOMPARE(hiddenBlocks(viewer->baseDocument()), range(12, 24));
        viewer->_foldAllAction->setChecked(true);
        // The stretches 0 to 9, 11 to 24 and 26 to 39 of the comparison shown, each without its
        // first row. Row 35 already differs but is still folded with the last one, since that
        // change is not in this comparison.
        QCOMPARE(hiddenBlocks(viewer->baseDocument()), range(1, 9) + range(12, 24) + range(27, 39));
        viewer->_foldAllAction->setChecked(false);
        QCOMPARE(hiddenBlocks(viewer->baseDocument()), QList<int> {});
        viewer->repaint();
        QVERIFY(viewer->patch(shown.first()));
        // The patch has given row 10 the base's text again, so what remains is the change at 25
        // and the typed x at 35.
        QStringList expected = numbered(40);
        expected[25] = QStringLiteral("changed 25");
        expected[35].prepend(u'x');
        QCOMPARE(viewer->toTargetPlainText(), expected.join(u'\n'));
        QCOMPARE(viewer->comparison(), shown);

        gate->releaseAll();
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->_comparisonPending(), testlimits::waitMs);
        QCOMPARE(viewer->comparison(),
                 parse_diffs_to_difference_blocks(viewer->toBasePlainText(), viewer->toTargetPlainText()));
        // Two again, but not the same two: row 10 has been patched and row 35 has been typed into.
        QCOMPARE(viewer->comparison().size(), 2);
        QCOMPARE(foldStateFault(*viewer), QString());
    }

    // A comparison overtaken while it is computed is never shown: by an edit, a
    // document put in its place, the host's refresh(), or the end of the viewer (and
    // of the documents).
    void pendingComparison_overtaken_data()
    {
        QTest::addColumn<QString>("by");
        QTest::newRow("typing") << "typing";
        QTest::newRow("another document") << "document";
        QTest::newRow("refresh") << "refresh";
        QTest::newRow("the viewer deleted") << "viewer";
        QTest::newRow("the viewer and its documents deleted") << "documents";
    }

    void pendingComparison_overtaken()
    {
        QFETCH(QString, by);
        QTextDocumentEx replacement;
        replacement.setPlainText(changedAt(20, {7}));
        // Declared before the viewer, as is the replacement, so that at the end of the function
        // the viewer goes first and the documents it shows are still there.
        auto baseDocument = std::make_unique<QTextDocumentEx>();
        auto targetDocument = std::make_unique<QTextDocumentEx>();
        auto viewer
            = std::make_unique<QPariscope>(baseDocument.get(), PLAIN_TEXT_FEATURES, targetDocument.get());
        viewer->setBasePlainText(changedAt(20, {}));
        viewer->setTargetPlainText(changedAt(20, {5}));
        viewer->resize(900, 400);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get(), testlimits::waitMs));
        viewer->refresh();
        const QList<Record> records = diffRecords(baseDocument.get());
        const auto gate = gateComparisons(*viewer);
        gate->givingNothing = 1;
        const auto release = qScopeGuard([gate] { gate->releaseAll(); });
        // Keeps each comparison as it was when its signal came, so one shown briefly and then
        // replaced is found as well.
        QList<QList<QDiffBulk>> shown;
        connect(viewer.get(), &QPariscope::comparisonChanged, this, [&] { shown << viewer->comparison(); });

        typeAt(viewer->_targetScrivane, 15);
        QTRY_COMPARE_WITH_TIMEOUT(gate->started.load(), 1, testlimits::waitMs);
        if (by == "typing") {
            typeAt(viewer->_targetScrivane, 12);
        } else if (by == "document") {
            viewer->setTargetDocument(&replacement);
        } else if (by == "refresh") {
            // The host's refresh() finishes within the call although the earlier comparison is
            // still held at the gate, so it cannot be waiting for that one.
            viewer->refresh();
            QVERIFY(!viewer->_comparisonPending());
        } else {
            // The viewer goes before its documents, as a host that owns them would do it.
            viewer.reset();
            if (by == "documents") {
                baseDocument.reset();
                targetDocument.reset();
            }
        }
        // Taken before the gate opens: in the "refresh" case nothing may be shown after this
        // point.
        const QList<QList<QDiffBulk>> shownBefore = shown;
        gate->releaseAll();
        QTRY_VERIFY_WITH_TIMEOUT(gate->finished >= 1, testlimits::waitMs);
        if (!viewer) {
            // The late result reaches nothing.
            QCoreApplication::sendPostedEvents();
            // A result handed over from another thread arrives as a posted event. Without running
            // the events here, the test could end before a late one had the chance to do harm.
            QCoreApplication::processEvents();
            if (baseDocument) {
                // This document has outlived the viewer. Its records must be those from before the
                // typing, and folding it must not call into the viewer that is gone.
                QCOMPARE(diffRecords(baseDocument.get()), records);
                baseDocument->foldAllRegions();
            }
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->_comparisonPending() && !viewer->_comparisonJob,
                                 testlimits::waitMs);
        // In each case that gets here the two texts differ, so a right comparison has at least one
        // bulk. An empty one among those shown can only be the overtaken result.
        for (const QList<QDiffBulk> &comparison : std::as_const(shown))
            QVERIFY(!comparison.isEmpty());
        // After the host's refresh() nothing new was left to compare. In the other cases a second
        // comparison had to start, of the changed text, and two are enough.
        if (by == "refresh")
            QCOMPARE(shown, shownBefore);
        else
            QCOMPARE(gate->started.load(), 2);
        QCOMPARE(viewer->comparison(),
                 parse_diffs_to_difference_blocks(viewer->baseDocument()->rawPlainText(),
                                                  viewer->targetDocument()->rawPlainText()));
        QCOMPARE(foldStateFault(*viewer), QString());
        // Ends the viewer while the documents are still alive, and also the list that the
        // connected lambda writes to.
        viewer.reset();
    }

    // Deleted while a refresh is pending and regions are folded; the documents the
    // host owns outlive it and fold on without reaching it.
    void deletedWithRefreshPendingAndRegionsFolded()
    {
        QTextDocumentEx base;
        QTextDocumentEx target;
        // The pointer turns null when the viewer is destroyed, which the check after the delete
        // relies on.
        QPointer<QPariscope> viewer = new QPariscope(&base, PLAIN_TEXT_FEATURES, &target);
        viewer->setBasePlainText(numbered(10).join(u'\n'));
        viewer->setTargetPlainText(changedAt(10, {5}));
        viewer->show();
        viewer->refresh();
        target.foldRegion(0);
        // The fold made on the target has reached the base, so both documents have folded regions
        // when the viewer goes.
        QVERIFY(base.foldRegionAt(0)->folded);
        viewer->setTargetPlainText(changedAt(10, {5, 8}));
        QVERIFY(viewer->_throttleTimer->isActive());
        delete viewer.data();
        QVERIFY(!viewer);
        // Runs the event loop for a while, so that a timer or posted call left over from the
        // viewer would fire here.
        QTest::qWait(60);
        // Each of these folds would be mirrored if the viewer were still connected, so they must
        // now act on their own document alone.
        target.unfoldRegion(0);
        base.foldAllRegions();

        // The same end for a viewer that was given no documents and so uses its own. The texts are
        // equal at first, which makes one region of ten rows to fold before the new text leaves a
        // refresh pending.
        auto *owned = new QPariscope();
        owned->setBasePlainText(numbered(10).join(u'\n'));
        owned->setTargetPlainText(numbered(10).join(u'\n'));
        owned->refresh();
        owned->targetDocument()->foldRegion(0);
        owned->setTargetPlainText(changedAt(10, {2}));
        delete owned;
        QTest::qWait(60);
    }
};

// Supplies main() with the application object that the widgets need. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPariscopeRefresh)
#include "tst_pariscope_refresh.moc"
