/*
 * Checks the wave path, the wave lines and the dividing lines, the last two by painting into an
 * off-screen image and reading its pixels back. Those tests show a real editor first, since block
 * positions come from its laid-out viewport, then set up folds or a difference, paint over white
 * and look for rows of the expected colour. The expected places come from the editor's own block
 * geometry, so they don't depend on the platform's font. A slot ending in _data fills the table
 * whose rows Qt Test feeds to the slot of the same name.
 */
#include "varnel/widgets/pariscope/painting.h"

#include "testlimits.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTransform>

#include <cmath>
#include <memory>

using namespace varnel;

namespace {

const QString kFold = QStringLiteral("fold");
constexpr int kPanelWidth = 40;

// A shown editor without extensions, "line 1" to "line count", with the diff scheme.
std::unique_ptr<QScrivane> shownEditor(int lines, const QCodeScheme &scheme = Q_DIFF_CODE_LIGHT)
{
    auto editor = std::make_unique<QScrivane>(nullptr, PLAIN_TEXT_FEATURES, QList<QCodeExtensionProvider> {});
    QStringList text;
    for (int n = 1; n <= lines; ++n)
        text << QStringLiteral("line %1").arg(n);
    editor->setPlainText(text.join(u'\n'));
    editor->setScheme(scheme);
    editor->resize(400, 300);
    editor->show();
    // QVERIFY cannot stand in a function that returns a value, so a window that never shows comes
    // back as null and the caller verifies the pointer.
    if (!QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs))
        return nullptr;
    return editor;
}

// A white image as tall as the editor's viewport plus a band below it.
QImage blankImage(const QScrivane &editor)
{
    // The 20 rows below the viewport catch paint that falls under its lower edge, which would
    // otherwise be clipped and pass unseen. A new QImage holds undefined pixels, hence the fill.
    QImage image(kPanelWidth, editor.viewport()->height() + 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// The rows holding at least one pixel of colour.
QList<int> rowsOf(const QImage &image, const QColor &color)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The match is exact, so a pixel blended with white by antialiasing does not count.
            // One match settles the row, which keeps the list ascending and free of duplicates.
            if (image.pixelColor(x, y) == color) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}

QRectF viewportRect(const QScrivane &editor, int blockNumber)
{
    // Block geometry is in content coordinates; the content offset turns it into viewport ones,
    // which the painted image shares. A rectangle taken before a scroll no longer fits after it.
    return editor.blockBoundingGeometry(editor.document()->findBlockByNumber(blockNumber))
        .translated(editor.contentOffset());
}

// Block numbers count from 0 and both ends belong to the range. A side without lines has its end
// one below its start: 7 to 6 is empty and sits before block 7, while 7 to 7 is one line.
QDiffBulk bulk(QDiffType type, int baseStart, int baseEnd, int targetStart, int targetEnd)
{
    QDiffBulk result;
    result.type = type;
    result.baseStartBlockNumber = baseStart;
    result.baseEndBlockNumber = baseEnd;
    result.targetStartBlockNumber = targetStart;
    result.targetEndBlockNumber = targetEnd;
    return result;
}

} // namespace

class TestPainting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wavePath_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("baseY");
        QTest::addColumn<QList<qreal>>("ys");

        // A path has one point per whole pixel from 0 up to the width: width 0 gives the start
        // alone, 12.5 gives x = 0 to 12, thirteen points, and a negative width gives an empty
        // path.
        QTest::newRow("width 0") << 0.0 << 50.0 << QList<qreal> {50};
        QTest::newRow("negative") << -3.0 << 50.0 << QList<qreal> {};
        // The heights fit baseY + 1.8 * sin(2 * pi * x / 10): at x = 1 that is 1.8 * 0.588 =
        // 1.058, at x = 5 the curve crosses its base, and at x = 10 a new period starts.
        QTest::newRow("width 10") << 10.0 << 0.0 << QList<qreal> {0,      1.058,  1.712,  1.712,  1.058, 0,
                                                                  -1.058, -1.712, -1.712, -1.058, 0};
        QTest::newRow("width 12.5") << 12.5 << 5.0
                                    << QList<qreal> {5,     6.058, 6.712, 6.712, 6.058, 5,    3.942,
                                                     3.288, 3.288, 3.942, 5,     6.058, 6.712};
    }

    void wavePath()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, baseY);
        QFETCH(QList<qreal>, ys);
        const QPainterPath path = createWavePath(width, baseY);
        QCOMPARE(path.elementCount(), ys.size());
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element element = path.elementAt(i);
            QCOMPARE(element.type, i == 0 ? QPainterPath::MoveToElement : QPainterPath::LineToElement);
            QCOMPARE(element.x, qreal(i));
            // Rounded to the table's three decimals. At x = 5 the sine need not come out as
            // exactly 0, and a tiny negative rest would round to -0.0, which adding 0.0 turns into
            // plain 0.
            QCOMPARE(std::round(element.y * 1000) / 1000 + 0.0, ys.at(i));
            QVERIFY(std::abs(element.y - baseY) <= WAVE_HEIGHT);
        }
    }

    // A wave on the lower edge of the first block of every folded region in view;
    // none for a region scrolled away or unfolded.
    void waveLines()
    {
        const auto editor = shownEditor(60);
        QVERIFY(editor);
        QTextDocumentEx *document = editor->document();
        const QColor grey = QColor::fromString(WAVE_COLOR);

        QImage image = blankImage(*editor);
        {
            // The painter has a block of its own so that it has ended before the image is read or
            // replaced; a paint device must not go away under an active painter.
            QPainter painter(&image);
            paintWaveLines(painter, *editor, kPanelWidth);
            QCOMPARE(painter.pen().color(), grey); // set even when nothing is drawn
            QCOMPARE(painter.pen().widthF(), WAVE_LINE_WIDTH);
        }
        QCOMPARE(rowsOf(image, grey), QList<int> {});

        document->setBlockUserData(2, kFold, QFoldRegionPtr::create(4));
        document->setBlockUserData(10, kFold, QFoldRegionPtr::create(3)); // unfolded: no wave
        document->setBlockUserData(40, kFold, QFoldRegionPtr::create(3));
        document->foldRegion(2);
        document->foldRegion(40);
        image = blankImage(*editor);
        {
            QPainter painter(&image);
            paintWaveLines(painter, *editor, kPanelWidth);
        }
        const qreal bottom = viewportRect(*editor, 2).bottom();
        const QList<int> rows = rowsOf(image, grey);
        QVERIFY(!rows.isEmpty());
        // One row of slack covers the pen and rounding. As all coloured rows must lie around block
        // 2's edge, a wave drawn elsewhere for block 10 or 40 fails here too.
        for (const int row : rows)
            QVERIFY2(row >= bottom - WAVE_HEIGHT - 1 && row <= bottom + WAVE_HEIGHT + 1,
                     qPrintable(QString::number(row)));
        // Across the whole width.
        QVERIFY(image.pixelColor(0, int(bottom)) == grey || image.pixelColor(0, int(bottom) - 1) == grey);

        // Scrolled so that block 2 lies above the first block in view.
        editor->verticalScrollBar()->setValue(5);
        // Makes sure that the scroll carried block 2 out at the top; otherwise its wave would
        // rightly appear and the check below would not fit.
        QVERIFY(editor->firstVisibleBlock().blockNumber() > 2);
        image = blankImage(*editor);
        {
            QPainter painter(&image);
            paintWaveLines(painter, *editor, kPanelWidth);
        }
        const qreal farBottom = viewportRect(*editor, 40).bottom();
        for (const int row : rowsOf(image, grey))
            QVERIFY2(std::abs(row - farBottom) <= WAVE_HEIGHT + 1, qPrintable(QString::number(row)));
    }

    // Each wave looks as its path stroked there looks, at every place within a
    // pixel, on screens of any pixel ratio and through a painter moved by whole
    // pixels or scaled.
    void waveLines_asTheirPathsDraw_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QTransform>("transform");
        QTest::newRow("plain") << 1.0 << QTransform();
        QTest::newRow("two device pixels a pixel") << 2.0 << QTransform();
        // A move by (3, 7) maps whole pixels onto whole pixels, while half a pixel down changes
        // how much of each row the stroke covers.
        QTest::newRow("moved by whole pixels") << 1.0 << QTransform::fromTranslate(3, 7);
        QTest::newRow("moved by a part of a pixel") << 1.0 << QTransform::fromTranslate(0, 0.5);
        QTest::newRow("scaled") << 1.0 << QTransform::fromScale(1.5, 1.5);
    }

    void waveLines_asTheirPathsDraw()
    {
        QFETCH(qreal, ratio);
        QFETCH(QTransform, transform);
        const auto editor = shownEditor(60);
        QVERIFY(editor);
        QTextDocumentEx *document = editor->document();
        // Rows at every quarter of a pixel.
        QFont font = editor->font();
        font.setPixelSize(13);
        editor->setFont(font);
        for (const int row : {1, 5, 9, 13, 17})
            document->setBlockUserData(row, kFold, QFoldRegionPtr::create(2));
        for (const int row : {1, 5, 9, 13, 17})
            document->foldRegion(row);
        // Pending layout events run first, so that both images are painted from the same block
        // positions.
        QCoreApplication::processEvents();
        const auto paint = [&](bool direct) {
            // The image has ratio times the pixels each way but keeps its logical size: at ratio
            // 2, 40 logical columns are 80 device ones. Both ways of drawing can thus use the same
            // coordinates at each ratio.
            QImage image = blankImage(*editor).scaled(blankImage(*editor).size() * ratio);
            image.setDevicePixelRatio(ratio);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setTransform(transform);
            // The reference strokes the path itself at the bottom of each visible block whose
            // region is folded. It needs the wave's pen set here, as paintWaveLines sets its own.
            if (direct) {
                painter.setPen(QPen(QColor::fromString(WAVE_COLOR), WAVE_LINE_WIDTH));
                for (const QVisibleBlock &entry : editor->visibleBlocks()) {
                    if (const QFoldRegion *region = document->foldRegionAt(entry.block);
                        region && region->folded)
                        painter.drawPath(createWavePath(kPanelWidth, entry.bottom));
                }
            } else {
                paintWaveLines(painter, *editor, kPanelWidth);
            }
            return image;
        };
        const QImage drawn = paint(false);
        const QImage stroked = paint(true);
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor a = drawn.pixelColor(x, y);
                const QColor b = stroked.pixelColor(x, y);
                // Adds 1 for a pixel where a channel is off by more than 2 of 255, so slight
                // differences in blending pass.
                differing += std::abs(a.red() - b.red()) > 2 || std::abs(a.green() - b.green()) > 2
                    || std::abs(a.blue() - b.blue()) > 2;
            }
        }
        QCOMPARE(differing, 0);
        QVERIFY(drawn != QImage(drawn.size(), drawn.format()));
    }

    void dividingLines_data()
    {
        QTest::addColumn<bool>("isLeft");
        QTest::addColumn<QDiffBulk>("bulk");
        QTest::addColumn<int>("block"); // whose top carries the line; -1 none, 100 the bottom of the last

        // The left side expects a line for an Addition with an empty base range, the right side
        // for a Deletion with an empty target range. Here base 7 to 6 is empty, so the line is on
        // top of block 7, where the added lines are missing.
        QTest::newRow("base addition without base lines")
            << true << bulk(QDiffType::Addition, 7, 6, 7, 9) << 7;
        QTest::newRow("base addition with a base line")
            << true << bulk(QDiffType::Addition, 7, 7, 7, 9) << -1;
        QTest::newRow("base deletion") << true << bulk(QDiffType::Deletion, 7, 6, 7, 6) << -1;
        QTest::newRow("base modification") << true << bulk(QDiffType::Modification, 7, 6, 7, 6) << -1;
        // The document has blocks 0 to 11, so a start of 12 or 40 has no block of its own and the
        // line goes to the bottom of block 11.
        QTest::newRow("base past the end") << true << bulk(QDiffType::Addition, 12, 11, 12, 14) << 100;
        QTest::newRow("base far past the end") << true << bulk(QDiffType::Addition, 40, 39, 12, 14) << 100;
        QTest::newRow("target deletion without target lines")
            << false << bulk(QDiffType::Deletion, 3, 4, 3, 2) << 3;
        QTest::newRow("target deletion with a target line")
            << false << bulk(QDiffType::Deletion, 3, 4, 3, 3) << -1;
        QTest::newRow("target addition") << false << bulk(QDiffType::Addition, 3, 2, 3, 2) << -1;
        // The test folds the region at block 8, which hides block 9, so a deletion that would
        // otherwise get a line gets none.
        QTest::newRow("target inside a folded region")
            << false << bulk(QDiffType::Deletion, 9, 9, 9, 8) << -1;
    }

    void dividingLines()
    {
        QFETCH(bool, isLeft);
        QFETCH(QDiffBulk, bulk);
        QFETCH(int, block);
        const auto editor = shownEditor(12);
        QVERIFY(editor);
        QTextDocumentEx *document = editor->document();
        document->setBlockUserData(8, kFold, QFoldRegionPtr::create(3));
        document->foldRegion(8);

        QImage image = blankImage(*editor);
        const QPen hostPen(Qt::magenta, 3);
        {
            QPainter painter(&image);
            painter.setPen(hostPen);
            paintDividingLines(painter, *editor, isLeft, {bulk}, QDiffHighlightMode::CharAndLine,
                               kPanelWidth);
        }
        // The base lacks what was added, so its line has the added colour; the target lacks what
        // was deleted, so its line has the deleted one.
        const QColor color = QColor::fromString(isLeft ? Q_DIFF_CODE_LIGHT.addedBackground()
                                                       : Q_DIFF_CODE_LIGHT.deletedBackground());
        const QList<int> rows = rowsOf(image, color);
        if (block < 0) {
            QCOMPARE(rows, QList<int> {});
            return;
        }
        const QRectF rect = block == 100 ? viewportRect(*editor, 11) : viewportRect(*editor, block);
        const int y = int(block == 100 ? rect.bottom() : rect.top());
        // A 1.5-pixel pen on row y, whole width.
        QVERIFY2(rows.contains(y), qPrintable(QStringLiteral("%1 not in rows").arg(y)));
        for (const int row : rows)
            QVERIFY(std::abs(row - y) <= 1);
        // One pixel is enough for rowsOf, so the rows say nothing of length; the last column, 39,
        // shows that the line reaches the right end.
        QCOMPARE(image.pixelColor(kPanelWidth - 1, y), color);
    }

    // Nothing drawn, the host's pen kept: under "No Highlight", for an empty list, and
    // for a scheme without diff colours, which never paints black.
    void dividingLines_drawNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("scheme"); // 0 diff, 1 plain code scheme, 2 diff scheme with empty colours
        QTest::newRow("no highlight") << int(QDiffHighlightMode::NONE) << false << 0;
        QTest::newRow("empty list") << int(QDiffHighlightMode::LineOnly) << true << 0;
        QTest::newRow("plain code scheme") << int(QDiffHighlightMode::LineOnly) << false << 1;
        QTest::newRow("empty colours") << int(QDiffHighlightMode::LineOnly) << false << 2;
    }

    void dividingLines_drawNothing()
    {
        QFETCH(int, mode);
        QFETCH(bool, empty);
        QFETCH(int, scheme);
        const QCodeDiffScheme colourless(Q_CODE_LIGHT.colors());
        // Bound by reference, so that a diff scheme stays one when passed on; a copy made as a
        // QCodeScheme would lose that part.
        const QCodeScheme &chosen = scheme == 0 ? static_cast<const QCodeScheme &>(Q_DIFF_CODE_LIGHT)
            : scheme == 1                       ? Q_CODE_LIGHT
                                                : colourless;
        const auto editor = shownEditor(12, chosen);
        QVERIFY(editor);
        // In the dividingLines table an Addition with an empty base range draws on the left, here
        // on top of block 3. A blank image is therefore due to the row's mode, empty list or
        // scheme.
        const QList<QDiffBulk> bulks
            = empty ? QList<QDiffBulk> {} : QList<QDiffBulk> {bulk(QDiffType::Addition, 3, 2, 3, 5)};
        QImage image = blankImage(*editor);
        const QPen hostPen(Qt::magenta, 3);
        {
            QPainter painter(&image);
            painter.setPen(hostPen);
            paintDividingLines(painter, *editor, true, bulks, QDiffHighlightMode(mode), kPanelWidth);
            QCOMPARE(painter.pen(), hostPen);
        }
        QImage blank = blankImage(*editor);
        // Whole images are compared, so a stroke in black or in the host's magenta fails as well
        // as one in a diff colour.
        QCOMPARE(image, blank);
    }
};

// The moc output is included after this because the class with Q_OBJECT is declared in the source
// file, not in a header.
QTEST_MAIN(TestPainting)
#include "tst_painting.moc"
