/*
 * Paints the patch margin and turns a click on one of its icons into a patch request. A changed
 * comparison reaches refresh(), which rebuilds the inherited colour ranges and schedules a
 * repaint; paintEvent() then shades the rows, places the icons and records each icon's rectangle
 * with its block in _buttonBoxes. The mouse handlers look icons up in that record, not in the
 * comparison, so what can be clicked is what the last highlighted paint drew. No text is changed
 * here: mousePressEvent() only emits patchRequested().
 */
#include "varnel/widgets/pariscope/extensions/mendrail.h"

#include "varnel/gui/theme_p.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/pariscope/painting.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace varnel {

DiffMendrail::DiffMendrail(QScrivane *editor, QPariscope *diffViewer)
    : QCodePanel(editor)
    , _diffViewer(diffViewer)
{
    // Without tracking, moves arrive only while a button is held, and the hand would not appear on
    // plain hovering.
    setMouseTracking(true);
}

DiffMendrail::~DiffMendrail() = default;

bool DiffMendrail::_isBaseSide() const
{
    return extensionName() == DiffPatchBasePanel::A_NAME;
}

QSize DiffMendrail::sizeHint() const
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return {};
    return {editor->fontMetrics().height() + 2 * Q_MARGIN_SMALL, editor->viewport()->height()};
}

void DiffMendrail::activate()
{
    if (!_diffViewer)
        return;
    // Only connects: the row colours are built when refresh() runs. Connections are appended
    // without a look at earlier ones, so a second activate() needs a deactivate() first, or each
    // change would be handled twice.
    _viewerConnections << connect(_diffViewer, &QPariscope::comparisonChanged, this, &DiffMendrail::refresh)
                       << connect(_diffViewer, &QPariscope::highlightModeChanged, this,
                                  &DiffMendrail::_onHighlightModeChanged);
}

void DiffMendrail::deactivate()
{
    for (const QMetaObject::Connection &connection : std::as_const(_viewerConnections))
        disconnect(connection);
    _viewerConnections.clear();
    _overrideCursor.restore();
}

void DiffMendrail::refresh()
{
    // The two flags leave Deletion blocks uncoloured on the target side; on the base side neither
    // takes effect, so blocks of every type get a range.
    if (_diffViewer)
        _buildColorRanges(_diffViewer->comparison(), _isBaseSide(), false, true);
    QWidget::update();
}

void DiffMendrail::_onHighlightModeChanged(QDiffHighlightMode)
{
    // The ranges do not depend on the mode, which paintEvent() reads afresh, so a repaint is
    // enough.
    QWidget::update();
}

const QScrivane *DiffMendrail::colorRangeEditor() const
{
    return editor();
}

std::optional<std::pair<qreal, qreal>> DiffMendrail::_getDiffVisualPosition(int startLine, int count) const
{
    const QScrivane *editor = this->editor();
    if (!editor || count <= 0)
        return std::nullopt;
    const int viewportHeight = editor->viewport()->height();
    const QTextDocumentEx *document = editor->document();
    const QTextBlock startBlock = document->findBlockByNumber(startLine);
    if (!startBlock.isValid())
        return std::nullopt;
    const qreal topY = editor->blockBoundingGeometry(startBlock).translated(editor->contentOffset()).top();
    qreal height = 0.0;
    if (count == 1) {
        height = editor->blockBoundingRect(startBlock).height();
    } else {
        // Block by block from the start, as far as the document reaches.
        QTextBlock block = startBlock;
        for (int i = 0; i < count && block.isValid(); ++i, block = block.next())
            height += editor->blockBoundingRect(block).height();
    }
    if (topY + height < 0 || topY > viewportHeight)
        return std::nullopt;
    return std::pair(topY, height);
}

void DiffMendrail::paintEvent(QPaintEvent *)
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return;
    const QDiffHighlightMode mode = _diffViewer ? _diffViewer->highlightMode() : QDiffHighlightMode::NONE;
    // True only with a live viewer, as the mode is NONE without one; the highlighted branch relies
    // on that and uses _diffViewer unchecked.
    const bool highlighted = mode != QDiffHighlightMode::NONE;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(editor->scheme().sideAreaBackgroundColor()));

    if (highlighted) {
        for (const QVisibleBlock &entry : editor->visibleBlocks()) {
            const QColor color = _backgroundColorForBlock(entry.block.blockNumber());
            if (color.isValid())
                painter.fillRect(QRectF(0.0, entry.top, width(), entry.bottom - entry.top), color);
        }

        // Refilled on each highlighted paint. Under NONE the old boxes stay in the list, which is
        // why the move and press handlers check the mode as well.
        _buttonBoxes.clear();
        const int markerSize = editor->fontMetrics().height();
        const qreal viewportHeight = editor->viewport()->height();
        const qreal dpr = devicePixelRatioF();
        const QPixmap icon = detail::themeIconPixmap(QStringLiteral("applyNotConflictsLeft"),
                                                     QColor(editor->scheme().sideAreaForegroundColor()),
                                                     QSize(markerSize, markerSize), dpr);
        const bool base = _isBaseSide();
        const auto startOf = [base](const QDiffBulk &bulk) {
            return base ? bulk.baseStartBlockNumber : bulk.targetStartBlockNumber;
        };
        // A block without lines on this side counts as its start line.
        const auto lastLineOf = [&](const QDiffBulk &bulk) {
            // A start of 12 with an end of 11 gives 12, so the block counts one row and its icon
            // sits at row 12.
            return std::max(startOf(bulk), base ? bulk.baseEndBlockNumber : bulk.targetEndBlockNumber);
        };
        const std::optional<std::pair<int, int>> inView = editor->visibleBlocksRange();
        const QList<QDiffBulk> &comparison = _diffViewer->comparison();
        // Geometry is found by walking from the first block in view, so blocks and
        // lines out of view are never measured: the blocks in text order end in
        // order, and those ending above the view are skipped in one search.
        auto bulk = inView
            ? std::partition_point(comparison.cbegin(), comparison.cend(),
                                   [&](const QDiffBulk &b) { return lastLineOf(b) < inView->first; })
            : comparison.cend();
        // Ends at the first block starting below the view, as later ones start no higher. With
        // nothing in view bulk is already the end, so inView is not read.
        for (; bulk != comparison.cend() && startOf(*bulk) <= inView->second; ++bulk) {
            const int startLine = startOf(*bulk);
            qreal top = 0.0;
            // A block from above the view reaches into it: its icon is held at the top.
            if (startLine >= inView->first) {
                // The count is clipped to the view below: with rows 40 to 80 in view, a block of
                // rows 70 to 200 has a count of 131 but is measured over 80 - 70 + 1 = 11 rows.
                const int count = lastLineOf(*bulk) - startLine + 1;
                const auto position
                    = _getDiffVisualPosition(startLine, std::min(count, inView->second - startLine + 1));
                if (!position)
                    continue;
                const auto [topY, height] = *position;
                if (topY + height <= 0 || topY >= viewportHeight)
                    continue;
                top = std::max(topY, 0.0);
            }
            const QRectF rect((width() - markerSize) / 2.0, top, markerSize, markerSize);
            _buttonBoxes.append({*bulk, rect});
            painter.drawPixmap(rect.topLeft(), icon);
        }
        paintDividingLines(painter, *editor, _isBaseSide(), _diffViewer->comparison(), mode, width());
    }
    paintWaveLines(painter, *editor, width());
    painter.end();
}

void DiffMendrail::mouseMoveEvent(QMouseEvent *event)
{
    QCodePanel::mouseMoveEvent(event);
    const bool highlighted = _diffViewer && _diffViewer->highlightMode() != QDiffHighlightMode::NONE;
    const QPointF pos = event->position();
    const bool hovering = std::any_of(_buttonBoxes.cbegin(), _buttonBoxes.cend(),
                                      [&](const ButtonBox &box) { return box.rect.contains(pos); });
    if (hovering && highlighted) {
        if (!overrideCursorHasShape(Qt::PointingHandCursor))
            _overrideCursor.set(Qt::PointingHandCursor);
        return;
    }
    // Only the hand this margin pushed goes: a cursor the host set stays.
    _overrideCursor.restore();
}

void DiffMendrail::mousePressEvent(QMouseEvent *event)
{
    const bool highlighted = _diffViewer && _diffViewer->highlightMode() != QDiffHighlightMode::NONE;
    if (event->button() == Qt::LeftButton && highlighted) {
        const QPointF pos = event->position();
        for (const ButtonBox &box : std::as_const(_buttonBoxes)) {
            if (box.rect.contains(pos)) {
                // The block as it was shown: the viewer refuses one that no longer
                // matches its comparison.
                const QDiffBulk bulk = box.bulk;
                // A slot may run inside this emit and lead to a repaint that refills _buttonBoxes,
                // so bulk is a copy and the loop is left at once, without touching box again.
                Q_EMIT patchRequested(bulk);
                break;
            }
        }
    }
    QCodePanel::mousePressEvent(event);
}

void DiffMendrail::leaveEvent(QEvent *event)
{
    QCodePanel::leaveEvent(event);
    _overrideCursor.restore();
}

// Adds no behaviour: its own extension name is what makes _isBaseSide() true.
DiffPatchBasePanel::DiffPatchBasePanel(QScrivane *editor, QPariscope *diffViewer)
    : DiffMendrail(editor, diffViewer)
{ }

DiffPatchBasePanel::~DiffPatchBasePanel() = default;

} // namespace varnel
