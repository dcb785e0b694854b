#include "varnel/widgets/pariscope/divider.h"

#include "pariscopetesting.h"
#include "restingpointer.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/pariscope/painting.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

using namespace varnel;
using namespace pariscopetesting;

namespace {

// The y in the Divider of the top (or the bottom) of a block of editor.
int dividerY(const QPariscope &viewer, const QScrivane *editor, int blockNumber, bool bottom = false)
{
    const QRectF rect = editor->blockBoundingGeometry(editor->document()->findBlockByNumber(blockNumber))
                            .translated(editor->contentOffset());
    const QPoint point(0, int(bottom ? rect.bottom() : rect.top()));
    return viewer._divider->mapFromGlobal(editor->viewport()->mapToGlobal(point)).y();
}

QColor color(const QString &text)
{
    return QColor::fromString(text);
}

// The rows of column x that hold colour c.
QList<int> rowsAt(const QImage &image, int x, const QColor &c)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) == c)
            rows << y;
    }
    return rows;
}

// A pixel of the grey wave pen, smoothed over a light background.
bool isWaveGrey(const QColor &c)
{
    return std::abs(c.red() - c.green()) < 8 && std::abs(c.green() - c.blue()) < 8 && c.red() < 0xe0;
}

bool holds(const QImage &image, const QColor &c)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == c)
                return true;
        }
    }
    return false;
}

// Lines 1 to 40; the target has line 6 changed and three lines added after line 20.
QString targetText()
{
    QStringList lines = numbered(40);
    lines[5] = QStringLiteral("changed");
    lines.insert(20, QStringLiteral("added c"));
    lines.insert(20, QStringLiteral("added b"));
    lines.insert(20, QStringLiteral("added a"));
    return lines.join(u'\n');
}

} // namespace

class TestDivider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tests here move the pointer: each starts with it off every window again.
    void init() { restingpointer::park(); }

    // Each bulk's colour fills the strip between its rows on both sides; "No
    // Highlight" paints none.
    void patches()
    {
        const auto viewer = shownViewer(numbered(40).join(u'\n'), targetText(), QSize(900, 500));
        QVERIFY(viewer);
        const QScrivane *base = viewer->_baseScrivane;
        const QScrivane *target = viewer->_targetScrivane;
        QCOMPARE(viewer->comparison().size(), 2);
        const QDiffBulk modification = viewer->comparison().at(0);
        const QDiffBulk addition = viewer->comparison().at(1);
        QCOMPARE(modification.type, QDiffType::Modification);
        QCOMPARE(addition.type, QDiffType::Addition);
        QCOMPARE(addition.baseEndBlockNumber, addition.baseStartBlockNumber - 1);

        QImage image = viewer->_divider->grab().toImage();
        const QColor modified = color(Q_DIFF_CODE_LIGHT.modifiedBackground());
        const QColor added = color(Q_DIFF_CODE_LIGHT.addedBackground());
        // The modified line, level on both sides: its whole height in the middle.
        const int top = dividerY(*viewer, base, 5);
        const int bottom = dividerY(*viewer, base, 5, true);
        QCOMPARE(dividerY(*viewer, target, 5), top);
        const QList<int> rows = rowsAt(image, 20, modified);
        QVERIFY(!rows.isEmpty());
        QVERIFY2(rows.first() >= top && rows.first() <= top + 1, qPrintable(QString::number(rows.first())));
        QVERIFY2(rows.last() >= bottom - 2 && rows.last() <= bottom,
                 qPrintable(QString::number(rows.last())));

        // The added lines: a band of 2 pixels on the left, the three lines on the right.
        const int leftY = dividerY(*viewer, base, addition.baseStartBlockNumber);
        const QList<int> left = rowsAt(image, 0, added);
        QVERIFY(!left.isEmpty());
        QVERIFY(left.size() <= 3);
        QVERIFY(std::abs(left.first() - leftY) <= 1);
        const QList<int> right = rowsAt(image, image.width() - 1, added);
        const int rightTop = dividerY(*viewer, target, addition.targetStartBlockNumber);
        const int rightBottom = dividerY(*viewer, target, addition.targetEndBlockNumber, true);
        QVERIFY(std::abs(right.first() - rightTop) <= 1);
        // The lower edge slants up from the right bottom to the band on the left: across
        // the last column it rises by the slope, which grows with the rows' height;
        // the pixels it crosses are smoothed.
        const qreal slope = qreal(rightBottom - left.last()) / image.width();
        QVERIFY2(right.last() >= rightBottom - slope - 2 && right.last() <= rightBottom,
                 qPrintable(QStringLiteral("%1, the edge from %2 to %3")
                                .arg(right.last())
                                .arg(rightBottom - slope)
                                .arg(rightBottom)));

        // In view on the base side only: drawn, its other corners out of the strip.
        viewer->_syncScrollAction->setChecked(false);
        viewer->_targetScrivane->verticalScrollBar()->setValue(30);
        QVERIFY(viewer->_baseScrivane->verticalScrollBar()->value() == 0);
        image = viewer->_divider->grab().toImage();
        QVERIFY(rowsAt(image, 0, modified).contains(top + 2));
        QCOMPARE(rowsAt(image, image.width() - 1, modified), QList<int> {});
        viewer->_targetScrivane->verticalScrollBar()->setValue(0);
        viewer->_syncScrollAction->setChecked(true);

        viewer->setHighlightMode(QDiffHighlightMode::NONE);
        image = viewer->_divider->grab().toImage();
        QVERIFY(!holds(image, modified));
        QVERIFY(!holds(image, added));

        // A scheme without the colours paints none, never black.
        viewer->setHighlightMode(QDiffHighlightMode::CharAndLine);
        viewer->setScheme(QCodeDiffScheme(Q_CODE_LIGHT.colors()));
        image = viewer->_divider->grab().toImage();
        QVERIFY(!holds(image, Qt::black));
    }

    // A folded stretch is joined by a wave when its fold lines lie level, by a
    // slanted line otherwise; an unfolded one by nothing.
    void connectors()
    {
        const auto viewer = shownViewer(numbered(40).join(u'\n'), targetText(), QSize(900, 500));
        QVERIFY(viewer);
        const QColor grey = color(WAVE_COLOR);
        QImage image = viewer->_divider->grab().toImage();
        QVERIFY(!holds(image, grey));

        // Before the change (level) and after the added lines (3 lines lower on the right).
        QTextDocumentEx *targetDocument = viewer->targetDocument();
        targetDocument->foldRegion(0);
        targetDocument->foldRegion(23);
        QVERIFY(viewer->baseDocument()->foldRegionAt(20)->folded); // mirrored
        image = viewer->_divider->grab().toImage();

        const QScrivane *base = viewer->_baseScrivane;
        const QScrivane *target = viewer->_targetScrivane;
        const int waveY = dividerY(*viewer, base, 0, true);
        QCOMPARE(dividerY(*viewer, target, 0, true), waveY);
        // The wave swings about its line across the whole strip.
        for (const int x : {0, 2, 7, image.width() - 1}) {
            bool found = false;
            for (int y = waveY - 3; y <= waveY + 3; ++y)
                found = found || isWaveGrey(image.pixelColor(x, y));
            QVERIFY2(found, qPrintable(QString::number(x)));
        }
        const int baseY = dividerY(*viewer, base, 20, true);
        const int targetY = dividerY(*viewer, target, 23, true);
        QVERIFY(targetY - baseY > 10);
        const auto darkAt = [&image](int x, int y) {
            for (int dy = -2; dy <= 2; ++dy) {
                if (isWaveGrey(image.pixelColor(x, y + dy)))
                    return true;
            }
            return false;
        };
        QVERIFY(darkAt(1, baseY));
        QVERIFY(darkAt(image.width() - 2, targetY));
        QVERIFY(darkAt(image.width() / 2, (baseY + targetY) / 2));
        QVERIFY(!darkAt(image.width() - 2, baseY));
    }

    // A paint of a long pair whose unchanged stretches are all folded measures the
    // rows in view and those around them on each side, however far apart the two
    // views lie: no row far from either view is laid out. The target is scrolled into
    // a long addition, while the base side runs on past its folds, so that hundreds
    // of blocks and folded stretches join rows above one view to rows below the other.
    void paintMeasuresAroundTheView()
    {
        QList<int> changed;
        for (int row = 0; row < 3000; row += 12)
            changed << row;
        QStringList targetLines = changedAt(3000, changed).split(u'\n');
        for (int i = 0; i < 400; ++i)
            targetLines.insert(1500, QStringLiteral("added %1").arg(i));
        const auto viewer = shownViewer(numbered(3000).join(u'\n'), targetLines.join(u'\n'), QSize(900, 500));
        QVERIFY(viewer);
        viewer->_foldAllAction->setChecked(true);
        QScrivane *base = viewer->_baseScrivane;
        QScrivane *target = viewer->_targetScrivane;
        target->verticalScrollBar()->setValue(target->document()->findBlockByNumber(1700).firstLineNumber());
        QCoreApplication::processEvents();
        QVERIFY(base->firstVisibleBlock().blockNumber() > 2000);

        for (QScrivane *editor : {base, target}) {
            for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
                block.clearLayout();
        }
        viewer->_divider->grab();
        for (QScrivane *editor : {base, target}) {
            const int page = editor->viewport()->height() / editor->fontMetrics().lineSpacing();
            const int firstLine = editor->firstVisibleBlock().firstLineNumber();
            for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
                if (block.layout()->lineCount() == 0)
                    continue;
                const int line = block.firstLineNumber();
                QVERIFY2(line >= firstLine - 2 * page && line <= firstLine + 3 * page,
                         qPrintable(QStringLiteral("row %1 (line %2) laid out, the view's first line is %3")
                                        .arg(block.blockNumber())
                                        .arg(line)
                                        .arg(firstLine)));
            }
        }
    }

    // Each edge of the strip joins the rows of the editor that stands beside it, as
    // the row lays the two columns out in either direction: a block's patch and a
    // folded stretch's connector meet each editor's rows at its own edge.
    void edgesFollowTheEditorsBesideThem_data() { addDirections(); }

    void edgesFollowTheEditorsBesideThem()
    {
        QFETCH(Qt::LayoutDirection, direction);
        const ApplicationDirection applied(direction);
        // Two lines added after line 3, line 21 changed: base row 20 is target row 22.
        QStringList lines = numbered(40);
        lines[20] = QStringLiteral("changed");
        lines.insert(3, QStringLiteral("added b"));
        lines.insert(3, QStringLiteral("added a"));
        const auto viewer = shownViewer(numbered(40).join(u'\n'), lines.join(u'\n'), QSize(900, 700));
        QVERIFY(viewer);
        const QScrivane *base = viewer->_baseScrivane;
        const QScrivane *target = viewer->_targetScrivane;
        Divider *divider = viewer->_divider;
        const auto besideX = [](const QWidget *widget) { return widget->mapToGlobal(QPoint(0, 0)).x(); };
        const bool baseOnLeft = besideX(base) < besideX(divider);
        QCOMPARE(baseOnLeft, direction == Qt::LeftToRight);
        QCOMPARE(baseOnLeft, besideX(target) > besideX(divider));

        const auto modification
            = std::find_if(viewer->comparison().cbegin(), viewer->comparison().cend(),
                           [](const QDiffBulk &bulk) { return bulk.type == QDiffType::Modification; });
        QVERIFY(modification != viewer->comparison().cend());
        QCOMPARE(modification->baseStartBlockNumber, 20);
        QCOMPARE(modification->targetStartBlockNumber, 22);
        // The stretch after the change, folded: its fold lines lie two rows apart.
        viewer->targetDocument()->foldRegion(23);
        QVERIFY(viewer->baseDocument()->foldRegionAt(21)->folded);

        const QImage image = divider->grab().toImage();
        const QColor modified = color(Q_DIFF_CODE_LIGHT.modifiedBackground());
        struct Edge
        {
            const char *name;
            const QScrivane *editor;
            int changedRow;
            int foldRow;
        };
        const Edge baseEdge {"base", base, 20, 21};
        const Edge targetEdge {"target", target, 22, 23};
        const QList<Edge> edges {baseOnLeft ? baseEdge : targetEdge, baseOnLeft ? targetEdge : baseEdge};
        for (qsizetype i = 0; i < edges.size(); ++i) {
            const Edge &edge = edges.at(i);
            const int x = i == 0 ? 0 : image.width() - 1;
            const QByteArray where = QByteArray(i == 0 ? "left" : "right") + " edge, " + edge.name + " rows";
            const QList<int> rows = rowsAt(image, x, modified);
            const int top = dividerY(*viewer, edge.editor, edge.changedRow);
            const int bottom = dividerY(*viewer, edge.editor, edge.changedRow, true);
            QVERIFY2(!rows.isEmpty(), where.constData());
            QVERIFY2(std::abs(rows.first() - top) <= 1,
                     (where + ": coloured from y " + QByteArray::number(rows.first()) + ", the row's top is "
                      + QByteArray::number(top))
                         .constData());
            QVERIFY2(std::abs(rows.last() - bottom) <= 2,
                     (where + ": coloured to y " + QByteArray::number(rows.last()) + ", the row's bottom is "
                      + QByteArray::number(bottom))
                         .constData());

            const int foldY = dividerY(*viewer, edge.editor, edge.foldRow, true);
            const int inner = i == 0 ? 1 : image.width() - 2;
            bool connected = false;
            for (int y = foldY - 2; y <= foldY + 2; ++y)
                connected = connected || isWaveGrey(image.pixelColor(inner, y));
            QVERIFY2(connected,
                     (where + ": no connector at the fold line, y " + QByteArray::number(foldY)).constData());
        }
    }

    // The pointer drags the strip: toward the base column narrows it, whichever side
    // the layout puts it on.
    void dragShareTheRow_data() { addDirections(); }

    void dragShareTheRow()
    {
        QFETCH(Qt::LayoutDirection, direction);
        const ApplicationDirection applied(direction);
        const auto viewer = shownViewer(QStringLiteral("a"), QStringLiteral("b"));
        QVERIFY(viewer);
        Divider *divider = viewer->_divider;
        const int total = viewer->width() - divider->width();
        QHBoxLayout *row = viewer->_editorLayout;
        // The pointer's moves that widen the base column.
        const int toBase = direction == Qt::LeftToRight ? 1 : -1;

        QTest::mousePress(divider, Qt::RightButton, {}, QPoint(20, 50));
        QTest::mouseMove(divider, QPoint(-2000, 50));
        QCOMPARE(row->stretch(0), 0);
        QTest::mouseRelease(divider, Qt::RightButton, {}, QPoint(-2000, 50));

        QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(20, 50));
        QVERIFY(divider->_isDragging);
        QTest::mouseMove(divider, QPoint(20 - toBase * 2000, 50));
        QCOMPARE(row->stretch(0), 1);
        QCOMPARE(row->stretch(2), total - 1);
        QTest::mouseMove(divider, QPoint(20 + toBase * 3000, 50));
        QCOMPARE(row->stretch(0), total - 1);
        QCOMPARE(row->stretch(2), 1);
        QTest::mouseMove(divider, QPoint(120, 50)); // 100 pixels right of the press
        QCOMPARE(row->stretch(0), divider->_dragStartBaseWidth + toBase * 100);
        QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(120, 50));
        QVERIFY(!divider->_isDragging);
        QTest::qWait(0);
        const int afterRelease = row->stretch(0);
        QTest::mouseMove(divider, QPoint(-500, 50));
        QCOMPARE(row->stretch(0), afterRelease);
    }

    void cursorOnEnterAndLeave()
    {
        const auto viewer = shownViewer(QStringLiteral("a"), QStringLiteral("b"));
        QVERIFY(viewer);
        Divider *divider = viewer->_divider;
        QWindow *window = viewer->windowHandle();
        const QPoint inside = divider->mapTo(viewer.get(), QPoint(20, 100));
        QTest::mouseMove(window, inside - QPoint(200, 0));
        QVERIFY(!divider->testAttribute(Qt::WA_SetCursor));
        QTest::mouseMove(window, inside);
        QVERIFY(divider->underMouse());
        QVERIFY(divider->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(divider->cursor().shape(), Qt::SplitHCursor);
        QTest::mouseMove(window, inside + QPoint(200, 0));
        QVERIFY(!divider->testAttribute(Qt::WA_SetCursor));
    }
};

QTEST_MAIN(TestDivider)
#include "tst_divider.moc"
