#include "varnel/widgets/pariscope/painting.h"

#include "varnel/widgets/scrivane/scrivane.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QtMath>

#include <cmath>

namespace varnel {

QPainterPath createWavePath(qreal width, qreal baseY)
{
    QPainterPath path;
    // Whole steps from 0, so that rounding never drops the last point.
    for (int i = 0; i * WAVE_STEP <= width; ++i) {
        const qreal x = i * WAVE_STEP;
        const qreal y = baseY + WAVE_HEIGHT * qSin(2 * M_PI * x / WAVE_WIDTH);
        if (i == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    return path;
}

namespace {

// The wave of a width, painted once for each place within a pixel it is drawn at:
// a view of folded text shows a wave every other row, and stroking one point a
// pixel costs many times its copy.
class WaveImages
{
public:
    // Draws the wave of width on baseY through painter, which translates by whole
    // pixels; false, drawing nothing, where it does not.
    bool draw(QPainter &painter, int width, qreal baseY)
    {
        const QTransform transform = painter.worldTransform();
        if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx())
            || transform.dy() != std::floor(transform.dy()) || width <= 0)
            return false;
        const qreal row = std::floor(baseY);
        // Quarters of a pixel: rows of text lie on fractions that repeat.
        const int quarter = int(std::round((baseY - row) * 4));
        if (!qFuzzyCompare(1.0 + row + quarter / 4.0, 1.0 + baseY))
            return false;
        const qreal ratio = painter.device()->devicePixelRatioF();
        const QPen pen = painter.pen();
        const Key key {width,        quarter,
                       ratio,        pen.color().rgba(),
                       pen.widthF(), painter.testRenderHint(QPainter::Antialiasing)};
        auto found = _images.constFind(key);
        if (found == _images.cend()) {
            if (_images.size() >= 64)
                _images.clear();
            QImage image(QSize(width + 2 * kMargin, 2 * kMargin) * ratio,
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter wave(&image);
            wave.setRenderHint(QPainter::Antialiasing, key.smooth);
            wave.setPen(pen);
            wave.translate(kMargin, 0);
            wave.drawPath(createWavePath(width, kMargin + quarter / 4.0));
            wave.end();
            found = _images.insert(key, image);
        }
        painter.drawImage(QPointF(-kMargin, row - kMargin), *found);
        return true;
    }

private:
    // Pixels around the wave that its pen reaches: above and below the base line
    // and beyond both ends.
    static constexpr int kMargin = 4;
    struct Key
    {
        int width;
        int quarter;
        qreal ratio;
        QRgb color;
        qreal penWidth;
        bool smooth;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.width, key.quarter, key.ratio, key.color, key.penWidth, key.smooth);
    }
    QHash<Key, QImage> _images;
};

} // namespace

void paintWaveLines(QPainter &painter, const QScrivane &editor, int panelWidth)
{
    static WaveImages images;
    painter.setPen(QPen(QColor::fromString(WAVE_COLOR), WAVE_LINE_WIDTH));
    const QTextDocumentEx *document = editor.document();
    for (const QVisibleBlock &entry : editor.visibleBlocks()) {
        const QFoldRegion *region = document->foldRegionAt(entry.block);
        if (region && region->folded && !images.draw(painter, panelWidth, entry.bottom))
            painter.drawPath(createWavePath(panelWidth, entry.bottom));
    }
}

void paintDividingLines(QPainter &painter, const QScrivane &editor, bool isLeft,
                        const QList<QDiffBulk> &bulks, QDiffHighlightMode highlightMode, int panelWidth)
{
    if (highlightMode == QDiffHighlightMode::NONE)
        return;
    const QColor color = diffSchemeColor(
        editor.scheme(), isLeft ? &QCodeDiffScheme::addedBackground : &QCodeDiffScheme::deletedBackground);
    if (!color.isValid())
        return;
    const QTextDocumentEx *document = editor.document();
    const int viewportHeight = editor.viewport()->height();
    // A block's geometry is found by walking from the first block in view: blocks out
    // of view are passed over first, so that a paint does not grow with the text.
    const std::optional<std::pair<int, int>> inView = editor.visibleBlocksRange();
    if (!inView)
        return;
    const auto [firstInView, lastInView] = *inView;
    for (const QDiffBulk &bulk : bulks) {
        int blockNumber = 0;
        if (isLeft && bulk.type == QDiffType::Addition && bulk.baseStartBlockNumber > bulk.baseEndBlockNumber)
            blockNumber = bulk.baseStartBlockNumber;
        else if (!isLeft && bulk.type == QDiffType::Deletion
                 && bulk.targetStartBlockNumber > bulk.targetEndBlockNumber)
            blockNumber = bulk.targetStartBlockNumber;
        else
            continue;

        // Past the end, the line lies under the last line of the text.
        const bool pastEnd = blockNumber >= document->blockCount();
        if (!pastEnd && (blockNumber < firstInView || blockNumber > lastInView))
            continue;
        const QTextBlock block = pastEnd ? document->lastBlock() : document->findBlockByNumber(blockNumber);
        const QRectF rect = editor.blockBoundingGeometry(block).translated(editor.contentOffset());
        const qreal y = pastEnd ? rect.bottom() : rect.top();
        // A folded block has no size, so a line inside a folded region is left out.
        if (!rect.isValid() || y < 0 || y > viewportHeight)
            continue;
        painter.setPen(QPen(color, 1.5));
        const int row = int(y);
        painter.drawLine(0, row, panelWidth, row);
    }
}

QColor diffSchemeColor(const QCodeScheme &scheme, const QString &(QCodeDiffScheme::*field)() const)
{
    const auto *diffScheme = dynamic_cast<const QCodeDiffScheme *>(&scheme);
    if (!diffScheme)
        return {};
    const QString &text = (diffScheme->*field)();
    return text.isEmpty() ? QColor() : QColor::fromString(text);
}

QColor diffBackgroundColor(const QCodeScheme &scheme, QDiffType type)
{
    switch (type) {
    case QDiffType::Addition:
        return diffSchemeColor(scheme, &QCodeDiffScheme::addedBackground);
    case QDiffType::Deletion:
        return diffSchemeColor(scheme, &QCodeDiffScheme::deletedBackground);
    case QDiffType::Modification:
        break;
    }
    return diffSchemeColor(scheme, &QCodeDiffScheme::modifiedBackground);
}

} // namespace varnel
