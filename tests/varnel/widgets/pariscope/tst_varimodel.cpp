/*
 * Tests how a character diff of two texts becomes blocks of differences with row ranges, along
 * with the small value types involved. The parsing tests feed texts, and in some cases a
 * hand-written script of pieces, to parse_diffs_to_difference_blocks. The blocks are then
 * flattened to short strings for comparison, patched back into the base, or used to check that the
 * rows outside them pair up. Generators build the large inputs from fixed seeds, so that a failure
 * can be repeated. For these, linediff::lineLevelMarks sets how many rows the blocks may mark. Row
 * ranges include their end, and an empty range ends one before its start.
 */
#include "varnel/errors.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/pariscope/varimodel.h"

#include "linediff.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QVariant>

#include <thread>
#include <vector>

using namespace varnel;

namespace {

// Makes line breaks visible so that an expected value fits on one line: "b\n" reads b¶ and "\r\n"
// reads CR¶.
QString pilcrows(QString text)
{
    return text.replace(u'\n', u'¶').replace(u'\r', QStringLiteral("CR"));
}

QChar letter(QDiffType type)
{
    switch (type) {
    case QDiffType::Addition:
        return u'A';
    case QDiffType::Deletion:
        return u'D';
    case QDiffType::Modification:
        return u'M';
    }
    // Reached only by a value outside the three kinds. With no default label, the compiler can
    // warn when a new enumerator has no case here.
    return u'?';
}

// "M 1..1/1..1 x2" per block: kind, base and target block ranges, differences.
QString describeBlocks(const QList<QDiffBulk> &blocks)
{
    QStringList parts;
    for (const QDiffBulk &bulk : blocks) {
        // Ends are printed as stored, so a side without rows shows an end below its start: a row
        // added between rows 0 and 1 reads A 1..0/1..1 x1.
        parts << QStringLiteral("%1 %2..%3/%4..%5 x%6")
                     .arg(letter(bulk.type))
                     .arg(bulk.baseStartBlockNumber)
                     .arg(bulk.baseEndBlockNumber)
                     .arg(bulk.targetStartBlockNumber)
                     .arg(bulk.targetEndBlockNumber)
                     .arg(bulk.diffs.size());
    }
    return parts.join(QStringLiteral(" | "));
}

// "b@2-3/c@2-3" per difference: base text and positions, target text and positions.
QString describeDiffs(const QList<QDiffBulk> &blocks)
{
    QStringList parts;
    for (const QDiffBulk &bulk : blocks) {
        for (const QDiff &diff : bulk.diffs) {
            // Positions count UTF-16 units from the start of the whole text and the end is
            // exclusive: b@2-3 is the single unit at index 2.
            parts << QStringLiteral("%1@%2-%3/%4@%5-%6")
                         .arg(pilcrows(diff.baseText))
                         .arg(diff.baseStartPos)
                         .arg(diff.baseEndPos)
                         .arg(pilcrows(diff.targetText))
                         .arg(diff.targetStartPos)
                         .arg(diff.targetEndPos);
        }
    }
    return parts.join(QStringLiteral(", "));
}

// Pieces written as their op followed by their text: "=a\n", "-c", "+b".
QList<DiffPiece> script(const QStringList &pieces)
{
    QList<DiffPiece> result;
    // Only the op and the length go into the piece; the parser has to take the text itself from
    // base and target. A '-' piece covers target text and a '+' piece base text, the reverse of a
    // patch file. Lengths are in code points, so an emoji counts 1 although it fills two QChars. A
    // piece needs at least its op character.
    for (const QString &piece : pieces)
        result.append({DiffOp(piece.at(0).unicode()), piece.sliced(1).toUcs4().size()});
    return result;
}

// Every difference describes its place in both texts, and writing each one's
// target text over its base text turns the base into the target.
void checkRoundTrip(const QString &base, const QString &target, const QList<QDiffBulk> &blocks)
{
    // The QTest macros return from this helper alone, so a caller runs on after a failure here and
    // has to ask QTest::currentTestFailed() where that matters.
    QString patched = base;
    QList<QDiff> all;
    for (const QDiffBulk &bulk : blocks) {
        QVERIFY(!bulk.diffs.isEmpty());
        all += bulk.diffs;
    }
    for (const QDiff &diff : all) {
        QCOMPARE(base.mid(diff.baseStartPos, diff.baseEndPos - diff.baseStartPos), diff.baseText);
        QCOMPARE(target.mid(diff.targetStartPos, diff.targetEndPos - diff.targetStartPos), diff.targetText);
        QCOMPARE(diff.baseStartBlockNumber, base.left(diff.baseStartPos).count(u'\n'));
        QCOMPARE(diff.targetStartBlockNumber, target.left(diff.targetStartPos).count(u'\n'));
        // An end one below its start is how a side that holds no row is written; anything lower is
        // an error.
        QVERIFY(diff.baseEndBlockNumber >= diff.baseStartBlockNumber - 1);
        QVERIFY(diff.targetEndBlockNumber >= diff.targetStartBlockNumber - 1);
    }
    // Back to front, because each replacement shifts the text behind it while the stored positions
    // refer to the unpatched base. For "ab\ncd\n" with X¶ at 1 and Y at 4, Y goes in first and
    // lands before d; the other way round, position 4 would already lie behind b.
    for (qsizetype i = all.size(); i-- > 0;) {
        const QDiff &diff = all.at(i);
        patched.replace(diff.baseStartPos, diff.baseEndPos - diff.baseStartPos, diff.targetText);
    }
    QCOMPARE(patched, target);
}

// length counts draws, not QChars: an entry such as "\r\n" or an emoji adds two units, so the text
// can be up to twice as long.
QString randomText(QRandomGenerator &random, const QStringList &alphabet, int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(int(alphabet.size())));
    return text;
}

// Per row of the text (a document's blocks: split at every line feed), whether a
// block holds it.
std::pair<QList<bool>, QList<bool>> rowsInBlocks(const QString &base, const QString &target,
                                                 const QList<QDiffBulk> &blocks)
{
    // A final line feed leaves one more, empty row, as in a QTextDocument: "a\nb\n" has the rows
    // 0, 1 and 2.
    QList<bool> baseRows(base.count(u'\n') + 1, false);
    QList<bool> targetRows(target.count(u'\n') + 1, false);
    for (const QDiffBulk &bulk : blocks) {
        // Runs no times when the end is one below the start, so A 1..0/1..1 marks target row 1 and
        // no base row.
        for (int row = bulk.baseStartBlockNumber; row <= bulk.baseEndBlockNumber; ++row)
            baseRows[row] = true;
        for (int row = bulk.targetStartBlockNumber; row <= bulk.targetEndBlockNumber; ++row)
            targetRows[row] = true;
    }
    return {baseRows, targetRows};
}

// The rows outside the blocks pair up one to one, in order, with equal text: what
// the viewer's unchanged stretches and their folds rely on. Returns an empty string
// when they do.
QString unpairedRows(const QString &base, const QString &target, const QList<QDiffBulk> &blocks)
{
    // Say "# " is typed before b in "a\nb\nc\n". With the block 1..1/1..1, both sides keep a, c
    // and the empty last row. Were it 1..0/1..1, base would keep b as well, and the result would
    // name base row 1 "b" paired with target row 2 "c".
    const auto [inBase, inTarget] = rowsInBlocks(base, target, blocks);
    const QStringList baseRows = base.split(u'\n');
    const QStringList targetRows = target.split(u'\n');
    QStringList baseOutside;
    QStringList targetOutside;
    QList<int> baseNumbers;
    QList<int> targetNumbers;
    for (int row = 0; row < baseRows.size(); ++row) {
        if (!inBase.at(row)) {
            baseOutside << baseRows.at(row);
            baseNumbers << row;
        }
    }
    for (int row = 0; row < targetRows.size(); ++row) {
        if (!inTarget.at(row)) {
            targetOutside << targetRows.at(row);
            targetNumbers << row;
        }
    }
    // Stops at the shorter list; rows left over on one side are reported by the size check below.
    for (qsizetype k = 0; k < std::min(baseOutside.size(), targetOutside.size()); ++k) {
        if (baseOutside.at(k) != targetOutside.at(k)) {
            return QStringLiteral("base row %1 \"%2\" paired with target row %3 \"%4\"")
                .arg(baseNumbers.at(k))
                .arg(pilcrows(baseOutside.at(k)))
                .arg(targetNumbers.at(k))
                .arg(pilcrows(targetOutside.at(k)));
        }
    }
    // Checked after the pairs, because the first unequal pair says more about where the ranges
    // went wrong than two totals do.
    if (baseOutside.size() != targetOutside.size()) {
        return QStringLiteral("%1 base rows outside the blocks, %2 target rows")
            .arg(baseOutside.size())
            .arg(targetOutside.size());
    }
    return {};
}

// Rows drawn at random from a small vocabulary of code lines.
QString vocabularyText(QRandomGenerator &random, int rows)
{
    // Built once, on the first call. The list has 42 lines, so a text of 2,000 rows repeats each
    // of them about 48 times and two unrelated texts still share many rows by chance.
    static const QStringList vocabulary = [] {
        QStringList lines;
        const QStringList words {QStringLiteral("value"), QStringLiteral("index"), QStringLiteral("node"),
                                 QStringLiteral("item"), QStringLiteral("count")};
        for (int i = 0; i < 40; ++i) {
            // For i = 7 this gives an indent of 4 * (7 % 3) = 4, the words at 2 and 1 and the
            // number itself: "    node = index(7)". The number keeps the 40 lines distinct.
            lines << QString(4 * (i % 3), u' ')
                    + QStringLiteral("%1 = %2(%3)").arg(words.at(i % 5), words.at(i / 5 % 5)).arg(i);
        }
        lines << QString() << QStringLiteral("    return None");
        return lines;
    }();
    QString text;
    for (int i = 0; i < rows; ++i)
        text += vocabulary.at(random.bounded(int(vocabulary.size()))) + u'\n';
    return text;
}

// Rows of a made-up module: mostly statements of their own, a third of them the
// lines that every module repeats, as real code does.
QStringList moduleRows(QRandomGenerator &random, int count)
{
    // Repeated lines are what makes a comparison hard: they match in many places that do not
    // belong together.
    static const QStringList common {QString(), QStringLiteral("        return None"),
                                     QStringLiteral("    else:"), QStringLiteral("        pass"),
                                     QStringLiteral("    return result")};
    QStringList rows;
    for (int i = 0; i < count; ++i) {
        if (random.bounded(3) == 0) {
            rows << common.at(random.bounded(int(common.size())));
        } else {
            // The upper bound of bounded() is exclusive, so the factor is 1 to 3 and the indent 4,
            // 8 or 12. Three numbers below 1000 then make it unlikely that two statements are
            // equal by chance.
            QString row(4 * random.bounded(1, 4), u' ');
            row.reserve(40);
            row.append(u"item_").append(QString::number(random.bounded(1000)));
            row.append(u" = call_").append(QString::number(random.bounded(1000)));
            row.append(u"(node_").append(QString::number(random.bounded(1000))).append(u')');
            rows << row;
        }
    }
    return rows;
}

// rows with editsPerThousand of them changed, added or removed.
QStringList edited(QRandomGenerator &random, const QStringList &rows, int editsPerThousand)
{
    QStringList result;
    for (const QString &row : rows) {
        // The draw is 0 to 999, so editsPerThousand = 100 keeps a row in nine cases of ten; 0
        // would keep every row.
        if (random.bounded(1000) >= editsPerThousand) {
            result << row;
            continue;
        }
        // One of three edits with equal chance: the row gets a suffix, a new row goes in before
        // it, or it is dropped by adding nothing. Additions and removals balance, so the length
        // stays about the same.
        switch (random.bounded(3)) {
        case 0:
            result << row + QStringLiteral(" + 1");
            break;
        case 1:
            result << moduleRows(random, 1).constFirst() << row;
            break;
        default:
            break;
        }
    }
    return result;
}

// A source of eight modules of 1,250 to 3,750 rows (base) and a later release of it
// (target): in every module editsPerThousand rows changed, added or removed; with
// cuts, the second of every four modules removed and the fourth cut to a stub; with
// moves, the third of every five moved to the end.
std::pair<QString, QString> releases(int editsPerThousand, bool cuts, bool moves)
{
    // The seed follows from the edit rate alone, so a call gives the same texts on every run, and
    // two calls with the same rate start from the same random sequence.
    QRandomGenerator random(8000 + editsPerThousand);
    QStringList base;
    QStringList target;
    QStringList moved;
    for (int i = 0; i < 8; ++i) {
        const QStringList module = moduleRows(random, random.bounded(1250, 3750));
        base += module;
        // base already has the module, so skipping it here makes it a pure deletion. With i
        // counted from 0, this drops modules 1 and 5.
        if (cuts && i % 4 == 1)
            continue;
        if (cuts && i % 4 == 3) {
            // Modules 3 and 7 keep their first six rows and gain one closing row, so thousands of
            // rows go while a short common start stays.
            target += module.mid(0, 6);
            target << QStringLiteral("        pass");
            continue;
        }
        (moves && i % 5 == 2 ? moved : target) += edited(random, module, editsPerThousand);
    }
    // Moves take modules 2 and 7. With cuts as well, module 7 has already been cut to a stub and
    // left the loop early, so only module 2 ends up here.
    target += moved;
    return {base.join(u'\n') + u'\n', target.join(u'\n') + u'\n'};
}

// A module of 7,000 rows as a file that keeps its versions one after the other:
// the base holds versions 1 to 3, the target versions 4 to 6, each with
// editsPerThousand of the rows of the one before changed, added or removed.
std::pair<QString, QString> versionsInARow(int editsPerThousand)
{
    // A separate seed range from releases(), so the two generators do not start alike at equal
    // rates.
    QRandomGenerator random(9000 + editsPerThousand);
    QStringList version = moduleRows(random, 7000);
    QStringList base;
    QStringList target;
    for (int v = 0; v < 6; ++v) {
        // Edited before it is stored, so the first module itself appears in neither text. Version
        // 4 is one round of edits away from version 3 but three away from version 1, which gives
        // each target version several similar partners in the base.
        version = edited(random, version, editsPerThousand);
        (v < 3 ? base : target) += version;
    }
    return {base.join(u'\n') + u'\n', target.join(u'\n') + u'\n'};
}

} // namespace

// Each test with a _data() twin runs once per row that the twin adds, and QFETCH has to use the
// column names and types declared there. The other tests run once and take no input.
class TestVarimodel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enumerations()
    {
        // The numbers are pinned as well as the names, so an enumerator put in front of these or a
        // changed order fails here.
        QCOMPARE(int(QDiffType::Addition), 0);
        QCOMPARE(int(QDiffType::Deletion), 1);
        QCOMPARE(int(QDiffType::Modification), 2);
        // The highlight modes start at 1, so a zero matches none of the three.
        QCOMPARE(int(QDiffHighlightMode::LineOnly), 1);
        QCOMPARE(int(QDiffHighlightMode::CharAndLine), 2);
        QCOMPARE(int(QDiffHighlightMode::NONE), 3);
    }

    void diffEquality()
    {
        // The arguments after the type come in two equal groups, base and then target: text,
        // start, end, first block, last block.
        const QDiff diff(QDiffType::Modification, QStringLiteral("b"), 2, 3, 1, 1, QStringLiteral("c"), 2, 3,
                         1, 1);
        QCOMPARE(diff.type, QDiffType::Modification);
        QCOMPARE(diff.targetEndBlockNumber, 1);
        // Ends and block numbers are not compared.
        QVERIFY(diff
                == QDiff(QDiffType::Modification, QStringLiteral("b"), 2, 9, 5, 7, QStringLiteral("c"), 2, 8,
                         4, 6));
        // Only the target start differs, 3 instead of 2, which is enough to make the two unequal.
        QVERIFY(diff
                != QDiff(QDiffType::Modification, QStringLiteral("b"), 2, 3, 1, 1, QStringLiteral("c"), 3, 3,
                         1, 1));
        QVERIFY(
            diff
            != QDiff(QDiffType::Addition, QStringLiteral("b"), 2, 3, 1, 1, QStringLiteral("c"), 2, 3, 1, 1));
    }

    void bulk()
    {
        const QDiff first(QDiffType::Addition, QString(), 6, 6, 3, 2, QStringLiteral("x\n"), 6, 8, 3, 3);
        // The new block takes its type and both row ranges from this first difference, including
        // the empty base range 3..2.
        QDiffBulk bulk(first);
        QCOMPARE(bulk.type, QDiffType::Addition);
        QCOMPARE(bulk.baseStartBlockNumber, 3);
        QCOMPARE(bulk.baseEndBlockNumber, 2);
        QCOMPARE(bulk.diffs, QList<QDiff> {first});

        // Adding moves the ends up, base from 2 to 3 and target from 3 to 4, but leaves the starts
        // and the type alone. A Deletion added to an Addition does not make the block a
        // Modification.
        bulk.addDifference(
            QDiff(QDiffType::Deletion, QStringLiteral("y"), 7, 8, 3, 3, QString(), 9, 9, 4, 4));
        QCOMPARE(bulk.baseEndBlockNumber, 3);
        QCOMPARE(bulk.targetEndBlockNumber, 4);
        QCOMPARE(bulk.type, QDiffType::Addition);
        QCOMPARE(bulk.baseStartBlockNumber, 3);
        // A smaller end leaves the block's end alone.
        bulk.addDifference(
            QDiff(QDiffType::Addition, QString(), 9, 9, 3, 1, QStringLiteral("z"), 10, 11, 4, 2));
        // The ends behave as a running maximum: 1 against 3 stays 3, and 2 against 4 stays 4.
        QCOMPARE(bulk.baseEndBlockNumber, 3);
        QCOMPARE(bulk.targetEndBlockNumber, 4);
        QCOMPARE(bulk.diffs.size(), 3);

        // Bulks compare by their differences only.
        QDiffBulk other(first);
        other.type = QDiffType::Modification;
        other.baseEndBlockNumber = 40;
        // type and baseEndBlockNumber were changed above and still do not count, so code that
        // needs to notice a changed range cannot rely on this operator.
        QVERIFY(other == QDiffBulk(first));
        QVERIFY(other != bulk);

        // Carried by value in signals and variants.
        const QVariant held = QVariant::fromValue(bulk);
        // Since bulks compare by their differences, this shows that the list survives the variant,
        // not the type or the ranges.
        QVERIFY(held.value<QDiffBulk>() == bulk);
        QCOMPARE(QVariant::fromValue(QDiffHighlightMode::NONE).value<QDiffHighlightMode>(),
                 QDiffHighlightMode::NONE);
    }

    void foldRegion()
    {
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("0\n1\n2\n3\n4\n5\n6"));
        const auto region = QDiffFoldRegionPtr::create(5, 12);
        QCOMPARE(region->blockCount, 5);
        QCOMPARE(region->partnerBlockNumber, 12);
        QVERIFY(!region->folded);

        document.setBlockUserData(1, QStringLiteral("fold"), region);
        document.setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr::create(1));
        // foldRegionAt() hands out the base type, and the cast is how a plain fold is told from
        // one with a partner; for the plain one it gives null.
        QVERIFY(!dynamic_cast<QDiffFoldRegion *>(document.foldRegionAt(0)));
        auto *stored = dynamic_cast<QDiffFoldRegion *>(document.foldRegionAt(1));
        // The same object, not a copy: the document and the test share it.
        QCOMPARE(stored, region.data());

        document.foldRegion(1);
        QVERIFY(region->folded);
        // The count of 5 includes the row that carries the region. Folding row 1 covers rows 1 to
        // 5, row 1 stays visible as the handle, and rows 2 to 5 are hidden.
        for (int block = 0; block < document.blockCount(); ++block)
            QCOMPARE(document.findBlockByNumber(block).isVisible(), block < 2 || block > 5);
        // A write through the pointer from the document shows up in region, so a partner number
        // can be updated in place without storing the region again.
        stored->partnerBlockNumber = 3;
        QCOMPARE(region->partnerBlockNumber, 3);
    }

    void parse_data()
    {
        // Columns blocks and diffs are written in the formats of describeBlocks() and
        // describeDiffs(), and pieces in that of script(). Together the '=' and '+' pieces have to
        // spell base, and the '=' and '-' pieces target.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("blocks");
        QTest::addColumn<QString>("diffs");

        const QString grin = QString::fromUcs4(U"\U0001F600", 1);
        QTest::newRow("equal") << "abc"
                               << "abc" << QStringList {"=abc"} << ""
                               << "";
        QTest::newRow("both empty") << ""
                                    << "" << QStringList {} << ""
                                    << "";
        // "=a\n" moves both positions to 2. The '-' piece directly followed by a '+' piece is then
        // read as one replacement, hence x1 and not x2.
        QTest::newRow("inside a line") << "a\nb\n"
                                       << "a\nc\n"
                                       << QStringList {"=a\n", "-c", "+b", "=\n"} << "M 1..1/1..1 x1"
                                       << "b@2-3/c@2-3";
        // The new text starts at a row start and ends with a line feed, so it is a whole row: no
        // base row is touched and the base range is empty, 1..0.
        QTest::newRow("line added") << "a\nb\n"
                                    << "a\nx\nb\n"
                                    << QStringList {"=a\n", "-x\n", "=b\n"} << "A 1..0/1..1 x1"
                                    << "@2-2/x¶@2-4";
        QTest::newRow("added after final LF") << "a\n"
                                              << "a\nb\n"
                                              << QStringList {"=a\n", "-b\n"} << "A 1..0/1..1 x1"
                                              << "@2-2/b¶@2-4";
        // Here the addition starts at the end of row 0, so that row counts as changed on both
        // sides, although its own text stays the same.
        QTest::newRow("added without final LF") << "a"
                                                << "a\nb" << QStringList {"=a", "-\nb"} << "A 0..0/0..1 x1"
                                                << "@1-1/¶b@1-3";
        // The empty range before the first row ends at -1, so block numbers have to stay signed.
        QTest::newRow("added at start") << "b\n"
                                        << "a\nb\n"
                                        << QStringList {"-a\n", "=b\n"} << "A 0..-1/0..0 x1"
                                        << "@0-0/a¶@0-2";
        QTest::newRow("added at start of empty line") << "\nb\n"
                                                      << "a\n\nb\n"
                                                      << QStringList {"-a\n", "=\nb\n"} << "A 0..-1/0..0 x1"
                                                      << "@0-0/a¶@0-2";
        QTest::newRow("added before empty line") << "a\n\nb\n"
                                                 << "a\nx\n\nb\n"
                                                 << QStringList {"=a\n", "-x\n", "=\nb\n"} << "A 1..0/1..1 x1"
                                                 << "@2-2/x¶@2-4";
        // Starts at a row start too, but without a line feed at its end it changes row 1 instead
        // of adding one. Both sides mark the row, while the kind stays Addition.
        QTest::newRow("typed at a row start") << "a\nb\nc\n"
                                              << "a\n# b\nc\n"
                                              << QStringList {"=a\n", "-# ", "=b\nc\n"} << "A 1..1/1..1 x1"
                                              << "@2-2/# @2-4";
        QTest::newRow("inserted in a line") << "ac\n"
                                            << "abc\n"
                                            << QStringList {"=a", "-b", "=c\n"} << "A 0..0/0..0 x1"
                                            << "@1-1/b@1-2";
        QTest::newRow("line feed inserted") << "ab"
                                            << "a\nb" << QStringList {"=a", "-\n", "=b"} << "A 0..0/0..1 x1"
                                            << "@1-1/¶@1-2";
        QTest::newRow("line deleted") << "a\nb\nc\n"
                                      << "a\nc\n"
                                      << QStringList {"=a\n", "+b\n", "=c\n"} << "D 1..1/1..0 x1"
                                      << "b¶@2-4/@2-2";
        // The deletion ends where row 1 starts, yet row 1 belongs to the block, because its text
        // "cd" now continues row 0. In "line deleted" above, the removed text is a row of its own
        // and the next row stays outside.
        QTest::newRow("rows joined") << "ab\ncd\n"
                                     << "acd\n"
                                     << QStringList {"=a", "+b\n", "=cd\n"} << "D 0..1/0..0 x1"
                                     << "b¶@1-3/@1-1";
        QTest::newRow("last line deleted") << "a\nb"
                                           << "a" << QStringList {"=a", "+\nb"} << "D 0..1/0..0 x1"
                                           << "¶b@1-3/@1-1";
        QTest::newRow("last line deleted with LF") << "a\nb\n"
                                                   << "a\n"
                                                   << QStringList {"=a\n", "+b\n"} << "D 1..1/1..0 x1"
                                                   << "b¶@2-4/@2-2";
        QTest::newRow("line feed deleted") << "a\nb"
                                           << "ab" << QStringList {"=a", "+\n", "=b"} << "D 0..1/0..0 x1"
                                           << "¶@1-2/@1-1";
        // Unlike a whole row added or deleted, a replacement ending with a line feed also takes in
        // the row after it: both ends are position 2, which lies in row 1. This happens on both
        // sides alike, so the pairing of the rows outside still holds.
        QTest::newRow("modification ending with LF")
            << "y\nz"
            << "x\nz" << QStringList {"-x\n", "+y\n", "=z"} << "M 0..1/0..1 x1"
            << "y¶@0-2/x¶@0-2";
        // Rows 0 and 1 touch with no unchanged row between them, so both differences go into one
        // block.
        QTest::newRow("neighbours merge")
            << "a\nb\nc\n"
            << "A\nB\nc\n"
            << QStringList {"-A", "+a", "=\n", "-B", "+b", "=\nc\n"} << "M 0..1/0..1 x2"
            << "a@0-1/A@0-1, b@2-3/B@2-3";
        // One unchanged row in between is enough to keep the blocks apart.
        QTest::newRow("one line apart")
            << "a\nb\nc\n"
            << "A\nb\nC\n"
            << QStringList {"-A", "+a", "=\nb\n", "-C", "+c", "=\n"} << "M 0..0/0..0 x1 | M 2..2/2..2 x1"
            << "a@0-1/A@0-1, c@4-5/C@4-5";
        // Two additions merged keep the kind A. The two added units X¶ shift what follows: Y
        // stands at 4 in the base and at 6 in the target.
        QTest::newRow("adjacent on one side")
            << "ab\ncd\n"
            << "aX\nb\ncYd\n"
            << QStringList {"=a", "-X\n", "=b\nc", "-Y", "=d\n"} << "A 0..1/0..2 x2"
            << "@1-1/X¶@1-3, @4-4/Y@6-7";
        // A deletion and an addition in the same row become one block of kind M, though the "c"
        // between them keeps them two differences.
        QTest::newRow("kinds overlap")
            << "abcd"
            << "acxd" << QStringList {"=a", "+b", "=c", "-x", "=d"} << "M 0..0/0..0 x2"
            << "b@1-2/@1-1, @3-3/x@2-3";
        // The order decides: '+' before '-' is not joined into one replacement as in "inside a
        // line", so the same change gives two differences, still in one block.
        QTest::newRow("insert then delete unpaired")
            << "a\nb\n"
            << "a\nc\n"
            << QStringList {"=a\n", "+b", "-c", "=\n"} << "M 1..1/1..1 x2"
            << "b@2-3/@2-2, @3-3/c@2-3";
        // The equal piece has length 1 in code points but moves the position by two units, so the
        // changed letter stands at 2-3.
        QTest::newRow("astral") << grin + "a\n"
                                << grin + "b\n"
                                << QStringList {"=" + grin, "-b", "+a", "=\n"} << "M 0..0/0..0 x1"
                                << "a@2-3/b@2-3";
        // A carriage return is an ordinary unit of its row: "a\r\n" takes three, and b stands at
        // 3.
        QTest::newRow("carriage returns") << "a\r\nb\r\n"
                                          << "a\r\nc\r\n"
                                          << QStringList {"=a\r\n", "-c", "+b", "=\r\n"} << "M 1..1/1..1 x1"
                                          << "b@3-4/c@3-4";
        // An empty text has no row to mark, so its side is 0..-1, as for an addition before the
        // first row.
        QTest::newRow("empty base") << ""
                                    << "x\ny" << QStringList {"-x\ny"} << "A 0..-1/0..1 x1"
                                    << "@0-0/x¶y@0-3";
        QTest::newRow("empty target") << "x\n"
                                      << "" << QStringList {"+x\n"} << "D 0..0/0..-1 x1"
                                      << "x¶@0-2/@0-0";
    }

    void parse()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(QStringList, pieces);
        QFETCH(QString, blocks);
        QFETCH(QString, diffs);
        // The overload with pieces skips the diff itself, so these cases do not depend on where a
        // real comparison would cut.
        const QList<QDiffBulk> result = parse_diffs_to_difference_blocks(base, target, script(pieces));
        QCOMPARE(describeBlocks(result), blocks);
        QCOMPARE(describeDiffs(result), diffs);
        checkRoundTrip(base, target, result);
    }

    // Whatever the script cuts, the rows outside the blocks pair up with equal text
    // (the empty side of an Addition or Deletion holds no row only between rows).
    void rowsOutsideBlocksPair_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("pieces");

        const QString rows = QStringLiteral("a\nb\nc\n");
        // Rows of this kind fail if the base side is left empty: base would keep "b" outside while
        // the target's "# b" is marked.
        QTest::newRow("# typed at a row start") << rows << "a\n# b\nc\n"
                                                << QStringList {"=a\n", "-# ", "=b\nc\n"};
        QTest::newRow("indent added") << rows << "a\n    b\nc\n" << QStringList {"=a\n", "-    ", "=b\nc\n"};
        QTest::newRow("indent removed") << "a\n    b\nc\n"
                                        << rows << QStringList {"=a\n", "+    ", "=b\nc\n"};
        QTest::newRow("tab at a row start") << rows << "a\n\tb\nc\n"
                                            << QStringList {"=a\n", "-\t", "=b\nc\n"};
        QTest::newRow("indent of the first row") << rows << "  a\nb\nc\n"
                                                 << QStringList {"-  ", "=a\nb\nc\n"};
        QTest::newRow("rows joined") << "ab\ncd\ne\n"
                                     << "acd\ne\n"
                                     << QStringList {"=a", "+b\n", "=cd\ne\n"};
        // One base row becomes two target rows, so the block has to hold row 1 of the base and
        // rows 1 and 2 of the target.
        QTest::newRow("row split") << "a\nbc\nd\n"
                                   << "a\nb\nc\nd\n"
                                   << QStringList {"=a\nb", "-\n", "=c\nd\n"};
        QTest::newRow("row split with text") << "a\nbc\nd\n"
                                             << "a\nbx\nyc\nd\n"
                                             << QStringList {"=a\nb", "-x\ny", "=c\nd\n"};
        QTest::newRow("row added before an empty row") << "a\n\nb\n"
                                                       << "a\nx\n\nb\n"
                                                       << QStringList {"=a\n", "-x\n", "=\nb\n"};
        QTest::newRow("row added at the end") << "a\n"
                                              << "a\nb\n"
                                              << QStringList {"=a\n", "-b\n"};
        // The base has an empty row 1 after its line feed, and "b" is typed into it. That row has
        // to be in the block, or two base rows would stand outside against one target row.
        QTest::newRow("row added at the end without a line feed") << "a\n"
                                                                  << "a\nb" << QStringList {"=a\n", "-b"};
        QTest::newRow("row added from a row's end") << "a\nb\n"
                                                    << "a\nx\nb\n"
                                                    << QStringList {"=a", "-\nx", "=\nb\n"};
        QTest::newRow("lone line feed inserted") << "ab\nc\n"
                                                 << "a\nb\nc\n"
                                                 << QStringList {"=a", "-\n", "=b\nc\n"};
        QTest::newRow("lone line feed deleted") << "a\nb\nc\n"
                                                << "ab\nc\n"
                                                << QStringList {"=a", "+\n", "=b\nc\n"};
        QTest::newRow("empty row deleted") << "a\n\nb\n"
                                           << "a\nb\n"
                                           << QStringList {"=a\n", "+\n", "=b\n"};
        QTest::newRow("rows deleted from inside a row") << "ab\nc\nd\ne\n"
                                                        << "ad\ne\n"
                                                        << QStringList {"=a", "+b\nc\n", "=d\ne\n"};
        QTest::newRow("deletion then addition of whole rows") << rows << "a\nx\nc\n"
                                                              << QStringList {"=a\n", "+b\n", "-x\n", "=c\n"};
        QTest::newRow("addition then deletion in one row") << "ab\nc\n"
                                                           << "xb\nc\n"
                                                           << QStringList {"-x", "+a", "=b\nc\n"};
        QTest::newRow("replacement ending with a line feed") << "a\nb\nc\n"
                                                             << "a\nx\nc\n"
                                                             << QStringList {"=a\n", "-x\n", "+b\n", "=c\n"};
        QTest::newRow("carriage returns") << "a\r\nb\r\n"
                                          << "a\r\n# b\r\n"
                                          << QStringList {"=a\r\n", "-# ", "=b\r\n"};
    }

    void rowsOutsideBlocksPair()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(QStringList, pieces);
        const QList<QDiffBulk> blocks = parse_diffs_to_difference_blocks(base, target, script(pieces));
        // Compared with an empty string rather than tested as a bool, so that a failure prints the
        // rows that do not pair.
        QCOMPARE(unpairedRows(base, target, blocks), QString());
        checkRoundTrip(base, target, blocks);
    }

    // Pairs that once ran into the comparison's time limit: the blocks are the same
    // on every call, on any thread, and mark no row that a shortest line-level
    // comparison keeps; an unrelated pair stays many blocks.
    void largePairs_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("minimumBlocks");

        // Base and target come one after the other from the same generator, so they share the
        // vocabulary but no order. The minimum of 200 blocks fails a result that gives up and
        // marks everything as one change.
        for (const quint32 seed : {1u, 2u}) {
            QRandomGenerator random(seed);
            const QString base = vocabularyText(random, 2000);
            QTest::addRow("unrelated, seed %u", seed) << base << vocabularyText(random, 2000) << 200;
        }
        // A thousand rows rewritten in one run.
        QRandomGenerator random(3);
        QStringList rows = vocabularyText(random, 2500).split(u'\n');
        const QStringList base = rows;
        // Rows 700 to 1699 get a text with their own number, which no vocabulary line matches, so
        // this stretch has no row in common with the base.
        for (int row = 700; row < 1700; ++row)
            rows[row] = QStringLiteral("rewritten(%1, %2)").arg(row).arg(random.bounded(1000));
        QTest::newRow("a run rewritten") << base.join(u'\n') << rows.join(u'\n') << 1;
    }

    void largePairs()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(int, minimumBlocks);

        const QList<QDiffBulk> blocks = parse_diffs_to_difference_blocks(base, target);
        // Joins ranges, kinds, positions and texts into one string, because comparing the blocks
        // themselves would ignore the ranges.
        const auto describe = [](const QList<QDiffBulk> &result) {
            return describeBlocks(result) + u'\n' + describeDiffs(result);
        };
        const QString described = describe(blocks);
        QCOMPARE(describe(parse_diffs_to_difference_blocks(base, target)), described);
        // Three empty strings up front: each thread writes to its own element, and the list must
        // not grow while they hold references into it.
        QStringList fromThreads(3);
        {
            // A jthread joins when it is destroyed, so the end of this scope waits for all three.
            // Without the braces the results could be read before they are written.
            std::vector<std::jthread> threads;
            for (QString &result : fromThreads) {
                threads.emplace_back([&base, &target, &result, &describe] {
                    result = describe(parse_diffs_to_difference_blocks(base, target));
                });
            }
        }
        for (const QString &result : std::as_const(fromThreads))
            QCOMPARE(result, described);

        QCOMPARE(unpairedRows(base, target, blocks), QString());
        const auto [inBase, inTarget] = rowsInBlocks(base, target, blocks);
        const auto [baseLines, targetLines] = linediff::lineLevelMarks(base, target);
        // An upper bound only. Marking too few rows is caught by the pairing check above, since a
        // changed row left outside would find no equal partner.
        QCOMPARE_LE(inBase.count(true), baseLines);
        QCOMPARE_LE(inTarget.count(true), targetLines);
        QVERIFY2(blocks.size() >= minimumBlocks, qPrintable(QString::number(blocks.size())));
        checkRoundTrip(base, target, blocks);
    }

    // Two releases of a long source, 20,000 rows with thousands changed, where a
    // single change (a module moved) is longer than a bounded search goes, or where
    // each side holds three versions of the source: the blocks mark on each side no
    // more than 5 % and 20 rows beyond the rows a shortest line-level comparison
    // marks, and the rows outside them pair.
    void largeReleasesNearMinimal_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");

        // The name goes to QTest::newRow as a plain C string, and the pair is spread over the two
        // columns.
        const auto row = [](const char *shape, const std::pair<QString, QString> &texts) {
            QTest::newRow(shape) << texts.first << texts.second;
        };
        row("many small edits", releases(100, false, false));
        row("modules removed or cut to stubs", releases(40, true, false));
        row("modules moved", releases(10, false, true));
        row("all of these", releases(30, true, true));
        // About 7,000 rows per version give each side some 21,000, with every version resembling
        // all three on the other side.
        row("three versions against three later ones", versionsInARow(100));
    }

    void largeReleasesNearMinimal()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        const QList<QDiffBulk> blocks = parse_diffs_to_difference_blocks(base, target);
        const auto [inBase, inTarget] = rowsInBlocks(base, target, blocks);
        const auto [baseLines, targetLines] = linediff::lineLevelMarks(base, target);
        // With 1,000 rows marked by the line comparison, the limit is 1000 + 50 + 20 = 1070. The
        // division rounds down, so below 20 rows only the fixed 20 is left as slack.
        QCOMPARE_LE(inBase.count(true), baseLines + baseLines / 20 + 20);
        QCOMPARE_LE(inTarget.count(true), targetLines + targetLines / 20 + 20);
        QCOMPARE(unpairedRows(base, target, blocks), QString());
    }

    void parseRefusesScriptsThatDoNotFit_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        // Takes pieces directly instead of script() strings, which could not express a negative
        // length or one that disagrees with its text.
        QTest::addColumn<QList<DiffPiece>>("pieces");
        const QString abc = QStringLiteral("abc");
        const QString abcd = QStringLiteral("abcd");
        QTest::newRow("unknown op") << abc << abcd
                                    << QList<DiffPiece> {{DiffOp(u'?'), 1}, {DiffOp::Equal, 2}};
        QTest::newRow("too long") << abc << abcd << QList<DiffPiece> {{DiffOp::Equal, 4}};
        QTest::newRow("too short") << abc << abcd << QList<DiffPiece> {{DiffOp::Equal, 2}};
        QTest::newRow("negative") << abc << abcd
                                  << QList<DiffPiece> {{DiffOp::Delete, -1}, {DiffOp::Equal, 3}};
        // Insert covers base text, so 3 + 1 asks for four code points of a base that has three,
        // and leaves the "d" of the target uncovered. Delete in its place would fit.
        QTest::newRow("texts swapped")
            << abc << abcd << QList<DiffPiece> {{DiffOp::Equal, 3}, {DiffOp::Insert, 1}};
        // Lengths that fit, text that does not.
        QTest::newRow("equal piece differs")
            << QStringLiteral("ab") << QStringLiteral("ax") << QList<DiffPiece> {{DiffOp::Equal, 2}};
        // The replacement moves both positions to 1, and the equal piece then sets "ab" against
        // "ac": the check has to use each side's own position and reach the last character.
        QTest::newRow("equal piece differs after a change")
            << QStringLiteral("xab") << QStringLiteral("yac")
            << QList<DiffPiece> {{DiffOp::Delete, 1}, {DiffOp::Insert, 1}, {DiffOp::Equal, 2}};
        // Both emoji start with the same high surrogate and differ in the low one. Two code points
        // are three units here, so a check of two units would miss the difference.
        QTest::newRow("equal pair differs")
            << QString::fromUcs4(U"a\U0001F600", 2) << QString::fromUcs4(U"a\U0001F601", 2)
            << QList<DiffPiece> {{DiffOp::Equal, 2}};
    }

    void parseRefusesScriptsThatDoNotFit()
    {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(QList<DiffPiece>, pieces);
        // A script that does not fit has to end in ValueError, not in blocks for the part that
        // did.
        QVERIFY_THROWS_EXCEPTION(ValueError, parse_diffs_to_difference_blocks(base, target, pieces));
    }

    // With the real character diff: the blocks always patch the base into the target,
    // and the rows outside them pair up.
    void roundTrip()
    {
        // The overload without pieces runs the comparison itself; two fixed cases come first, so
        // that a basic fault shows up before the random texts do.
        QCOMPARE(describeBlocks(
                     parse_diffs_to_difference_blocks(QStringLiteral("a\nb\n"), QStringLiteral("a\nc\n"))),
                 QStringLiteral("M 1..1/1..1 x1"));
        QVERIFY(
            parse_diffs_to_difference_blocks(QStringLiteral("same\n"), QStringLiteral("same\n")).isEmpty());

        QRandomGenerator random(4711);
        // A small alphabet makes chance matches frequent. The two emoji share their high surrogate
        // and "\r\n" is a single draw, which tempts a comparison to cut inside a character or a
        // line ending.
        const QStringList alphabet {QStringLiteral("a"),
                                    QStringLiteral("b"),
                                    QStringLiteral("\n"),
                                    QStringLiteral("\r\n"),
                                    QStringLiteral(" "),
                                    QString::fromUcs4(U"\U0001F600", 1),
                                    QString::fromUcs4(U"\U0001F601", 1)};
        for (int round = 0; round < 300; ++round) {
            const QString base = randomText(random, alphabet, random.bounded(60));
            // Odd rounds compare unrelated texts. Even rounds keep a start of the base, add up to
            // four draws and append up to nine of its last units, which may repeat part of the
            // start. The + 1 lets the whole base be kept and avoids a bound of 0 for an empty one.
            // Cuts count units, so they can split a surrogate pair.
            const QString target = round % 2 ? randomText(random, alphabet, random.bounded(60))
                                             : base.left(random.bounded(int(base.size()) + 1))
                    + randomText(random, alphabet, random.bounded(5)) + base.right(random.bounded(10));
            const QList<QDiffBulk> blocks = parse_diffs_to_difference_blocks(base, target);
            checkRoundTrip(base, target, blocks);
            // An empty text has no row to pair.
            if (!base.isEmpty() && !target.isEmpty())
                QCOMPARE(unpairedRows(base, target, blocks), QString());
            // checkRoundTrip() returns only from itself on failure, so this stops the loop there
            // and prints the pair that caused it instead of running the remaining rounds.
            if (QTest::currentTestFailed()) {
                qWarning() << base << target;
                return;
            }
        }
    }
};

QTEST_MAIN(TestVarimodel)
#include "tst_varimodel.moc"
