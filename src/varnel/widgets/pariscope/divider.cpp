#include "varnel/widgets/pariscope/divider.h"

#include "varnel/widgets/pariscope/painting.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>

namespace varnel {

namespace {

// How far beyond the view, in viewport heights, the Divider places rows where they
// lie: rows further away all lie there. A patch or connector to a row that far
// runs so steeply through the strip that where exactly it goes beyond matters to
// no pixel, and a patch's area, which its painting costs, stays small.
constexpr int kReach = 2;

// Where the rows of one editor lie in the Divider for one paint. The rows in view
// are where the editor lays them out; a row out of view lies whole lines from
// them, found through its line number (the editors do not wrap; a folded row has
// no line and lies where the next row shown does), up to kReach viewports beyond
// the view. Every row is found in the time of a lookup, however far from the view
// and however many rows a fold hides.
class RowPlaces
{
public:
    RowPlaces(const QScrivane *editor, const QWidget *divider)
        : _document(editor->document())
        , _shown(editor->visibleBlocks())
    {
        const QWidget *viewport = editor->viewport();
        _offset = divider->mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))).y();
        _viewHeight = viewport->height();
        _lineHeight = QFontMetricsF(editor->font()).lineSpacing();
        for (const QVisibleBlock &entry : std::as_const(_shown)) {
            if (entry.block.next().isValid() && entry.block.lineCount() == 1) {
                _lineHeight = entry.bottom - entry.top;
                break;
            }
        }
        if (_shown.isEmpty()) {
            _topLine = 0;
            _top = editor->contentOffset().y();
        } else {
            _topLine = _shown.first().block.firstLineNumber();
            _top = _shown.first().top;
            first = _shown.first().block.blockNumber();
            last = _shown.last().block.blockNumber() + 1;
        }
    }

    /// The rows from first to the one after the last in view (which may show in the
    /// frame below it): rows beyond lie off the strip.
    int first = 0;
    int last = -1;
    bool above(int end) const { return end < first - 1; }
    bool below(int start) const { return start > last; }

    /// The top and the lower edge of row in viewport coordinates; a row past the end
    /// lies below the last.
    std::pair<qreal, qreal> rowExtent(int row) const
    {
        const int count = _document->blockCount();
        if (row >= count)
            return {bottomOf(count - 1), bottomOf(count - 1)};
        const QTextBlock block = _document->findBlockByNumber(std::max(0, row));
        const auto shown = std::lower_bound(
            _shown.cbegin(), _shown.cend(), block.blockNumber(),
            [](const QVisibleBlock &entry, int number) { return entry.block.blockNumber() < number; });
        if (shown != _shown.cend() && shown->block == block)
            return {shown->top, shown->bottom};
        const qreal top = placeOfLine(block.firstLineNumber());
        return {top, block.isVisible() ? clamp(top + _lineHeight * block.lineCount()) : top};
    }
    qreal bottomOf(int row) const { return rowExtent(row).second; }

    /// The rows shown in view and within kReach viewports of it, in order.
    QList<QTextBlock> rowsWithinReach() const
    {
        QList<QTextBlock> rows;
        if (_shown.isEmpty())
            return rows;
        const int reach = kReach * int(_viewHeight / std::max<qreal>(1, _lineHeight) + 1);
        const auto addLines = [&](int from, int to) {
            for (int line = std::max(0, from); line < to && line < _document->lineCount(); ++line) {
                const QTextBlock block = _document->findBlockByLineNumber(line);
                if (block.isValid() && (rows.isEmpty() || rows.last() != block))
                    rows << block;
            }
        };
        addLines(_topLine - reach, _topLine);
        for (const QVisibleBlock &entry : _shown) {
            if (rows.isEmpty() || rows.last() != entry.block)
                rows << entry.block;
        }
        const QTextBlock &lastShown = _shown.last().block;
        const int endLine = lastShown.firstLineNumber() + lastShown.lineCount();
        addLines(endLine, endLine + reach);
        return rows;
    }

    /// y of viewport coordinates in the Divider.
    int local(int y) const { return y + _offset; }

private:
    qreal clamp(qreal y) const
    {
        return std::max<qreal>(-kReach * _viewHeight, std::min<qreal>(y, (kReach + 1.0) * _viewHeight));
    }
    qreal placeOfLine(int line) const { return clamp(_top + (line - _topLine) * _lineHeight); }

    const QTextDocument *_document;
    QList<QVisibleBlock> _shown;
    int _offset = 0;
    int _viewHeight = 0;
    qreal _lineHeight = 1;
    int _topLine = 0;
    qreal _top = 0;
};

// The part of polygon between the rows top and bottom. Qt's smoothed filling costs
// what the whole polygon spans, even where it is clipped away.
QPolygonF withinRows(const QPolygonF &polygon, qreal top, qreal bottom)
{
    const auto cut = [](const QPolygonF &points, qreal limit, bool keepBelow) {
        QPolygonF kept;
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QPointF &a = points.at(i);
            const QPointF &b = points.at((i + 1) % points.size());
            const bool aIn = keepBelow ? a.y() >= limit : a.y() <= limit;
            const bool bIn = keepBelow ? b.y() >= limit : b.y() <= limit;
            if (aIn)
                kept << a;
            if (aIn != bIn)
                kept << QPointF(a.x() + (limit - a.y()) / (b.y() - a.y()) * (b.x() - a.x()), limit);
        }
        return kept;
    };
    return cut(cut(polygon, top, true), bottom, false);
}

const QDiffFoldRegion *foldedDiffRegion(const QTextDocumentEx *document, const QTextBlock &block)
{
    const auto *region = block.isValid() && block.userData()
        ? dynamic_cast<const QDiffFoldRegion *>(document->foldRegionAt(block))
        : nullptr;
    return region && region->folded ? region : nullptr;
}

// Whether document hides any row before row (or from it on).
bool hidesRows(const QTextDocument *document, int row, bool before)
{
    const QTextBlock block = document->findBlockByNumber(row);
    if (!block.isValid())
        return before && document->blockCount() != document->lineCount();
    const int rows = before ? row : document->blockCount() - row;
    const int lines = before ? block.firstLineNumber() : document->lineCount() - block.firstLineNumber();
    return rows != lines;
}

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

namespace {

// The Divider y of the top and bottom of rows startBlock to endBlock, a 2-pixel
// band around the top of startBlock for a side without lines, or nothing.
std::optional<std::pair<int, int>> bulkY(const RowPlaces &places, const QScrivane *editor, int startBlock,
                                         int endBlock)
{
    const int blockCount = editor->document()->blockCount();
    if (startBlock >= 0 && startBlock == endBlock + 1) {
        const int y = places.local(qRound(places.rowExtent(startBlock).first));
        return std::pair(y - 1, y + 1);
    }
    if (startBlock < 0 || startBlock >= blockCount || endBlock < 0 || endBlock >= blockCount)
        return std::nullopt;
    return std::pair(places.local(qRound(places.rowExtent(startBlock).first)),
                     places.local(int(places.bottomOf(endBlock))));
}

// The connectors of the folded unchanged stretches: those whose fold line lies in
// reach of the view on either side, and of those far out of view on both sides in
// opposite directions, which all lie in one place, one.
void paintConnectors(QPainter &painter, QPariscope *viewer, const RowPlaces &basePlaces,
                     const RowPlaces &targetPlaces, int width)
{
    const QScrivane *base = viewer->_baseScrivane;
    const QScrivane *target = viewer->_targetScrivane;
    const QTextDocumentEx *baseDocument = base->document();
    const QTextDocumentEx *targetDocument = target->document();
    const QList<QTextBlock> baseRows = basePlaces.rowsWithinReach();
    const QList<QTextBlock> targetRows = targetPlaces.rowsWithinReach();
    if (baseRows.isEmpty() || targetRows.isEmpty())
        return;

    // The base rows whose fold records join the two sides, as the base records say.
    std::set<int> starts;
    for (const QTextBlock &block : baseRows) {
        if (foldedDiffRegion(baseDocument, block))
            starts.insert(block.blockNumber());
    }
    for (const QTextBlock &block : targetRows) {
        const QDiffFoldRegion *region = foldedDiffRegion(targetDocument, block);
        if (!region)
            continue;
        const QTextBlock partner = baseDocument->findBlockByNumber(region->partnerBlockNumber);
        const QDiffFoldRegion *baseRegion = foldedDiffRegion(baseDocument, partner);
        if (baseRegion && baseRegion->partnerBlockNumber == block.blockNumber())
            starts.insert(partner.blockNumber());
    }
    // Far out of view on both sides: the stretches of the comparison, where the
    // records were written, followed to where the edits since moved them.
    const int baseTop = baseRows.first().blockNumber();
    const int baseBottom = baseRows.last().blockNumber();
    const int targetTop = targetRows.first().blockNumber();
    const int targetBottom = targetRows.last().blockNumber();
    const QList<QDiffBulk> &comparison = viewer->comparison();
    // The stretches go down both texts, in order: the first for which a test holds is
    // found by halving.
    const auto firstIndex = [stretches = int(comparison.size()) + 1](const auto &holds) {
        int low = 0;
        int high = stretches;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (holds(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    const auto stretchStart = [&comparison](int index, bool isBase) {
        if (index == 0)
            return 0;
        const QDiffBulk &before = comparison.at(index - 1);
        return (isBase ? before.baseEndBlockNumber : before.targetEndBlockNumber) + 1;
    };
    const auto crossing = [&](int from, int to, bool baseAbove) {
        const TextShift &baseShift = viewer->_comparedTextShift(true);
        for (int index = baseAbove ? to - 1 : from; baseAbove ? index >= from : index < to;
             index += baseAbove ? -1 : 1) {
            const int row = stretchStart(index, true);
            const auto blocks = baseShift.mapRows(baseDocument, row, row);
            const QDiffFoldRegion *region = blocks ? foldedDiffRegion(baseDocument, blocks->first) : nullptr;
            if (!region)
                continue;
            const int number = blocks->first.blockNumber();
            if (baseAbove ? number < baseTop && region->partnerBlockNumber > targetBottom
                          : number > baseBottom && region->partnerBlockNumber < targetTop) {
                starts.insert(number);
                return;
            }
        }
    };
    if (hidesRows(baseDocument, baseTop, true)) {
        const int formerTop = viewer->_comparedTextShift(true).formerRow(baseDocument, baseTop);
        const int formerBottom = viewer->_comparedTextShift(false).formerRow(targetDocument, targetBottom);
        crossing(firstIndex([&](int k) { return stretchStart(k, false) > formerBottom; }),
                 firstIndex([&](int k) { return stretchStart(k, true) >= formerTop; }), true);
    }
    if (hidesRows(baseDocument, baseBottom + 1, false)) {
        const int formerBottom = viewer->_comparedTextShift(true).formerRow(baseDocument, baseBottom);
        const int formerTop = viewer->_comparedTextShift(false).formerRow(targetDocument, targetTop);
        crossing(firstIndex([&](int k) { return stretchStart(k, true) > formerBottom; }),
                 firstIndex([&](int k) { return stretchStart(k, false) >= formerTop; }), false);
    }

    std::set<std::pair<int, int>> drawn;
    for (const int number : starts) {
        const QDiffFoldRegion *fold = foldedDiffRegion(baseDocument, baseDocument->findBlockByNumber(number));
        const int targetBlock = fold->partnerBlockNumber;
        // A partner past the end is measured at the last block.
        const int measured = std::min(targetBlock, targetDocument->blockCount() - 1);
        if ((basePlaces.above(number) && targetPlaces.above(measured))
            || (basePlaces.below(number) && targetPlaces.below(measured)))
            continue;
        // Qt reports the invalid block past the end as visible: such a stale partner
        // is joined to the target's last block.
        if (!baseDocument->findBlockByNumber(number).isVisible()
            || !targetDocument->findBlockByNumber(targetBlock).isVisible())
            continue;
        const int baseY = basePlaces.local(int(basePlaces.bottomOf(number)));
        const int targetY = targetPlaces.local(int(targetPlaces.bottomOf(targetBlock)));
        // Those far out of view lie in one place: drawn again, a line would darken.
        if (!drawn.insert({baseY, targetY}).second)
            continue;
        if (std::abs(baseY - targetY) < 2)
            painter.drawPath(createWavePath(width, baseY));
        else
            painter.drawLine(0, baseY, width, targetY);
    }
}

} // namespace

std::pair<int, int> Divider::_bulkScreenY(const QScrivane *editor, int startBlock, int endBlock) const
{
    if (!editor || !editor->document())
        return {0, 0};
    const RowPlaces places(editor, this);
    const auto y = bulkY(places, editor, startBlock, endBlock);
    if (!y)
        return {0, 0};
    const int toScreen = mapToGlobal(QPoint(0, 0)).y();
    return {y->first + toScreen, y->second + toScreen};
}

int Divider::_blockYLocal(const QScrivane *editor, int blockNumber) const
{
    const RowPlaces places(editor, this);
    return places.local(int(places.bottomOf(blockNumber)));
}

bool Divider::_baseOnRight() const
{
    // The row's box layout mirrors with the viewer's direction.
    return _diffViewer->isRightToLeft();
}

void Divider::paintEvent(QPaintEvent *)
{
    QPariscope *viewer = _diffViewer;
    const QScrivane *base = viewer->_baseScrivane;
    const QScrivane *target = viewer->_targetScrivane;
    const QCodeDiffScheme &scheme = viewer->scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Nothing beside the captions or above the base editor's text.
    const int viewportTopLocal = mapFromGlobal(base->viewport()->mapToGlobal(QPoint(0, 0))).y();
    if (viewportTopLocal > 0)
        painter.setClipRect(0, viewportTopLocal, width(), height() - viewportTopLocal);
    // The base rows lie at x 0 below: where the row's layout mirrors the columns, the
    // strip is painted mirrored, so that each side meets its own editor.
    if (_baseOnRight()) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }

    const RowPlaces basePlaces(base, this);
    const RowPlaces targetPlaces(target, this);
    painter.save();
    if (viewer->highlightMode() != QDiffHighlightMode::NONE) {
        painter.setPen(Qt::NoPen);
        // Invalid where the scheme has no colour for a type: such bulks are left out.
        const QColor colors[] = {diffBackgroundColor(scheme, QDiffType::Addition),
                                 diffBackgroundColor(scheme, QDiffType::Deletion),
                                 diffBackgroundColor(scheme, QDiffType::Modification)};
        // The blocks go down both texts: those wholly above the view on both sides come
        // first, those wholly below it last, and neither shows.
        const QList<QDiffBulk> &comparison = viewer->comparison();
        const auto from
            = std::partition_point(comparison.cbegin(), comparison.cend(), [&](const QDiffBulk &bulk) {
                  return basePlaces.above(bulk.baseEndBlockNumber)
                      && targetPlaces.above(bulk.targetEndBlockNumber);
              });
        const auto to = std::partition_point(from, comparison.cend(), [&](const QDiffBulk &bulk) {
            return !(basePlaces.below(bulk.baseStartBlockNumber)
                     && targetPlaces.below(bulk.targetStartBlockNumber));
        });
        struct Patch
        {
            std::array<int, 4> corners;
            QColor color;
        };
        QList<Patch> patches;
        for (auto bulk = from; bulk != to; ++bulk) {
            const QColor &color = colors[int(bulk->type)];
            if (!color.isValid())
                continue;
            const auto left = bulkY(basePlaces, base, bulk->baseStartBlockNumber, bulk->baseEndBlockNumber);
            const auto right
                = bulkY(targetPlaces, target, bulk->targetStartBlockNumber, bulk->targetEndBlockNumber);
            if (!left || !right)
                continue;
            const auto [leftTop, leftBottom] = *left;
            const auto [rightTop, rightBottom] = *right;
            if (leftBottom < 0 && rightBottom < 0)
                continue;
            if (leftTop > height() && rightTop > height())
                continue;
            patches.append({{leftTop, leftBottom, rightBottom, rightTop}, color});
        }
        // Blocks far out of view on both sides lie at the same places: of patches in
        // one place only the last shows, when it is opaque.
        std::set<std::array<int, 4>> covered;
        for (qsizetype i = patches.size() - 1; i >= 0; --i) {
            Patch &patch = patches[i];
            if (covered.contains(patch.corners))
                patch.color = QColor();
            else if (patch.color.alpha() == 255)
                covered.insert(patch.corners);
        }
        for (const Patch &patch : std::as_const(patches)) {
            if (!patch.color.isValid())
                continue;
            const auto &[leftTop, leftBottom, rightBottom, rightTop] = patch.corners;
            painter.setBrush(patch.color);
            painter.drawPolygon(
                withinRows(QPolygonF({QPointF(0, leftTop), QPointF(0, leftBottom),
                                      QPointF(width(), rightBottom), QPointF(width(), rightTop)}),
                           -2, height() + 2));
        }
    }
    painter.restore();

    painter.save();
    painter.setPen(QPen(QColor::fromString(WAVE_COLOR), WAVE_LINE_WIDTH));
    paintConnectors(painter, viewer, basePlaces, targetPlaces, width());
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
    // The base column widens as the pointer moves toward it.
    const qreal moved = event->globalPosition().x() - _dragStartX;
    const qreal delta = _baseOnRight() ? -moved : moved;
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
