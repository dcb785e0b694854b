/*
 * Checks how a diff viewer's margin finds the background colour for a text block and how it builds
 * the colour ranges behind that answer. One test writes ranges straight into the private list and
 * looks blocks up; the others have a viewer compare two texts, calling refresh() before they read
 * the result. Ranges hold zero-based, inclusive block numbers, so an end one below its start means
 * the side has no lines there.
 */
#include "varnel/widgets/pariscope/extensions/huespan.h"

#include "../pariscopetesting.h"
#include "varnel/widgets/pariscope/extensions/pleatbar.h"
#include "varnel/widgets/pariscope/painting.h"

#include <QTest>

using namespace varnel;
using namespace pariscopetesting;

using Range = DiffHuespan::ColorRange;

namespace varnel {

// QCOMPARE finds this overload through the argument's namespace and prints ranges with it when a
// comparison fails. QTest frees the result with delete[], hence qstrdup.
char *toString(const DiffHuespan::ColorRange &range)
{
    // An invalid colour is spelled out because its name() would read as black.
    return qstrdup(QStringLiteral("{%1, %2, %3}")
                       .arg(range.start)
                       .arg(range.end)
                       .arg(range.color.isValid() ? range.color.name() : QStringLiteral("none"))
                       .toUtf8()
                       .constData());
}

} // namespace varnel

using Lookups = QList<std::pair<int, QColor>>;

namespace {

const QColor A(Qt::red);
const QColor B(Qt::blue);
const QColor M(Qt::green);

QColor color(const QString &text)
{
    return QColor::fromString(text);
}

// Lines 1 to 20; the target has line 4 deleted, line 10 changed and a line added
// after line 15: a Deletion, a Modification and an Addition.
QString targetText()
{
    // The edits run from the end of the list to its start, so each index still counts in the
    // original lines. Afterwards "changed" has moved from block 9 to 8 and "added" from 15 to 14.
    QStringList lines = numbered(20);
    lines.insert(15, QStringLiteral("added"));
    lines[9] = QStringLiteral("changed");
    lines.removeAt(3);
    return lines.join(u'\n');
}

} // namespace

class TestHuespan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookup_data()
    {
        QTest::addColumn<QList<Range>>("ranges");
        QTest::addColumn<Lookups>("lookups");
        const QColor none;
        QTest::newRow("no ranges") << QList<Range> {} << Lookups {{0, none}, {5, none}, {-1, none}};
        // Both ends count: block 5 is still A, block 6 already B, and 9 lies past the last range.
        QTest::newRow("two ranges") << QList<Range> {{3, 5, A}, {6, 8, B}}
                                    << Lookups {{2, none}, {3, A},    {5, A},    {6, B},
                                                {8, B},    {9, none}, {-4, none}};
        QTest::newRow("empty range first")
            << QList<Range> {{6, 5, A}, {6, 8, M}} << Lookups {{6, M}, {5, none}};
        // The last range starting at or before the block decides alone. Here that is the empty {6,
        // 5}, so block 6 gets no colour although {6, 8} covers it.
        QTest::newRow("empty range last")
            << QList<Range> {{6, 8, M}, {6, 5, A}} << Lookups {{6, none}, {7, none}};
        // Block 8 falls to {5, 6}, which has ended, and the lookup does not go back to {3, 10}.
        QTest::newRow("overlapping") << QList<Range> {{3, 10, A}, {5, 6, B}}
                                     << Lookups {{4, A}, {5, B}, {6, B}, {8, none}};
    }

    void lookup()
    {
        QFETCH(QList<Range>, ranges);
        QFETCH(Lookups, lookups);
        QPariscope viewer;
        DiffHuespan *huespan = viewer._basePleatbar;
        QVERIFY(huespan->_colorRanges.isEmpty()); // before the first build
        huespan->_colorRanges = ranges;
        for (const auto &[block, expected] : lookups)
            QCOMPARE(huespan->_backgroundColorForBlock(block), expected);
    }

    // Each side's block numbers, in the scheme's colours; each skip flag acts on its
    // own side only.
    void build_data()
    {
        QTest::addColumn<bool>("isLeft");
        QTest::addColumn<bool>("skipBaseAdditions");
        QTest::addColumn<bool>("skipTargetDeletions");
        QTest::addColumn<QList<Range>>("expected");
        const Range baseDeletion {3, 3, color(Q_DIFF_CODE_LIGHT.deletedBackground())};
        const Range baseModification {9, 9, color(Q_DIFF_CODE_LIGHT.modifiedBackground())};
        // The added line has no base counterpart: it would sit before block 15, so the range is
        // empty but still listed.
        const Range baseAddition {15, 14, color(Q_DIFF_CODE_LIGHT.addedBackground())};
        const Range targetDeletion {3, 2, baseDeletion.color};
        const Range targetModification {8, 8, baseModification.color};
        const Range targetAddition {14, 14, baseAddition.color};
        const QList<Range> base {baseDeletion, baseModification, baseAddition};
        const QList<Range> target {targetDeletion, targetModification, targetAddition};
        QTest::newRow("base") << true << false << false << base;
        QTest::newRow("base, target deletions skipped") << true << false << true << base;
        QTest::newRow("base, base additions skipped")
            << true << true << false << QList<Range> {baseDeletion, baseModification};
        QTest::newRow("target") << false << false << false << target;
        QTest::newRow("target, base additions skipped") << false << true << false << target;
        QTest::newRow("target, target deletions skipped")
            << false << false << true << QList<Range> {targetModification, targetAddition};
    }

    void build()
    {
        QFETCH(bool, isLeft);
        QFETCH(bool, skipBaseAdditions);
        QFETCH(bool, skipTargetDeletions);
        QFETCH(QList<Range>, expected);
        QPariscope viewer;
        viewer.setBasePlainText(numbered(20).join(u'\n'));
        viewer.setTargetPlainText(targetText());
        viewer.refresh();
        QCOMPARE(viewer.comparison().size(), 3);
        // The same margin serves both sides, since the isLeft argument picks the block numbers.
        DiffHuespan *huespan = viewer._targetPleatbar;
        // A leftover range shows that a build replaces the list rather than appending to it.
        huespan->_colorRanges = {{0, 100, A}};
        huespan->_buildColorRanges(viewer.comparison(), isLeft, skipBaseAdditions, skipTargetDeletions);
        QCOMPARE(huespan->_colorRanges, expected);
        huespan->_buildColorRanges({});
        QVERIFY(huespan->_colorRanges.isEmpty());
    }

    // Colours are taken at build time: a new scheme shows after the next build, and a
    // scheme without diff colours gives none.
    void rebuild_afterSchemeChange()
    {
        QPariscope viewer;
        viewer.setBasePlainText(numbered(20).join(u'\n'));
        viewer.setTargetPlainText(targetText());
        viewer.refresh(); // the margins build on comparisonChanged
        DiffHuespan *huespan = viewer._basePleatbar;
        const QColor light = color(Q_DIFF_CODE_LIGHT.modifiedBackground());
        const QColor dark = color(Q_DIFF_CODE_DARK.modifiedBackground());
        QVERIFY(light != dark);
        QCOMPARE(huespan->_backgroundColorForBlock(9), light);

        viewer.setScheme(Q_DIFF_CODE_DARK);
        // Still the old colour, as setting the scheme alone rebuilds nothing.
        QCOMPARE(huespan->_backgroundColorForBlock(9), light);
        viewer.setHighlightMode(QDiffHighlightMode::NONE); // the fold margin rebuilds on either signal
        QCOMPARE(huespan->_backgroundColorForBlock(9), dark);

        viewer._baseScrivane->setScheme(Q_CODE_LIGHT);
        viewer._basePleatbar->refresh();
        QVERIFY(!huespan->_backgroundColorForBlock(9).isValid());
        // The ranges remain, only with invalid colours, so a lookup can hit one and still give
        // none.
        QCOMPARE(huespan->_colorRanges.size(), 3);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestHuespan)
#include "tst_huespan.moc"
