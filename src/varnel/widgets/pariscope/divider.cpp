#include "varnel/widgets/pariscope/divider.h"

#include "varnel/widgets/pariscope/painting.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>

#include <cmath>

namespace varnel {

namespace {

QRectF viewportRect(const QScrivane *editor, const QTextBlock &block)
{
    return editor->blockBoundingGeometry(block).translated(editor->contentOffset());
}

// The blocks of an editor that can reach into its viewport: from the first in view
// to the one after the last in view (which may show in the frame below it).
// Everything before lies above the viewport, where the Divider's clip hides it;
// Qt's geometry of blocks far out of view is costly and only approximate.
struct BlockWindow
{
    int first = 0;
    int last = -1;

    explicit BlockWindow(const QScrivane *editor)
    {
        const QList<QVisibleBlock> blocks = editor->visibleBlocks();
        if (blocks.isEmpty())
            return;
        first = blocks.first().block.blockNumber();
        last = blocks.last().block.blockNumber() + 1;
    }
    bool above(int end) const { return end < first - 1; }
    bool below(int start) const { return start > last; }
};

} // namespace

Divider::Divider(QPariscope *parent)
    : QWidget(parent)
    , _diffViewer(parent)
{
    setMouseTracking(true);
    for (QScrivane *editor : {parent->_baseScrivane, parent->_targetScrivane})
        connect(editor, &QPlainTextEdit::updateRequest, this, [this] { update(); });
}

Divider::~Divider() = default;

QSize Divider::sizeHint() const
{
    return QSize(40, -1);
}

std::pair<int, int> Divider::_bulkScreenY(const QScrivane *editor, int startBlock, int endBlock) const
{
    if (!editor || !editor->document())
        return {0, 0};
    const QTextDocumentEx *document = editor->document();
    const int blockCount = document->blockCount();
    const QWidget *viewport = editor->viewport();
    if (startBlock >= 0 && startBlock == endBlock + 1) {
        const QRectF rect = viewportRect(editor, document->findBlockByNumber(startBlock));
        const int y = viewport->mapToGlobal(rect.topLeft().toPoint()).y();
        return {y - 1, y + 1};
    }
    if (startBlock < 0 || startBlock >= blockCount || endBlock < 0 || endBlock >= blockCount)
        return {0, 0};
    const int top
        = viewport
              ->mapToGlobal(viewportRect(editor, document->findBlockByNumber(startBlock)).topLeft().toPoint())
              .y();
    const QRectF last = viewportRect(editor, document->findBlockByNumber(endBlock));
    const int bottom = viewport->mapToGlobal(QPoint(int(last.left()), int(last.top() + last.height()))).y();
    return {top, bottom};
}

int Divider::_blockYLocal(const QScrivane *editor, int blockNumber) const
{
    const QTextDocumentEx *document = editor->document();
    const QTextBlock block = blockNumber >= document->blockCount() ? document->lastBlock()
                                                                   : document->findBlockByNumber(blockNumber);
    const QRectF rect = viewportRect(editor, block);
    return mapFromGlobal(editor->viewport()->mapToGlobal(QPoint(0, int(rect.bottom())))).y();
}

void Divider::paintEvent(QPaintEvent *)
{
    const QPariscope *viewer = _diffViewer;
    const QScrivane *base = viewer->_baseScrivane;
    const QScrivane *target = viewer->_targetScrivane;
    const QCodeDiffScheme &scheme = viewer->scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Nothing beside the captions or above the base editor's text.
    const int viewportTopLocal = mapFromGlobal(base->viewport()->mapToGlobal(QPoint(0, 0))).y();
    if (viewportTopLocal > 0)
        painter.setClipRect(0, viewportTopLocal, width(), height() - viewportTopLocal);

    painter.save();
    if (viewer->highlightMode() != QDiffHighlightMode::NONE) {
        painter.setPen(Qt::NoPen);
        // Invalid where the scheme has no colour for a type: such bulks are left out.
        const QColor colors[] = {diffBackgroundColor(scheme, QDiffType::Addition),
                                 diffBackgroundColor(scheme, QDiffType::Deletion),
                                 diffBackgroundColor(scheme, QDiffType::Modification)};
        const auto local = [this](int globalY) { return mapFromGlobal(QPoint(0, globalY)).y(); };
        const BlockWindow baseWindow(base);
        const BlockWindow targetWindow(target);
        for (const QDiffBulk &bulk : viewer->comparison()) {
            const QColor &color = colors[int(bulk.type)];
            if (!color.isValid())
                continue;
            // Wholly out of view on both sides, in the same direction: nothing shows.
            if ((baseWindow.above(bulk.baseEndBlockNumber) && targetWindow.above(bulk.targetEndBlockNumber))
                || (baseWindow.below(bulk.baseStartBlockNumber)
                    && targetWindow.below(bulk.targetStartBlockNumber)))
                continue;
            const auto [baseTop, baseBottom]
                = _bulkScreenY(base, bulk.baseStartBlockNumber, bulk.baseEndBlockNumber);
            const auto [targetTop, targetBottom]
                = _bulkScreenY(target, bulk.targetStartBlockNumber, bulk.targetEndBlockNumber);
            if ((baseTop == 0 && baseBottom == 0) || (targetTop == 0 && targetBottom == 0))
                continue;
            const int leftTop = local(baseTop);
            const int leftBottom = local(baseBottom);
            const int rightTop = local(targetTop);
            const int rightBottom = local(targetBottom);
            if (leftBottom < 0 && rightBottom < 0)
                continue;
            if (leftTop > height() && rightTop > height())
                continue;
            painter.setBrush(color);
            painter.drawPolygon(QPolygonF({QPointF(0, leftTop), QPointF(0, leftBottom),
                                           QPointF(width(), rightBottom), QPointF(width(), rightTop)}));
        }
    }
    painter.restore();

    painter.save();
    painter.setPen(QPen(QColor::fromString(WAVE_COLOR), WAVE_LINE_WIDTH));
    const QTextDocumentEx *baseDocument = base->document();
    const QTextDocumentEx *targetDocument = target->document();
    const BlockWindow baseWindow(base);
    const BlockWindow targetWindow(target);
    for (QTextBlock block = baseDocument->begin(); block.isValid(); block = block.next()) {
        // Most blocks hold no data at all; this runs on every paint.
        if (!block.userData())
            continue;
        const auto *fold = dynamic_cast<const QDiffFoldRegion *>(baseDocument->foldRegionAt(block));
        if (!fold || !fold->folded)
            continue;
        const int targetBlock = fold->partnerBlockNumber;
        // A partner past the end is measured at the last block.
        const int measured = std::min(targetBlock, targetDocument->blockCount() - 1);
        if ((baseWindow.above(block.blockNumber()) && targetWindow.above(measured))
            || (baseWindow.below(block.blockNumber()) && targetWindow.below(measured)))
            continue;
        // Qt reports the invalid block past the end as visible: such a stale partner
        // is joined to the target's last block.
        if (!block.isVisible() || !targetDocument->findBlockByNumber(targetBlock).isVisible())
            continue;
        const int baseY = _blockYLocal(base, block.blockNumber());
        const int targetY = _blockYLocal(target, targetBlock);
        if (std::abs(baseY - targetY) < 2)
            painter.drawPath(createWavePath(width(), baseY));
        else
            painter.drawLine(0, baseY, width(), targetY);
    }
    painter.restore();
}

void Divider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _isDragging = true;
    _dragStartX = event->globalPosition().x();
    _dragStartBaseWidth = _diffViewer->_baseScrivane->width();
}

void Divider::mouseMoveEvent(QMouseEvent *event)
{
    if (!_isDragging)
        return;
    const qreal delta = event->globalPosition().x() - _dragStartX;
    qreal newBaseWidth = _dragStartBaseWidth + delta;
    const int total = _diffViewer->width() - width();
    // The lower bound wins when the row is narrower than two pixels.
    newBaseWidth = std::max<qreal>(1, std::min<qreal>(newBaseWidth, total - 1));
    const qreal targetWidth = total - newBaseWidth;
    QHBoxLayout *layout = _diffViewer->_editorLayout;
    if (!layout)
        return;
    layout->setStretchFactor(_diffViewer->_leftBox, int(newBaseWidth));
    layout->setStretchFactor(_diffViewer->_rightBox, int(targetWidth));
}

void Divider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        _isDragging = false;
}

void Divider::enterEvent(QEnterEvent *event)
{
    setCursor(QCursor(Qt::SplitHCursor));
    QWidget::enterEvent(event);
}

void Divider::leaveEvent(QEvent *event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

} // namespace varnel
