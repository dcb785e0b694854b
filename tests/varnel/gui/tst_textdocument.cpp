/*
 * Tests the text document's per-block data, its folding, the recorder that announces changes as
 * one edit record, and its raw reading of the text. Many expected results come from slow, plain
 * models kept here: expectedVisibility() derives hidden blocks from the fold records, and
 * wholeTextDifference() derives a record from two full texts. A recording test takes a guard,
 * changes the document inside the guard's scope and reads the signal after the scope ends, when
 * the announcement comes. The randomized tests mix these operations and check the document after
 * each step.
 */
#include "testlimits.h"
#include "varnel/errors.h"
#include "varnel/gui/textdocument.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <climits>
#include <functional>
#include <optional>
#include <random>

using namespace varnel;

namespace {

// The second kind of fold record, as the diff viewer keeps one.
class OtherFoldRegion : public QFoldRegion
{
public:
    using QFoldRegion::QFoldRegion;
    // A member the base record lacks. Reading 7 back through the document shows that the derived
    // object itself was kept, not a copy cut down to its base.
    int extra = 7;
};

// One letter per block, v for shown and a dash for hidden, so a whole fold state compares as a
// short string: "vv-v" means that block 2 alone is hidden.
QString visibility(const QTextDocument &document)
{
    QString flags;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        flags += b.isVisible() ? u'v' : u'-';
    return flags;
}

QString lines(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("line %1").arg(i);
    return list.join(u'\n');
}

// The visibility the fold records call for: hidden exactly where a folded region
// covers a block (its blocks after the first).
QString expectedVisibility(const QTextDocumentEx &document)
{
    const int total = document.blockCount();
    QString flags(total, u'v');
    for (int n = 0; n < total; ++n) {
        // Reads only the records, never a block's own flag, so the result does not depend on the
        // order in which regions were folded.
        const QFoldRegion *region = document.foldRegionAt(n);
        if (!region || !region->folded)
            continue;
        // Added in 64 bits because a count may be INT_MAX: on block 2 the sum would overflow an
        // int. The minimum then cuts the region at the last block.
        const qint64 end = std::min<qint64>(total, qint64(n) + region->blockCount);
        // Starts after the header, which its own region never hides. Letters are only ever turned
        // to dashes, so where regions overlap a block is hidden as soon as one folded region
        // covers it.
        for (qint64 i = n + 1; i < end; ++i)
            flags[i] = u'-';
    }
    return flags;
}

// Turns a character position into block and column by counting the breaks in front of it. In
// "one\ntwo", position 5 has one break before it and its line starts at 4, which gives block 1,
// column 1.
QTextPoint pointIn(const QString &text, int position)
{
    const int block = int(QStringView(text).left(position).count(u'\n'));
    // Position 0 is handled apart because a start index of -1 makes lastIndexOf() search from the
    // end of the text, which would find the last break instead of none.
    const int lineStart = position > 0 ? int(text.lastIndexOf(u'\n', position - 1)) + 1 : 0;
    return {block, position - lineStart};
}

// The record of a change found by comparing the whole texts: the stretch between
// their common prefix and common suffix, never splitting a surrogate pair.
QTextEditChange wholeTextDifference(const QString &before, const QString &after)
{
    const int oldLength = int(before.size());
    const int newLength = int(after.size());
    const int maxPrefix = std::min(oldLength, newLength);
    int prefix = 0;
    while (prefix < maxPrefix && before.at(prefix) == after.at(prefix))
        ++prefix;
    // Two different pairs can share their high surrogate, as U+1F600 and U+1F601 do. The prefix
    // would then end between the halves, so it gives the high one back to the change.
    if (prefix > 0 && before.at(prefix - 1).isHighSurrogate())
        --prefix;
    // The suffix may use only what the prefix left of the shorter text, or the two would overlap.
    // From "xababy" to "xabababy" the prefix takes 5 characters and leaves 1 for the suffix, so
    // "ab" counts as added at 5 wherever it was typed.
    int suffix = 0;
    while (suffix < maxPrefix - prefix
           && before.at(oldLength - 1 - suffix) == after.at(newLength - 1 - suffix))
        ++suffix;
    // The same rule at the other end: a suffix that starts with a low surrogate gives it back, so
    // that the change holds the whole pair.
    if (suffix > 0 && before.at(oldLength - suffix).isLowSurrogate())
        --suffix;
    const int oldEnd = oldLength - suffix;
    const int newEnd = newLength - suffix;
    // The start and the old end are located in the old text, the new end in the new one. The start
    // needs no second point, because the text in front of it is the same in both.
    return QTextEditChange(prefix, oldEnd, newEnd, pointIn(before, prefix), pointIn(before, oldEnd),
                           pointIn(after, newEnd), before.mid(prefix, oldEnd - prefix),
                           after.mid(prefix, newEnd - prefix));
}

// Both positions refer to the text before the change, so the record must be applied to exactly
// that text.
QString replayed(const QString &text, const QTextEditChange &change)
{
    return text.left(change.startCharacter) + change.addedText + text.mid(change.oldEndCharacter);
}

// Text as the document stores it once inserted: every kind of line break is one break.
QString asStored(QString text)
{
    // The two-character break goes first; otherwise the next replacement would turn "\r\n" into
    // two breaks. A line separator (U+2028) is not replaced, as it stays a character inside its
    // block.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// One step of the edit/fold operations, described for the table tests below.
struct FoldSetup
{
    int block;
    // Includes the header block: a count of 3 on block 1 covers blocks 1 to 3 and hides 2 and 3.
    int count;
    bool folded;
};

// Folds through foldRegion() rather than by setting the flag in the record, since a flag set in
// place hides nothing by itself. A region is folded before the next record is stored.
void setUpFolds(QTextDocumentEx &document, const QList<FoldSetup> &folds)
{
    for (const FoldSetup &fold : folds) {
        document.setBlockUserData(fold.block, QStringLiteral("fold"), QFoldRegionPtr::create(fold.count));
        if (fold.folded)
            document.foldRegion(fold.block);
    }
}

// One replacement of [from, to) by text, positions in the text as it is at that moment.
struct Edit
{
    // Counted in UTF-16 units, as cursor positions are. Equal values of from and to make a plain
    // insertion.
    int from;
    int to;
    QString text;
};

} // namespace

// The macro specializes a Qt template and so must stand at global scope; that is why the unnamed
// namespace closes here and opens again below. The types are declared so that they can be test
// table columns.
Q_DECLARE_METATYPE(QList<FoldSetup>)
Q_DECLARE_METATYPE(QList<Edit>)

namespace {

// Every match of pattern replaced, as one edit each, from the last to the first so
// that each edit's positions hold in the text it applies to.
QList<Edit> replaceAllEdits(const QString &text, const QString &pattern, const QString &with)
{
    QList<Edit> edits;
    const QRegularExpression expression(pattern);
    for (auto it = expression.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        // Prepending reverses the order of the matches. An edit near the end does not shift the
        // text in front of it, so the earlier matches keep the positions found in the untouched
        // text.
        edits.prepend({int(match.capturedStart()), int(match.capturedEnd()), with});
    }
    return edits;
}

// A text longer than the pieces in which the document is read.
QString longLines(int count, const QString &line)
{
    QString text;
    // The row number replaces each %1 in the line, so rows differ and a record placed one row off
    // would not match by chance.
    for (int i = 0; i < count; ++i)
        text += line.arg(i) + u'\n';
    // Drops the break after the last row, which would otherwise add an empty block.
    text.chop(1);
    return text;
}

} // namespace

class TestTextDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blockUserData_storesPerKeyAndBlock()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(3));
        const QDateTime when = QDateTime::fromSecsSinceEpoch(1000);
        document.setBlockUserData(1, QStringLiteral("timestamp"), when);
        // The same block is addressed once by number and once as a QTextBlock; both ways must
        // reach the same data.
        document.setBlockUserData(document.findBlockByNumber(1), QStringLiteral("fold"),
                                  QFoldRegionPtr::create(2));

        QCOMPARE(document.blockUserData(1, QStringLiteral("timestamp")).toDateTime(), when);
        QCOMPARE(
            document.blockUserData(document.findBlockByNumber(1), QStringLiteral("timestamp")).toDateTime(),
            when);
        QVERIFY(!document.blockUserData(0, QStringLiteral("timestamp")).isValid());
        // The default is returned only for a value that is not there; without a default the result
        // is an invalid QVariant.
        QCOMPARE(document.blockUserData(0, QStringLiteral("timestamp"), 42).toInt(), 42);

        // Storing an invalid QVariant removes the value under that key alone, so the fold record
        // on the same block must survive.
        document.setBlockUserData(1, QStringLiteral("timestamp"), QVariant());
        QVERIFY(!document.blockUserData(1, QStringLiteral("timestamp")).isValid());
        QVERIFY(document.foldRegionAt(1));
    }

    void blockUserData_outOfRangeIsIgnored()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(2));
        // A number outside 0 to 1 stores nothing here, reading it gives the default, and folding
        // it changes no block. Callers may thus pass a stale block number.
        document.setBlockUserData(5, QStringLiteral("fold"), QFoldRegionPtr::create(2));
        document.setBlockUserData(-1, QStringLiteral("timestamp"), 1);
        QCOMPARE(document.blockUserData(5, QStringLiteral("fold"), 3).toInt(), 3);
        QVERIFY(!document.foldRegionAt(5));
        document.foldRegion(5);
        document.unfoldRegion(-3);
        QCOMPARE(visibility(document), QStringLiteral("vv"));

        QTextDocumentEx other;
        other.setPlainText(lines(2));
        // The block is valid but belongs to the other document. Its number 0 exists here too, so
        // going by the number alone would store the value on the wrong text.
        document.setBlockUserData(other.findBlockByNumber(0), QStringLiteral("timestamp"), 1);
        QVERIFY(!document.blockUserData(0, QStringLiteral("timestamp")).isValid());
    }

    void foldRecord_onlyAsARegionPointer()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(3));
        // A derived pointer in a QVariant would be unreadable as a fold record.
        QVERIFY_THROWS_EXCEPTION(
            TypeError,
            document.setBlockUserData(0, QStringLiteral("fold"),
                                      QVariant::fromValue(QSharedPointer<OtherFoldRegion>::create(2))));
        // A plain number is refused as well: under the fold key the document takes a region
        // pointer or, to remove the record, an invalid QVariant.
        QVERIFY_THROWS_EXCEPTION(TypeError,
                                 document.setBlockUserData(0, QStringLiteral("fold"), QVariant(2)));
        // A refused value must leave nothing behind, so the throw has to come before anything is
        // stored.
        QVERIFY(!document.foldRegionAt(0));

        document.setBlockUserData(0, QStringLiteral("fold"), QVariant::fromValue(QFoldRegionPtr::create(2)));
        QVERIFY(document.foldRegionAt(0));
        document.setBlockUserData(0, QStringLiteral("fold"), QVariant());
        QVERIFY(!document.foldRegionAt(0));
    }

    void foldRecord_isHandedOutItself()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(5));
        document.setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr::create(3));

        // The variant holds a shared pointer to the stored record, not a copy. Writing 4 through
        // it therefore changes what foldRegion() reads next: blocks 1 to 3 are hidden, not just 1
        // and 2.
        document.blockUserData(0, QStringLiteral("fold")).value<QFoldRegionPtr>()->blockCount = 4;
        QCOMPARE(document.foldRegionAt(0)->blockCount, 4);
        document.foldRegion(0);
        QCOMPARE(visibility(document), QStringLiteral("v---v"));
    }

    void foldRecord_kindsAreToldApart()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(6));
        document.setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr::create(2));
        // Passed directly, without a QVariant around it, the derived pointer is accepted and the
        // record keeps its dynamic type.
        document.setBlockUserData(3, QStringLiteral("fold"), QSharedPointer<OtherFoldRegion>::create(3));

        QVERIFY(!dynamic_cast<OtherFoldRegion *>(document.foldRegionAt(0)));
        auto *other = dynamic_cast<OtherFoldRegion *>(document.foldRegionAt(3));
        QVERIFY(other);
        QCOMPARE(other->extra, 7);

        // Folding works through the base record: 3 blocks from block 3 hide 4 and 5, and the flag
        // is set in the derived object.
        document.foldRegion(3);
        QVERIFY(other->folded);
        QCOMPARE(visibility(document), QStringLiteral("vvvv--"));
    }

    void fold_emitsOnlyOnChange()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(4));
        // The test keeps its own pointer to the record, so it can watch the flag that the document
        // sets.
        auto region = QFoldRegionPtr::create(3);
        document.setBlockUserData(1, QStringLiteral("fold"), region);
        QSignalSpy spy(&document, &QTextDocumentEx::foldPerformed);

        document.foldRegion(document.findBlockByNumber(1));
        QVERIFY(region->folded);
        QCOMPARE(visibility(document), QStringLiteral("vv--"));
        QCOMPARE(spy.size(), 1);
        // The signal carries the kind of operation and the header's number, here block 1, not the
        // range of hidden blocks.
        QCOMPARE(spy.at(0).at(0).value<QTextFoldOp>(), QTextFoldOp(QTextFoldOp::Type::Fold, 1));

        document.foldRegion(1); // already folded
        // Asking to fold a block without a record must be silent, even though the block right
        // after it has one.
        document.foldRegion(0); // starts no region
        document.unfoldRegion(2); // starts no region
        QCOMPARE(spy.size(), 1);

        document.unfoldRegion(1);
        QVERIFY(!region->folded);
        QCOMPARE(visibility(document), QStringLiteral("vvvv"));
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).value<QTextFoldOp>(), QTextFoldOp(QTextFoldOp::Type::Unfold, 1));
        // A second unfolding changes nothing and must not emit, just like the second folding
        // above.
        document.unfoldRegion(1);
        QCOMPARE(spy.size(), 2);
    }

    void fold_regionPastTheEndIsClamped()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(3));
        // Ten blocks from block 1 would reach block 10, but the text ends at block 2, so only that
        // one is hidden.
        document.setBlockUserData(1, QStringLiteral("fold"), QFoldRegionPtr::create(10));
        document.foldRegion(1);
        QCOMPARE(visibility(document), QStringLiteral("vv-"));
    }

    void fold_nestedRegionsKeepTheirState()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(8));
        // The outer region covers blocks 0 to 6 and the inner one 2 to 4, so block 7 lies outside
        // both and stays shown throughout.
        auto outer = QFoldRegionPtr::create(7);
        auto inner = QFoldRegionPtr::create(3);
        document.setBlockUserData(0, QStringLiteral("fold"), outer);
        document.setBlockUserData(2, QStringLiteral("fold"), inner);

        document.foldRegion(2);
        QCOMPARE(visibility(document), QStringLiteral("vvv--vvv"));
        document.foldRegion(0);
        // Block 2, the inner header, is now hidden as well: a header is exempt only from its own
        // region.
        QCOMPARE(visibility(document), QStringLiteral("v------v"));
        // Unfolding the outer region leaves the folded inner one folded.
        document.unfoldRegion(0);
        QCOMPARE(visibility(document), QStringLiteral("vvv--vvv"));
        // An inner region inside a folded outer one stays hidden when unfolded.
        document.foldRegion(0);
        // The record changes although no block does. The inner region's state has to be remembered
        // for when the outer one opens.
        document.unfoldRegion(2);
        QVERIFY(!inner->folded);
        QCOMPARE(visibility(document), QStringLiteral("v------v"));
    }

    void foldAll_andUnfoldAll()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(7));
        auto first = QFoldRegionPtr::create(3);
        auto second = QFoldRegionPtr::create(2);
        // The regions cover blocks 0 to 2 and 4 to 5. Blocks 3 and 6 belong to neither and must
        // stay shown.
        document.setBlockUserData(0, QStringLiteral("fold"), first);
        document.setBlockUserData(4, QStringLiteral("fold"), second);
        QSignalSpy spy(&document, &QTextDocumentEx::foldPerformed);

        document.foldAllRegions();
        QVERIFY(first->folded && second->folded);
        QCOMPARE(visibility(document), QStringLiteral("v--vv-v"));
        // Folding both regions counts as one operation, so there is one signal and not one per
        // region.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<QTextFoldOp>().op, QTextFoldOp::Type::FoldAll);
        // With both regions folded there is nothing left to change, so no further signal comes.
        document.foldAllRegions();
        QCOMPARE(spy.size(), 1);

        document.unfoldAllRegions();
        QVERIFY(!first->folded && !second->folded);
        QCOMPARE(visibility(document), QStringLiteral("vvvvvvv"));
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).value<QTextFoldOp>().op, QTextFoldOp::Type::UnfoldAll);
    }

    // The order in which overlapping regions are folded and unfolded never leaves a
    // block hidden that no folded region covers, nor shows one that one covers.
    void fold_overlappingRegionsFollowTheRecords_data()
    {
        QTest::addColumn<QString>("steps");
        // "F1" folds the region on block 1, "U1" unfolds it, "A" folds all, "N" unfolds all.
        QTest::newRow("unfold the covered one first") << "F1 F3 U3 U1";
        // After U1 blocks 2 and 3 must show again while 4 to 6 stay hidden by the second region.
        QTest::newRow("unfold the covering one first") << "F1 F3 U1 U3";
        QTest::newRow("fold the covered one first") << "F3 F1 U3 U1";
        // After U3 block 3 must still be hidden: it heads the region just opened, but it is also
        // the last block of the first region, which is still folded.
        QTest::newRow("all, then one by one") << "A U3 U1";
        QTest::newRow("one by one, then all") << "F3 F1 N";
        QTest::newRow("mixed") << "F1 A U1 F1 N F3 U3";
    }

    void fold_overlappingRegionsFollowTheRecords()
    {
        QFETCH(QString, steps);
        QTextDocumentEx document;
        document.setPlainText(lines(8));
        // Blocks 1-3 and 3-6: the second starts on the last block of the first.
        setUpFolds(document, {{1, 3, false}, {3, 4, false}});
        // A step is a letter followed by a block number. For "A" and "N" the number part is empty
        // and reads as 0, which those branches do not use.
        for (const QString &step : steps.split(u' ')) {
            const int block = step.mid(1).toInt();
            if (step == u"A")
                document.foldAllRegions();
            else if (step == u"N")
                document.unfoldAllRegions();
            else if (step.startsWith(u'F'))
                document.foldRegion(block);
            else
                document.unfoldRegion(block);
            // Compared after each step, not just at the end, because a wrong state in the middle
            // could be covered up by a later step.
            QCOMPARE(visibility(document), expectedVisibility(document));
        }
    }

    // A record changed in place or replaced is followed on the next fold-all or
    // unfold-all, even when no region changes its state then (which emits nothing).
    void foldAll_recomputesWhenNoRecordChanges()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(6));
        auto region = QFoldRegionPtr::create(3);
        document.setBlockUserData(1, QStringLiteral("fold"), region);
        QSignalSpy spy(&document, &QTextDocumentEx::foldPerformed);

        // The test writes the flag itself, so the document cannot know of it yet. Folding all then
        // finds the region folded already, emits nothing, but still has to hide blocks 2 and 3.
        region->folded = true; // in place: nothing hidden yet
        QCOMPARE(visibility(document), QStringLiteral("vvvvvv"));
        document.foldAllRegions();
        QCOMPARE(visibility(document), QStringLiteral("vv--vv"));
        region->folded = false;
        document.unfoldAllRegions();
        QCOMPARE(visibility(document), QStringLiteral("vvvvvv"));
        QCOMPARE(spy.size(), 0);
    }

    // The count of a folded record changed in place: the blocks it no longer covers
    // show, those it now covers hide, nested records still count.
    void updateFoldVisibility_followsARecordChangedInPlace()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(8));
        // The first region hides blocks 2 to 5; the second, on block 6, hides 7. They do not
        // overlap until the first one grows to 7 blocks.
        setUpFolds(document, {{1, 5, true}, {6, 2, true}});
        QCOMPARE(visibility(document), QStringLiteral("vv----v-"));
        QFoldRegion *region = document.foldRegionAt(1);
        QSignalSpy spy(&document, &QTextDocumentEx::foldPerformed);

        region->blockCount = 3;
        // The number passed is the count before the change. The record holds only the new count of
        // 3, so without the old 5 the call could not tell that blocks 4 and 5 may need to show
        // again.
        document.updateFoldVisibility(document.findBlockByNumber(1), 5);
        QCOMPARE(visibility(document), QStringLiteral("vv--vvv-"));
        region->blockCount = 7;
        // Growing from 3 to 7 reaches past the old range: blocks 4 to 7 have to be hidden too,
        // including the header of the second region.
        document.updateFoldVisibility(document.findBlockByNumber(1), 3);
        QCOMPARE(visibility(document), QStringLiteral("vv------"));
        region->blockCount = 2;
        document.updateFoldVisibility(document.findBlockByNumber(1), 7);
        // Blocks 3 to 6 are shown again, but block 7 is not: the second region, still folded,
        // covers it.
        QCOMPARE(visibility(document), QStringLiteral("vv-vvvv-"));
        document.updateFoldVisibility(QTextBlock(), 3); // no block: nothing
        // Bringing the blocks in line with a record is not a fold operation, so none of these
        // calls may emit.
        QCOMPARE(spy.size(), 0);
    }

    void setBlockUserData_newRecordDecidesVisibility()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(6));
        setUpFolds(document, {{1, 4, true}});
        QCOMPARE(visibility(document), QStringLiteral("vv---v"));

        // An unfolded record in place of the folded one shows its blocks again.
        document.setBlockUserData(1, QStringLiteral("fold"), QFoldRegionPtr::create(4));
        QCOMPARE(visibility(document), QStringLiteral("vvvvvv"));
        // A folded one hides them; no record at all shows them.
        auto folded = QFoldRegionPtr::create(2);
        // Set before the record is handed over: storing a record that is already folded must hide
        // its blocks without a call to foldRegion().
        folded->folded = true;
        document.setBlockUserData(1, QStringLiteral("fold"), folded);
        QCOMPARE(visibility(document), QStringLiteral("vv-vvv"));
        document.setBlockUserData(1, QStringLiteral("fold"), QVariant());
        QCOMPARE(visibility(document), QStringLiteral("vvvvvv"));
    }

    // A record "to the end" has a count near INT_MAX.
    void fold_recordToTheEnd_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("all");
        QTest::newRow("INT_MAX, one") << INT_MAX << false;
        QTest::newRow("INT_MAX, all") << INT_MAX << true;
        // From block 2 this count also passes the largest int, by one, so both values check that
        // the end of the region is computed without overflow.
        QTest::newRow("INT_MAX - 1, one") << INT_MAX - 1 << false;
        QTest::newRow("INT_MAX - 1, all") << INT_MAX - 1 << true;
    }

    void fold_recordToTheEnd()
    {
        QFETCH(int, count);
        QFETCH(bool, all);
        QTextDocumentEx document;
        document.setPlainText(lines(5));
        document.setBlockUserData(2, QStringLiteral("fold"), QFoldRegionPtr::create(count));
        all ? document.foldAllRegions() : document.foldRegion(2);
        QCOMPARE(visibility(document), QStringLiteral("vvv--"));
        // The cursor stands at the start of block 4, so the break leaves that block empty and
        // moves its text to a new block 5. A region that runs to the end must hide the new block
        // as well.
        QTextCursor(document.findBlockByNumber(4)).insertText(QStringLiteral("\nmore"));
        QCOMPARE(visibility(document), QStringLiteral("vvv---"));
        all ? document.unfoldAllRegions() : document.unfoldRegion(2);
        QCOMPARE(visibility(document), QStringLiteral("vvvvvv"));
    }

    // Qt keeps a block's hidden flag on whichever block survives an edit; the
    // document brings the changed blocks back in line with the records.
    void edit_visibilityFollowsTheRecords_data()
    {
        QTest::addColumn<QList<FoldSetup>>("folds");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to"); // -1: the end
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("expected");
        const int block3 = 21; // lines(6): "line N" is 7 characters with its break
        QTest::newRow("select all and type, region to the last line")
            << QList<FoldSetup> {{2, 4, true}} << 0 << -1 << "x"
            << "v";
        QTest::newRow("delete a folded header line") << QList<FoldSetup> {{2, 3, true}} << 14 << block3 << ""
                                                     << "vvvvv";
        QTest::newRow("delete the line in front of a folded header")
            << QList<FoldSetup> {{2, 3, true}} << 7 << 14 << ""
            << "vv--v";
        QTest::newRow("delete a hidden line: the region takes the next one")
            << QList<FoldSetup> {{1, 3, true}} << 14 << block3 << ""
            << "vv--v";
        QTest::newRow("split a hidden line") << QList<FoldSetup> {{1, 3, true}} << 16 << 16 << "\n"
                                             << "vv--vvv";
        QTest::newRow("join the folded header with its first hidden line")
            << QList<FoldSetup> {{1, 3, true}} << 13 << 14 << ""
            << "vv--v";
        QTest::newRow("type into a shown line after a region")
            << QList<FoldSetup> {{0, 2, true}} << 30 << 30 << "abc\ndef"
            << "v-vvvvv";
        QTest::newRow("replace across two regions")
            << QList<FoldSetup> {{0, 2, true}, {3, 2, true}} << 5 << 25 << "x\ny"
            << "v-vv";
    }

    void edit_visibilityFollowsTheRecords()
    {
        QFETCH(QList<FoldSetup>, folds);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, inserted);
        QFETCH(QString, expected);

        QPlainTextEdit editor;
        // The editor is the parent and deletes the document.
        auto *document = new QTextDocumentEx(&editor);
        document->setPlainText(lines(6));
        editor.setDocument(document);
        setUpFolds(*document, folds);
        QTextCursor cursor(document);
        cursor.setPosition(from);
        // characterCount() includes the final block separator, so the last cursor position is one
        // less: 41 for this text.
        cursor.setPosition(to < 0 ? document->characterCount() - 1 : to, QTextCursor::KeepAnchor);
        cursor.insertText(inserted);
        QCOMPARE(visibility(*document), expectedVisibility(*document));
        // The model above reads the records as the document has them after the edit; the literal
        // also pins which records must have survived.
        QCOMPARE(visibility(*document), expected);
        // The editor's layout follows: shown blocks take room, hidden ones none.
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
            // Asks the layout and not the block, because a block's flag can be right while the
            // layout still holds the height from before the edit.
            const QRectF rect = document->documentLayout()->blockBoundingRect(b);
            QCOMPARE(rect.height() > 0, b.isVisible());
        }
    }

    void fold_hidesLinesInAnEditor()
    {
        QPlainTextEdit editor;
        auto *document = new QTextDocumentEx(&editor);
        document->setPlainText(lines(10));
        editor.setDocument(document);
        editor.resize(300, 400);
        editor.show();
        // Five blocks from block 2 put 3 to 6 out of sight. The region is folded before the window
        // is exposed, so the first painting already meets hidden blocks.
        document->setBlockUserData(2, QStringLiteral("fold"), QFoldRegionPtr::create(5));
        document->foldRegion(2);
        QVERIFY(QTest::qWaitForWindowExposed(&editor, testlimits::waitMs));
        // Block 7 now lies right below block 2.
        const QRectF below
            = editor.document()->documentLayout()->blockBoundingRect(document->findBlockByNumber(7));
        const QRectF folded
            = editor.document()->documentLayout()->blockBoundingRect(document->findBlockByNumber(3));
        QCOMPARE(folded.height(), 0.0);
        QVERIFY(below.height() > 0);
    }

    void recorder_announcesUndoAndRedo_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removeCount");
        QTest::addColumn<QString>("inserted");

        QTest::newRow("insert in a line") << "hello\nworld" << 2 << 0 << "XY";
        QTest::newRow("insert a break") << "hello\nworld" << 8 << 0 << "a\nb";
        // Six characters from position 2 are "e\ntwo\n", so two breaks go and "onthree" is left.
        // Undo has to bring both blocks back.
        QTest::newRow("remove across blocks") << "one\ntwo\nthree" << 2 << 6 << "";
        QTest::newRow("replace") << "abc\ndef" << 1 << 4 << "Z";
        // The inserted pair and the one behind it begin with the same high surrogate, so the undo
        // record must start at 1, in front of the pair, and not at 2, inside it.
        QTest::newRow("surrogates") << QString::fromUtf16(u"a\U0001F600b") << 1 << 0
                                    << QString::fromUtf16(u"\U0001F601");
    }

    void recorder_announcesUndoAndRedo()
    {
        QFETCH(QString, initial);
        QFETCH(int, position);
        QFETCH(int, removeCount);
        QFETCH(QString, inserted);

        QTextDocumentEx document;
        document.setPlainText(initial);
        // Leaves the edit block below as the only step that undo can take back.
        document.clearUndoRedoStacks();
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + removeCount, QTextCursor::KeepAnchor);
        // Puts the removal and the insertion into one undo step; otherwise a single undo would
        // restore only half of the edit.
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertText(inserted);
        cursor.endEditBlock();
        // The undo record's start and old end refer to this text, the one in front of the undo.
        const QString edited = document.rawPlainText();
        QSignalSpy spy(&document, &QTextDocumentEx::textEditChanged);

        {
            // The guard must be held in a variable, since its destruction makes the announcement.
            // A result that is not kept would end the recording before undo() runs.
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
            document.undo();
            QCOMPARE(spy.size(), 0); // announced when the scope ends
        }
        QCOMPARE(spy.size(), 1);
        const auto undo = spy.at(0).at(0).value<QTextEditChange>();
        QCOMPARE(document.rawPlainText(), initial);
        // Apply the announced change to the edited text: it must give the text as it is now.
        QCOMPARE(edited.left(undo.startCharacter) + undo.addedText + edited.mid(undo.oldEndCharacter),
                 initial);
        QCOMPARE(edited.mid(undo.startCharacter, undo.oldEndCharacter - undo.startCharacter),
                 undo.removedText);
        QCOMPARE(undo.newEndCharacter, undo.startCharacter + undo.addedText.size());
        // The document has the new text by now, so its own blocks can confirm the start and the
        // new end. The old end cannot be looked up here, as it refers to text that is gone.
        const QTextBlock startBlock = document.findBlock(undo.startCharacter);
        QCOMPARE(undo.startPoint,
                 QTextPoint(startBlock.blockNumber(), undo.startCharacter - startBlock.position()));
        const QTextBlock endBlock = document.findBlock(undo.newEndCharacter);
        QCOMPARE(undo.newEndPoint,
                 QTextPoint(endBlock.blockNumber(), undo.newEndCharacter - endBlock.position()));

        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
            document.redo();
        }
        QCOMPARE(spy.size(), 2);
        const auto redo = spy.at(1).at(0).value<QTextEditChange>();
        QCOMPARE(initial.left(redo.startCharacter) + redo.addedText + initial.mid(redo.oldEndCharacter),
                 edited);
        // Redo is the mirror of undo: what one adds the other removes, and the point where undo
        // ended is the old end of redo.
        QCOMPARE(redo.removedText, undo.addedText);
        QCOMPARE(redo.addedText, undo.removedText);
        QCOMPARE(redo.oldEndPoint, undo.newEndPoint);
    }

    // One undo step that changed two places apart is announced as one change
    // spanning both, as the editor's undo of an indentation does.
    void recorder_oneChangeForAnEditBlockOfSeveralPlaces()
    {
        QPlainTextEdit editor;
        auto *document = new QTextDocumentEx(&editor);
        editor.setDocument(document);
        document->setPlainText(QStringLiteral("one\ntwo\nthree\nfour"));
        document->clearUndoRedoStacks();
        QTextCursor cursor(document);
        // Both insertions belong to one edit block, so one undo takes them back together.
        cursor.beginEditBlock();
        cursor.setPosition(document->findBlockByNumber(1).position());
        cursor.insertText(QStringLiteral("    "));
        // Looked up after the first insertion, so the position already counts the four spaces
        // added to block 1.
        cursor.setPosition(document->findBlockByNumber(3).position());
        cursor.insertText(QStringLiteral("    "));
        cursor.endEditBlock();
        QSignalSpy spy(document, &QTextDocumentEx::textEditChanged);

        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(document);
            // Undo comes from the widget here, so the recorder must also hear of changes that were
            // not asked for on the document itself.
            editor.undo();
        }
        QCOMPARE(spy.size(), 1);
        const auto change = spy.at(0).at(0).value<QTextEditChange>();
        QCOMPARE(change.startPoint, QTextPoint(1, 0));
        // The old end lies behind the four spaces in block 3 and the new end in front of "four",
        // so the unchanged "two\nthree\n" in between is part of both texts.
        QCOMPARE(change.oldEndPoint, QTextPoint(3, 4));
        QCOMPARE(change.newEndPoint, QTextPoint(3, 0));
        QCOMPARE(change.removedText, QStringLiteral("    two\nthree\n    "));
        QCOMPARE(change.addedText, QStringLiteral("two\nthree\n"));
    }

    // The recorder looks only where the document changed, yet announces the very
    // record that comparing the whole texts gives.
    void recorder_recordsMatchTheWholeTextComparison_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QList<Edit>>("edits"); // one undo step
        const QString pair = QString::fromUtf16(u"\U0001F600");
        const QString other = QString::fromUtf16(u"\U0001F601");
        // Each edit's positions count the ones before it: 13 includes the four spaces put in at 4,
        // and 26 includes both earlier insertions. In the initial text they would be 9 and 18.
        QTest::newRow("several blocks in one step")
            << "one\ntwo\nthree\nfour\nfive"
            << QList<Edit> {{4, 4, "    "}, {13, 13, "    "}, {26, 26, "  "}};
        // The first edit joins the lines to "onetwo"; the second then replaces its last letter by
        // two breaks. The number of blocks falls and rises again within one step.
        QTest::newRow("join and split blocks")
            << "one\ntwo\nthree" << QList<Edit> {{3, 4, ""}, {5, 6, "\n\n"}};
        QTest::newRow("a pair in front of an equal high surrogate")
            << QStringLiteral("a") + pair + QStringLiteral("b") << QList<Edit> {{1, 1, other}};
        // Only the low halves differ, so the common prefix would be 3 and must go back to 2, where
        // the second pair starts.
        QTest::newRow("a pair replaced by a pair") << pair + pair << QList<Edit> {{2, 4, other}};
        QTest::newRow("a pair after a pair") << QStringLiteral("a") + pair << QList<Edit> {{3, 3, pair}};
        // Undo removes the "ab" typed at 1, but by the rule of the longest prefix the record has
        // to place it at 5, outside the stretch that the edit touched.
        QTest::newRow("repeated text beyond the change") << "xababy" << QList<Edit> {{1, 1, "ab"}};
        // The break goes in at 2, yet the texts first differ behind the whole run of breaks, at 6,
        // so the recorder has to look on past the changed block.
        QTest::newRow("a break among empty lines") << "a\n\n\n\n\nb" << QList<Edit> {{2, 2, "\n"}};
        QTest::newRow("the whole text replaced") << "one\ntwo\nthree" << QList<Edit> {{0, 13, "x"}};
        QTest::newRow("the end removed") << "one\ntwo" << QList<Edit> {{3, 7, ""}};
        QTest::newRow("typed into an empty document") << "" << QList<Edit> {{0, 0, "hello\nworld"}};
        QTest::newRow("everything removed") << "hello\nworld" << QList<Edit> {{0, 11, ""}};
        // The inserted text is stored as two breaks, the paragraph separator and the "\r\n" pair.
        // The line separator further on stays as it is and must not count as a break.
        QTest::newRow("special characters") << QString::fromUtf16(u"a\u00a0b\u2028c")
                                            << QList<Edit> {{1, 2, QString::fromUtf16(u"\u2029\r\n")}};

        // Steps over more text than one piece of reading, with their changes spread.
        const QString code = longLines(4000, QStringLiteral("    value_%1 = item(%1) + other  # note"));
        QTest::newRow("long: replace-all")
            << code << replaceAllEdits(code, QStringLiteral("\\bitem\\b"), "entry");
        // Each match adds two breaks, because "\r\n" is stored as one. The row count grows by 8000
        // in a single step.
        QTest::newRow("long: replace-all adding rows")
            << code << replaceAllEdits(code, QStringLiteral("\\bother\\b"), "(\nother\r\n)");
        // Removes "note" and its break in front of rows whose number ends in 7, which joins 400
        // rows to the one before them.
        QTest::newRow("long: replace-all removing rows")
            << code << replaceAllEdits(code, QStringLiteral("note\n(?=    value_\\d*7 )"), "");
        QTest::newRow("long: paste across lines")
            << code << QList<Edit> {{25, 25, longLines(3000, QStringLiteral("pasted %1\tline"))}};
        QTest::newRow("long: deletion across rows") << code << QList<Edit> {{30, 150000, ""}};
        // The second edit starts at 200000, beyond the end of the initial text; it fits only
        // because the first one has put in more than 37,000 characters by then.
        QTest::newRow("long: line breaks of every kind")
            << code
            << QList<Edit> {{10, 10, longLines(3000, QString::fromUtf16(u"a%1\r\nb\u2029c\rd\u2028"))},
                            {200000, 200020, "\n"}};
        const QString pairs = QString::fromUtf16(u"\U0001F600").repeated(40000);
        // The leading letter moves the pairs to odd positions, so a cut at any even position
        // inside the run falls between two halves. The edits at 40001 and 80001 lie on pair
        // borders.
        QTest::newRow("long: surrogate pairs across pieces")
            << u'x' + pairs + u'y' << QList<Edit> {{0, 1, "z"}, {40001, 40003, other}, {80001, 80001, pair}};
    }

    void recorder_recordsMatchTheWholeTextComparison()
    {
        QFETCH(QString, initial);
        QFETCH(QList<Edit>, edits);
        QTextDocumentEx document;
        document.setPlainText(initial);
        document.clearUndoRedoStacks();
        QTextCursor cursor(&document);
        // One edit block makes the edits a single undo step, so one record has to cover them
        // together.
        cursor.beginEditBlock();
        for (const Edit &edit : edits) {
            cursor.setPosition(edit.from);
            cursor.setPosition(edit.to, QTextCursor::KeepAnchor);
            cursor.insertText(edit.text);
        }
        cursor.endEditBlock();
        QSignalSpy spy(&document, &QTextDocumentEx::textEditChanged);

        // The second round starts from text that undo and redo have rebuilt, and so checks that
        // the first round left the recorder's view of the document in order.
        for (int round = 0; round < 2; ++round) {
            for (const bool undo : {true, false}) {
                const QString before = document.rawPlainText();
                {
                    auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
                    undo ? document.undo() : document.redo();
                }
                QCOMPARE(spy.size(), 1);
                // Taking the record out empties the spy, so that the count of 1 holds again in the
                // next pass.
                QCOMPARE(spy.takeFirst().at(0).value<QTextEditChange>(),
                         wholeTextDifference(before, document.rawPlainText()));
            }
        }
    }

    // Changes that the document cannot place (replacing the whole text, changes made
    // while its signals are blocked) and changes that leave the text as it was.
    void recorder_wholeTextReplacedOrUnchanged()
    {
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("one\ntwo"));
        QSignalSpy spy(&document, &QTextDocumentEx::textEditChanged);
        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
            QTextCursor(&document).insertText(QStringLiteral("zero\n"));
            // Follows an ordinary insertion in the same scope. The single record must span from
            // the text at the start of the scope to the text at its end, with no trace of "zero".
            document.setPlainText(QStringLiteral("one\nthree"));
        }
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.takeFirst().at(0).value<QTextEditChange>(),
                 wholeTextDifference(QStringLiteral("one\ntwo"), QStringLiteral("one\nthree")));
        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
            QTextCursor cursor(&document);
            cursor.setPosition(1);
            cursor.setPosition(2, QTextCursor::KeepAnchor);
            // Replaces the letter by itself: the document is edited, but its text is equal before
            // and after, so nothing may be announced.
            cursor.insertText(QStringLiteral("n"));
        }
        QCOMPARE(spy.size(), 0);

        // With its signals blocked the document hears of nothing while it changes.
        QTextCursor(&document).insertText(QStringLiteral("zero\n"));
        document.blockSignals(true);
        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
            document.undo();
            // Unblocked while the guard still lives, because the announcement is itself a signal
            // of this document and would be lost otherwise.
            document.blockSignals(false);
        }
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.takeFirst().at(0).value<QTextEditChange>(),
                 wholeTextDifference(QStringLiteral("zero\none\nthree"), QStringLiteral("one\nthree")));
        // ... nor of a change between two recorders that keeps the text's length.
        document.blockSignals(true);
        QTextCursor cursor(&document);
        cursor.setPosition(0);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        // Three letters for three, and unheard: comparing lengths cannot show that the text has
        // changed, so the recorder's starting text must not come from an older reading.
        cursor.insertText(QStringLiteral("ONE"));
        document.blockSignals(false);
        const QString before = document.rawPlainText();
        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
            document.undo();
        }
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.takeFirst().at(0).value<QTextEditChange>(),
                 wholeTextDifference(before, document.rawPlainText()));
    }

    // Seeded random edits, folds, undo and redo: after every step the announced
    // records, replayed on a copy of the text, give the document's text; each is the
    // record that comparing the whole texts gives; and the blocks' visibility
    // follows the fold records.
    void randomized_recordsAndVisibility()
    {
        // The fixed seed repeats the same run each time, so a step number in a failure message
        // leads back to the same operations.
        std::mt19937 random(16);
        // Gives 0 to n - 1. The bound must be above 0, since the remainder by 0 is undefined;
        // hence the calls with size + 1 where a text may be empty.
        const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        const QStringList pieces = {QStringLiteral("a"),
                                    QStringLiteral("word"),
                                    QStringLiteral(" "),
                                    QStringLiteral("\t"),
                                    QStringLiteral("\n"),
                                    QStringLiteral("\r\n"),
                                    QStringLiteral("\r"),
                                    QStringLiteral("line\n"),
                                    QString::fromUtf16(u"\u00a0"),
                                    QString::fromUtf16(u"\u2028"),
                                    QString::fromUtf16(u"\u2029"),
                                    QString::fromUtf16(u"\U0001F600"),
                                    QString::fromUtf16(u"\U0001F601")};
        const QList<int> counts = {1, 2, 3, 5, 8, INT_MAX};

        QTextDocumentEx document;
        document.setPlainText(lines(12));
        // The copy that the records are replayed on. It is never read from the document again, so
        // one wrong record would show in later steps too.
        QString text = document.rawPlainText();
        QList<QTextEditChange> announced;
        connect(&document, &QTextDocumentEx::textEditChanged, this,
                [&announced](const QTextEditChange &change) { announced.append(change); });
        QElapsedTimer clock;
        clock.start();
        for (int step = 0; step < 3000; ++step) {
            const QString before = document.rawPlainText();
            const int op = pick(100);
            // Stays true for the fold steps, which take no guard: their text is equal before and
            // after, so the check below demands that they announce nothing.
            bool recorded = true;
            // Optional, so that a branch can start the recording and the step can end it at one
            // place further down.
            std::optional<QTextContentsChangeRecorder> guard;
            if (op < 45) {
                // One edit, or several (each its own change of the document) in one scope.
                recorded = pick(2) == 0;
                if (recorded)
                    guard.emplace(QTextDocumentEx::recordDocumentForContentsChangeComparison(&document));
                // About one recorded edit step in four makes 2 or 3 edits under one guard, and
                // these must come out as a single record. The others make one edit.
                for (int edits = recorded && pick(4) == 0 ? 2 + pick(2) : 1; edits > 0; --edits) {
                    const QString current = document.rawPlainText();
                    const int size = int(current.size());
                    // Moves a position between the halves of a pair to the front of the pair, so
                    // that an edit never leaves a lone surrogate in the text.
                    const auto place = [&current](int p) {
                        return p > 0 && p < current.size() && current.at(p).isLowSurrogate()
                                && current.at(p - 1).isHighSurrogate()
                            ? p - 1
                            : p;
                    };
                    const int from = place(pick(size + 1));
                    // Keeps the text from growing without limit: above 1500 characters an edit may
                    // remove up to 399 of them and, as pick(1) is 0, inserts nothing.
                    const int reach = size > 1500 ? 400 : 12;
                    const int to = place(std::min(size, from + (pick(3) == 0 ? 0 : pick(reach))));
                    QString inserted;
                    for (int i = pick(size > 1500 ? 1 : 4); i > 0; --i)
                        inserted += pieces.at(pick(int(pieces.size())));
                    QTextCursor cursor(&document);
                    cursor.setPosition(from);
                    cursor.setPosition(to, QTextCursor::KeepAnchor);
                    cursor.insertText(inserted);
                    if (!recorded)
                        text = text.left(from) + asStored(inserted) + text.mid(to);
                }
            } else if (op < 65) {
                // The stack may be empty or already at its end. Nothing changes then, and the
                // guard has to stay silent.
                guard.emplace(QTextDocumentEx::recordDocumentForContentsChangeComparison(&document));
                pick(2) ? document.undo() : document.redo();
            } else if (op < 66) {
                guard.emplace(QTextDocumentEx::recordDocumentForContentsChangeComparison(&document));
                document.setPlainText(lines(1 + pick(20)));
            } else if (op < 78) {
                const int block = pick(document.blockCount());
                if (pick(5) == 0) {
                    document.setBlockUserData(block, QStringLiteral("fold"), QVariant());
                } else {
                    // May reach past the end of the text and overlap other regions; the model
                    // treats both in the same way as the document must.
                    auto region = QFoldRegionPtr::create(counts.at(pick(int(counts.size()))));
                    region->folded = pick(2) == 0;
                    document.setBlockUserData(block, QStringLiteral("fold"), region);
                }
            } else if (op < 94) {
                const int block = pick(document.blockCount());
                pick(2) ? document.foldRegion(block) : document.unfoldRegion(block);
            } else {
                pick(2) ? document.foldAllRegions() : document.unfoldAllRegions();
            }
            // Ends the recording, so the announcement comes here, before the checks. For steps
            // without a guard this does nothing.
            guard.reset();

            const QString after = document.rawPlainText();
            const QString where = QStringLiteral("step %1, operation %2").arg(step).arg(op);
            if (recorded) {
                QVERIFY2(announced.size() == (before == after ? 0 : 1), qPrintable(where));
                if (!announced.isEmpty()) {
                    QVERIFY2(announced.first() == wholeTextDifference(before, after), qPrintable(where));
                    text = replayed(text, announced.first());
                }
            }
            // Also drops what may have been announced in a step that was not recorded, so that it
            // is not taken for the next step's record.
            announced.clear();
            QVERIFY2(text == after, qPrintable(where));
            QVERIFY2(visibility(document) == expectedVisibility(document), qPrintable(where));
        }
        qInfo("3000 steps in %lld ms", static_cast<long long>(clock.elapsed()));
    }

    void editBlocks_foldingInside_data()
    {
        QTest::addColumn<quint32>("seed");
        // Four fixed seeds, each its own table row, so a failure names the seed and can be run
        // again alone.
        for (quint32 seed = 1; seed <= 4; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    // Rows folded or unfolded inside an edit block, after an edit or before it (as a
    // margin that unfolds the rows an edit touches): Qt still announces every change,
    // so that a copy followed from contentsChange() alone, and the copy the document
    // keeps, equal its text; and the layout has learnt which rows show.
    void editBlocks_foldingInside()
    {
        QFETCH(quint32, seed);
        std::mt19937 random(seed);
        const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        const QStringList pieces
            = {QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral("row\nrow\n"), QString()};
        QTextDocumentEx document;
        document.setPlainText(lines(40));
        QString followed = document.rawPlainText();
        connect(&document, &QTextDocument::contentsChange, this,
                [&document, &followed](int position, int removed, int added) {
                    // toRawText() marks the end of a block with a paragraph separator and leaves
                    // other characters alone. With plain breaks instead it is comparable with
                    // rawPlainText().
                    const QString now = document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
                    // Qt counts the final block break when a change reaches the end.
                    if (position + removed > followed.size()) {
                        --removed;
                        --added;
                    }
                    // Uses nothing but the numbers of the signal to place the change, so a report
                    // that is left out or misplaced makes this copy differ from the document for
                    // good.
                    followed.replace(position, removed, now.mid(position, added));
                });
        // Collects what a step did, for the failure message only.
        QString actions;
        const auto fold = [&] {
            const int block = pick(document.blockCount());
            // Kinds 3 and 4 both fold or unfold a single region, which makes that twice as likely
            // as each of the others.
            const int kind = pick(5);
            actions += QStringLiteral(" fold%1@%2").arg(kind).arg(block);
            switch (kind) {
            case 0:
                // The new record is not folded, so putting it in place of a folded one also has to
                // show blocks again, in the middle of an edit block.
                document.setBlockUserData(block, QStringLiteral("fold"), QFoldRegionPtr::create(2 + pick(6)));
                break;
            case 1:
                document.foldAllRegions();
                break;
            case 2:
                document.unfoldAllRegions();
                break;
            default:
                pick(2) ? document.foldRegion(block) : document.unfoldRegion(block);
            }
        };
        for (int step = 0; step < 200; ++step) {
            QString where = QStringLiteral("step %1").arg(step);
            if (pick(6) == 0) {
                const bool undo = pick(2);
                undo ? document.undo() : document.redo();
                where += undo ? QStringLiteral(", undo") : QStringLiteral(", redo");
            } else {
                QTextCursor cursor(&document);
                cursor.beginEditBlock();
                // One to three edits share the edit block, each with an even chance of a fold
                // operation before it and another after it.
                for (int n = 1 + pick(3); n > 0; --n) {
                    if (pick(2) == 0)
                        fold();
                    // Read anew for each edit, because the one before has changed the length. The
                    // final block separator is no cursor position and is left out.
                    const int size = document.characterCount() - 1;
                    const int from = pick(size + 1);
                    cursor.setPosition(from);
                    cursor.setPosition(std::min(size, from + pick(12)), QTextCursor::KeepAnchor);
                    cursor.insertText(pieces.at(pick(int(pieces.size()))));
                    actions += QStringLiteral(" edit@%1").arg(from);
                    if (pick(2) == 0)
                        fold();
                }
                cursor.endEditBlock();
            }
            where += actions;
            // Cleared once the step's message holds them, so that the next message lists its own
            // operations alone.
            actions.clear();
            const QString text = document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
            // Compares the copy that followed the signal, and the next line the document's own
            // reading, with the text that Qt holds. Neither is taken as right because the other
            // agrees.
            QVERIFY2(followed == text, qPrintable(where));
            QVERIFY2(document.rawPlainText() == text, qPrintable(where));
            QVERIFY2(visibility(document) == expectedVisibility(document), qPrintable(where));
            // The layout gives a hidden row a line count of 0 and a shown one at least 1. On a
            // mismatch the two disagree, so the message names the opposite of the row's visibility
            // as what was laid out.
            for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
                QVERIFY2(b.isVisible() == (b.lineCount() > 0),
                         qPrintable(QStringLiteral("%1: row %2 laid out as %3")
                                        .arg(where)
                                        .arg(b.blockNumber())
                                        .arg(b.isVisible() ? "hidden" : "shown")));
        }
    }

    void recorder_survivesAThrowingListener()
    {
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("a"));
        QTextCursor(&document).insertText(QStringLiteral("b"));
        connect(&document, &QTextDocumentEx::textEditChanged, this, [] { throw RuntimeError(); });
        // Qt Test fails the test if this warning does not come, so the exception has to be
        // reported and not just swallowed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("listener threw")));
        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
            // The listener runs when the guard is destroyed. An exception that left a destructor
            // would end the program, so it has to be caught before that.
            document.undo();
        }
        // The undo itself must stand, whatever the listener did: "ba" is back to "a".
        QCOMPARE(document.toPlainText(), QStringLiteral("a"));
    }

    void recorder_silentWithoutChange()
    {
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("text"));
        // Without an undo step the call below has nothing to take back.
        document.clearUndoRedoStacks();
        QSignalSpy spy(&document, &QTextDocumentEx::textEditChanged);
        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
            document.undo(); // nothing to undo
        }
        QCOMPARE(spy.size(), 0);
    }

    void recorder_survivesItsDocument()
    {
        // Created on the heap so that it can be deleted before the guard, which lives until the
        // end of the function.
        auto *document = new QTextDocumentEx;
        auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(document);
        delete document; // the guard must not touch it afterwards
    }

    void rawPlainText_keepsCharactersThatPlainTextChanges()
    {
        QTextDocumentEx document;
        // toPlainText() would turn the no-break space into a space and the line separator into a
        // break. Both are single characters, so positions would stay right while the text did not.
        document.setPlainText(QString::fromUtf16(u"a\u00a0b\nc\u2028d"));
        QCOMPARE(document.rawPlainText(), QString::fromUtf16(u"a\u00a0b\nc\u2028d"));
    }

    // Read again and again, the text is the document's at every moment: inside an
    // edit block between Qt's change and its announcement, after changes made while
    // the document's signals were blocked, and after the changes announced later.
    void rawPlainText_readsTheTextAsItIs_data()
    {
        QTest::addColumn<std::function<void(QTextDocumentEx &, QStringList &)>>("steps");
        using Steps = std::function<void(QTextDocumentEx &, QStringList &)>;
        // The reference for the comparison, read from Qt's document each time.
        const auto stored = [](const QTextDocumentEx &document) {
            return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
        };
        QTest::newRow("inside an edit block")
            << Steps([stored](QTextDocumentEx &document, QStringList &faults) {
                   // Faults are collected in a list because a failing QCOMPARE returns only from
                   // the function it stands in, here the lambda, and the test would carry on.
                   QTextCursor cursor(&document);
                   cursor.beginEditBlock();
                   cursor.setPosition(0);
                   cursor.insertText(QStringLiteral("x"));
                   if (document.rawPlainText() != stored(document))
                       faults << QStringLiteral("after the first change");
                   // Counts the "x" already inserted, so the break lands inside the first row and
                   // splits it before the edit block has ended.
                   cursor.setPosition(4);
                   cursor.insertText(QStringLiteral("y\n"));
                   if (document.rawPlainText() != stored(document))
                       faults << QStringLiteral("after the second change");
                   cursor.endEditBlock();
               });
        // A letter replaced unheard, then a change announced.
        QTest::newRow("signals blocked") << Steps([](QTextDocumentEx &document, QStringList &) {
            document.blockSignals(true);
            QTextCursor cursor(&document);
            // Selects the first letter, which is then replaced by one letter: the length stays the
            // same, so nothing but the content shows the change.
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            cursor.insertText(QStringLiteral("L"));
            document.blockSignals(false);
            // The announced change describes just this insertion. Applied to an older reading, it
            // would keep the small letter that was replaced unheard.
            QTextCursor(&document).insertText(QStringLiteral("heard "));
        });
        QTest::newRow("undo and redo") << Steps([](QTextDocumentEx &document, QStringList &) {
            QTextCursor cursor(&document);
            cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
            cursor.removeSelectedText();
            // The result is dropped; the call puts a reading between the removal and the undo, so
            // that each change follows on a text read just before.
            document.rawPlainText();
            document.undo();
            document.rawPlainText();
            document.redo();
        });
        QTest::newRow("whole text replaced")
            << Steps([](QTextDocumentEx &document, QStringList &) { document.setPlainText(lines(5)); });
    }

    void rawPlainText_readsTheTextAsItIs()
    {
        QFETCH(std::function<void(QTextDocumentEx &, QStringList &)>, steps);
        QTextDocumentEx document;
        document.setPlainText(lines(8));
        // Read once ahead of the steps, so that there is an earlier reading which could go stale.
        QCOMPARE(document.rawPlainText(), lines(8));
        QStringList faults;
        steps(document, faults);
        QCOMPARE(faults, QStringList());
        QCOMPARE(document.rawPlainText(), document.toRawText().replace(QChar::ParagraphSeparator, u'\n'));
        // A later change, announced, lands on the text as it is.
        QTextCursor cursor(&document);
        // In the middle of the text, so that an earlier state that was wrong on either side of the
        // change would still show.
        cursor.setPosition(document.characterCount() / 2);
        cursor.insertText(QStringLiteral("later\n"));
        QCOMPARE(document.rawPlainText(), document.toRawText().replace(QChar::ParagraphSeparator, u'\n'));
    }

    void codepoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("qcharPos");
        QTest::addColumn<int>("codepoint");
        const QString emoji = QString::fromUtf16(u"a\U0001F600b");
        QTest::newRow("empty") << QString() << 0 << 0;
        QTest::newRow("ascii") << "abc" << 2 << 2;
        QTest::newRow("before pair") << emoji << 1 << 1;
        // The text has 4 UTF-16 units but 3 code points. Position 3 lies behind "a" and the pair,
        // which makes it code point 2.
        QTest::newRow("after pair") << emoji << 3 << 2;
        QTest::newRow("end") << emoji << 4 << 3;
    }

    void codepoints()
    {
        QFETCH(QString, text);
        QFETCH(int, qcharPos);
        QFETCH(int, codepoint);
        // The positions in the table lie on code point borders, where the two functions are each
        // other's inverse. Inside a pair they are not, as the next test shows.
        QCOMPARE(qcharToCodepoint(text, qcharPos), codepoint);
        QCOMPARE(codepointToQchar(text, codepoint), qcharPos);
    }

    void codepoints_edges()
    {
        const QString emoji = QString::fromUtf16(u"\U0001F600\U0001F600");
        QCOMPARE(qcharCount(emoji), 4);
        QCOMPARE(qcharCount(QString()), 0);
        QCOMPARE(qcharToCodepoint(emoji, 1), 0); // inside a pair: the pair's own index
        // Positions beyond the end are held at the length of the text: 2 code points or, in the
        // other direction, 4 units.
        QCOMPARE(qcharToCodepoint(emoji, 99), 2);
        QCOMPARE(codepointToQchar(emoji, 99), 4);
        // A negative index is held at 0.
        QCOMPARE(codepointToQchar(emoji, -1), 0);
    }

    void glossmark_isTrackedWithoutOwning()
    {
        QTextDocumentEx document;
        QVERIFY(!document.glossmark());
        // The document needs nothing of a highlighter but its identity here.
        struct Highlighter : QGlossmarkInterface
        {
            void setPerfTracing(bool) override { }
            bool isPerfTracing() const override { return false; }
            std::shared_ptr<Pacemeter> pacemeter() const override { return nullptr; }
        };
        auto *highlighter = new Highlighter;
        document.setGlossmark(highlighter);
        QCOMPARE(document.glossmark(), highlighter);
        // Deleted without telling the document, whose pointer has to become null by itself and not
        // be left dangling.
        delete highlighter;
        QVERIFY(!document.glossmark());
    }

    // A highlighter refits the formats of the edited row while the edit is being
    // reported; the view must still repaint only that row, unless the row now wraps
    // over more lines and moves the rows below it.
    void layout_rowRefitDuringEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("wholeView");
        QTest::newRow("row keeps its lines") << QStringLiteral("x") << false;
        // 400 letters cannot fit in one line of a view 200 pixels wide, so the row grows and the
        // rows below it have to move.
        QTest::newRow("row wraps further") << QString(400, u'x') << true;
    }

    void layout_rowRefitDuringEdit()
    {
        QFETCH(QString, typed);
        QFETCH(bool, wholeView);
        // Declared before the view, so that the view is destroyed first and never holds a document
        // that is gone.
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("alpha\nbeta gamma\ndelta"));
        auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document.documentLayout());
        QVERIFY(layout);
        QPlainTextEdit view;
        view.setDocument(&document);
        view.resize(200, 200);
        view.show();
        // Asking for its rectangle makes the layout lay a block out. The rows need their lines
        // before the edit, or the count taken next would not be the one that the edit is compared
        // with.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            layout->blockBoundingRect(block);
        const QTextBlock row = document.findBlockByNumber(1);
        const int lines = row.layout()->lineCount();
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // Stands in for a highlighter: it runs inside the report of the edit and sets new formats
        // on the row whose layout is being dealt with.
        connect(&document, &QTextDocument::contentsChange, this, [row, bold](int, int, int) {
            // The length of a block includes its separator, so one less covers exactly the row's
            // text.
            row.layout()->setFormats({{0, row.length() - 1, bold}});
        });
        // The layout asks for a repaint through update() for the view or updateBlock() for a
        // single row. The spies start after the first layout, so they hold only what the edit
        // causes.
        QSignalSpy whole(layout, &QAbstractTextDocumentLayout::update);
        QSignalSpy oneRow(layout, &QAbstractTextDocumentLayout::updateBlock);
        QTextCursor cursor(row);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(typed);
        QCOMPARE(whole.isEmpty(), !wholeView);
        if (wholeView) {
            // Makes sure that the row is laid out with its new text and formats before its lines
            // are counted.
            QVERIFY(layout->blockBoundingRect(row).height() > 0);
            QVERIFY(row.layout()->lineCount() > lines);
        } else {
            // Exactly one repaint, and of the edited row: the refit must not add a second one.
            QCOMPARE(oneRow.size(), 1);
            QCOMPARE(oneRow.first().first().value<QTextBlock>(), row);
        }
        // The formats set during the report must still be there afterwards, whichever way the view
        // was updated.
        QCOMPARE(row.layout()->formats().size(), 1);
    }
};

QTEST_MAIN(TestTextDocument)
#include "tst_textdocument.moc"
