#include "varnel/widgets/pariscope/painting.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QPainter>
#include <QPen>
#include <QtMath>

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

void paintWaveLines(QPainter &painter, const QScrivane &editor, int panelWidth)
{
    painter.setPen(QPen(QColor::fromString(WAVE_COLOR), WAVE_LINE_WIDTH));
    const QTextDocumentEx *document = editor.document();
    for (const QVisibleBlock &entry : editor.visibleBlocks()) {
        const QFoldRegion *region = document->foldRegionAt(entry.block);
        if (region && region->folded)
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

QPixmap themeIconPixmap(QHash<QString, QPixmap> &cache, const QString &name, int size, qreal dpr)
{
    const QTheme *theme = QTheme::instance();
    // The icons take the palette's text colour, so each palette has its own.
    const QString key = QStringLiteral("%1@%2@%3@%4").arg(name).arg(size).arg(dpr).arg(theme->isDark());
    auto found = cache.constFind(key);
    if (found == cache.cend()) {
        QPixmap pixmap = theme->icon(name).pixmap(QSize(size, size), dpr);
        pixmap.setDevicePixelRatio(dpr);
        found = cache.insert(key, pixmap);
    }
    return *found;
}

} // namespace varnel
