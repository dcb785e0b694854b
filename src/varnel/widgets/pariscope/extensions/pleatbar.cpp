/*
 * Folds and unfolds the regions of one side's document, from a margin of chevrons and from waves
 * drawn over the text. For a region paired with the other side, foldSyncRequested() then carries
 * the new state, the block number here and the partner's. Clicks, foldAll(), unfoldAll() and edits
 * change the document first and emit after. Regions that are not a QDiffFoldRegion have no
 * partner, so no signal goes out for them. The fold state lives in the document, and margin and
 * overlay look it up anew at each paint and mouse event.
 */
#include "varnel/widgets/pariscope/extensions/pleatbar.h"

#include "varnel/gui/theme_p.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/pariscope/painting.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace varnel {

DiffPleatbar::DiffPleatbar(QScrivane *editor, QPariscope *diffViewer)
    : QCodePanel(editor)
    , _diffViewer(diffViewer)
    , _document(editor->document())
{
    setMouseTracking(true);
    // The document the editor holds now; a document set later is not followed.
    connect(_document, &QTextDocumentEx::textEditChanged, this, &DiffPleatbar::_onTextEditChanged);
}

DiffPleatbar::~DiffPleatbar() = default;

bool DiffPleatbar::_isLeft() const
{
    return extensionName() == DiffFoldBasePanel::A_NAME;
}

void DiffPleatbar::activate()
{
    if (!_diffViewer)
        return;
    _viewerConnections << connect(_diffViewer, &QPariscope::comparisonChanged, this, &DiffPleatbar::refresh)
                       << connect(_diffViewer, &QPariscope::highlightModeChanged, this,
                                  &DiffPleatbar::_onHighlightModeChanged);
}

void DiffPleatbar::deactivate()
{
    // The connection to the document's edits is made in the constructor and is not in this list,
    // so an edit still unfolds regions while the margin is deactivated.
    for (const QMetaObject::Connection &connection : std::as_const(_viewerConnections))
        disconnect(connection);
    _viewerConnections.clear();
    _overrideCursor.restore();
}

void DiffPleatbar::refresh()
{
    // Without skip flags, blocks of every type get a range on either side. Once the viewer is gone
    // the old ranges stay, but paintEvent() then takes the mode as NONE and does not use them.
    if (_diffViewer)
        _buildColorRanges(_diffViewer->comparison(), _isLeft());
    QWidget::update();
}

void DiffPleatbar::_onHighlightModeChanged(QDiffHighlightMode)
{
    // The ranges do not depend on the mode, but building them anew also takes over the scheme's
    // present colours.
    refresh();
}

const QScrivane *DiffPleatbar::colorRangeEditor() const
{
    return editor();
}

QSize DiffPleatbar::sizeHint() const
{
    const QScrivane *editor = this->editor();
    const int line = editor ? editor->fontMetrics().height() : fontMetrics().height();
    return {line + 2 * Q_MARGIN_SMALL, 0};
}

QTextBlock DiffPleatbar::_blockAtY(qreal y) const
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return {};
    for (const QVisibleBlock &entry : editor->visibleBlocks()) {
        // Both edges count, so where one block ends at the y at which the next begins, the one
        // listed first is taken. A y outside the blocks gives an invalid block, which the mouse
        // handlers take as nothing hit.
        if (entry.top <= y && y <= entry.bottom)
            return entry.block;
    }
    return {};
}

void DiffPleatbar::paintEvent(QPaintEvent *event)
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return;
    const QTextDocumentEx *document = editor->document();
    const QList<QVisibleBlock> blocks = editor->visibleBlocks();
    const qreal panelWidth = width();
    QPainter painter(this);
    painter.save();
    painter.fillRect(event->rect(), QColor(editor->scheme().sideAreaBackgroundColor()));

    const int m = editor->fontMetrics().height();
    const qreal dpr = devicePixelRatioF();
    const QColor foreground(editor->scheme().sideAreaForegroundColor());
    for (const QVisibleBlock &entry : blocks) {
        const QFoldRegion *region = document->foldRegionAt(entry.block);
        // Folded regions keep their chevron at all times; open ones show it only while the pointer
        // is in the margin.
        if (!region || (!region->folded && !_indicatorsVisible))
            continue;
        // Centred across the margin and on the last line of the block.
        const QTextLayout *layout = entry.block.layout();
        const qreal h
            = layout && layout->lineCount() > 0 ? layout->lineAt(layout->lineCount() - 1).height() : m;
        const QPointF topLeft((panelWidth - m) / 2, entry.bottom - (h + m) / 2);
        const QString name = !region->folded ? QStringLiteral("chevronDown")
            : _isLeft()                      ? QStringLiteral("chevronLeft")
                                             : QStringLiteral("chevronRight");
        painter.drawPixmap(topLeft, detail::themeIconPixmap(name, foreground, QSize(m, m), dpr));
    }
    painter.restore();

    const QDiffHighlightMode mode = _diffViewer ? _diffViewer->highlightMode() : QDiffHighlightMode::NONE;
    if (mode != QDiffHighlightMode::NONE) {
        for (const QVisibleBlock &entry : blocks) {
            const QColor color = _backgroundColorForBlock(entry.block.blockNumber());
            if (color.isValid())
                painter.fillRect(QRectF(0.0, entry.top, panelWidth, entry.bottom - entry.top), color);
        }
    }
    paintWaveLines(painter, *editor, width());
    if (_diffViewer)
        paintDividingLines(painter, *editor, _isLeft(), _diffViewer->comparison(), mode, width());
    painter.end();
}

void DiffPleatbar::mousePressEvent(QMouseEvent *event)
{
    QCodePanel::mousePressEvent(event);
    QScrivane *editor = this->editor();
    // Only the y counts, so a press beside the chevron works as well as one on it.
    const QTextBlock block = _blockAtY(event->position().y());
    if (!editor || !block.isValid())
        return;
    QTextDocumentEx *document = editor->document();
    const QFoldRegion *region = document->foldRegionAt(block);
    if (!region)
        return;
    // Read before the fold: the viewer's mirroring runs inside it.
    const bool fold = !region->folded;
    const auto *diffRegion = dynamic_cast<const QDiffFoldRegion *>(region);
    // Copied before the document changes, as region is not read after that. A plain region gives
    // no partner and is toggled on this side alone.
    const std::optional<int> partner
        = diffRegion ? std::optional(diffRegion->partnerBlockNumber) : std::nullopt;
    if (fold)
        document->foldRegion(block);
    else
        document->unfoldRegion(block);
    if (partner)
        Q_EMIT foldSyncRequested(fold, block.blockNumber(), *partner);
}

void DiffPleatbar::mouseMoveEvent(QMouseEvent *event)
{
    QCodePanel::mouseMoveEvent(event);
    const QScrivane *editor = this->editor();
    const QTextBlock block = _blockAtY(event->position().y());
    // The same row test as in mousePressEvent(), so the hand shows where a press would toggle a
    // region.
    if (editor && block.isValid() && editor->document()->foldRegionAt(block)) {
        if (!overrideCursorHasShape(Qt::PointingHandCursor))
            _overrideCursor.set(Qt::PointingHandCursor);
        return;
    }
    // Only the hand this margin pushed goes: a cursor the host set stays.
    _overrideCursor.restore();
}

void DiffPleatbar::enterEvent(QEnterEvent *event)
{
    QCodePanel::enterEvent(event);
    _indicatorsVisible = true;
    repaint();
}

void DiffPleatbar::leaveEvent(QEvent *event)
{
    QCodePanel::leaveEvent(event);
    _overrideCursor.restore();
    _indicatorsVisible = false;
    // The open regions' chevrons go with the pointer.
    QWidget::update();
}

void DiffPleatbar::foldAll()
{
    _setAllFolded(true);
}

void DiffPleatbar::unfoldAll()
{
    _setAllFolded(false);
}

void DiffPleatbar::_setAllFolded(bool fold)
{
    QScrivane *editor = this->editor();
    if (!editor)
        return;
    QTextDocumentEx *document = editor->document();
    // Walks every block, hidden ones too, and so also reaches regions that start inside a folded
    // one.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const auto *region = dynamic_cast<const QDiffFoldRegion *>(document->foldRegionAt(block));
        // Plain fold regions stay as they are, and a diff region already in the wanted state sends
        // no signal.
        if (!region || region->folded == fold)
            continue;
        const int partner = region->partnerBlockNumber;
        if (fold)
            document->foldRegion(block);
        else
            document->unfoldRegion(block);
        Q_EMIT foldSyncRequested(fold, block.blockNumber(), partner);
    }
}

// Unfolds the regions found in the edited rows, first and last included: here directly, and on the
// other side by asking for it through foldSyncRequested().
void DiffPleatbar::_onTextEditChanged(const QTextEditChange &change)
{
    // The document this margin follows, which the editor may no longer show.
    QTextDocumentEx *document = _document;
    if (!document)
        return;
    const int firstRow = change.startPoint.first;
    const int lastRow = change.newEndPoint.first;
    QTextBlock block = document->findBlockByNumber(firstRow);
    if (!block.isValid())
        return;
    // Called whatever kind of region the first row has, if any; the loop below handles diff
    // regions only.
    document->unfoldRegion(block);
    while (block.isValid() && block.blockNumber() <= lastRow) {
        const int n = block.blockNumber();
        const auto *region = dynamic_cast<const QDiffFoldRegion *>(document->foldRegionAt(block));
        if (!region) {
            block = block.next();
            continue;
        }
        // A record may count less than one block: step on all the same, or the walk
        // would never end.
        const int next = n + std::max(1, region->blockCount);
        // The folded flag is not looked at, so a region that was already open sends the signal as
        // well.
        const int partner = region->partnerBlockNumber;
        document->unfoldRegion(block);
        Q_EMIT foldSyncRequested(false, n, partner);
        // For an edit of rows 10 to 30, a region at row 12 with a blockCount of 8 sends the walk
        // on to row 20; with a blockCount of 25, next is 37 and the walk ends.
        if (next > lastRow)
            break;
        block = document->findBlockByNumber(next);
    }
}

DiffFoldBasePanel::DiffFoldBasePanel(QScrivane *editor, QPariscope *diffViewer)
    : DiffPleatbar(editor, diffViewer)
{ }

DiffFoldBasePanel::~DiffFoldBasePanel() = default;

// Its name is not the base panel's, so _isLeft() is false: folded chevrons point right and the
// colours follow the target's block numbers.
DiffFoldTargetPanel::DiffFoldTargetPanel(QScrivane *editor, QPariscope *diffViewer)
    : DiffPleatbar(editor, diffViewer)
{ }

DiffFoldTargetPanel::~DiffFoldTargetPanel() = default;

DiffFoldWaveLines::DiffFoldWaveLines(QScrivane *editor, QPariscope *diffViewer)
    : QCodePanel(editor)
    , _diffViewer(diffViewer)
{
    // Leaving the viewport straight from a wave would leave the hand over the whole
    // application until the next move over the text.
    editor->viewport()->installEventFilter(this);
}

DiffFoldWaveLines::~DiffFoldWaveLines() = default;

void DiffFoldWaveLines::activate()
{ }

void DiffFoldWaveLines::deactivate()
{
    _overrideCursor.restore();
}

QSize DiffFoldWaveLines::sizeHint() const
{
    const QScrivane *editor = this->editor();
    return editor ? editor->viewport()->size() : QSize();
}

void DiffFoldWaveLines::adjustPosition()
{
    // Waves are painted and hit-tested at viewport positions, so the overlay must share the
    // viewport's top-left corner, or the drawn waves would lie beside the bands that react to the
    // mouse.
    if (const QScrivane *editor = this->editor())
        move(editor->viewport()->geometry().topLeft());
}

void DiffFoldWaveLines::paintEvent(QPaintEvent *)
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return;
    QPainter painter(this);
    paintWaveLines(painter, *editor, width());
    painter.end();
}

std::optional<int> DiffFoldWaveLines::_waveLineAtPos(const QPointF &pos) const
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return std::nullopt;
    // The overlay lies exactly on the viewport, whose coordinates the hooks' events
    // carry: the position needs no mapping.
    const qreal y = pos.y();
    const QTextDocumentEx *document = editor->document();
    for (const QVisibleBlock &entry : editor->visibleBlocks()) {
        const QFoldRegion *region = document->foldRegionAt(entry.block);
        // With a bottom of 100, a y from 98 - WAVE_HEIGHT to 102 + WAVE_HEIGHT hits the wave;
        // where two bands overlap, the block listed first wins.
        if (region && region->folded && std::abs(y - entry.bottom) <= WAVE_HEIGHT + 2)
            return entry.block.blockNumber();
    }
    return std::nullopt;
}

bool DiffFoldWaveLines::editorMousePressEvent(QMouseEvent *event)
{
    const std::optional<int> number = _waveLineAtPos(event->position());
    // The result tells whether a wave was hit. A hit can only unfold, since waves are found at
    // folded regions alone.
    if (!number)
        return false;
    // Not null here: _waveLineAtPos() gives a number only when there is an editor.
    QScrivane *editor = this->editor();
    QTextDocumentEx *document = editor->document();
    const QTextBlock block = document->findBlockByNumber(*number);
    const QFoldRegion *region = document->foldRegionAt(block);
    if (region && region->folded) {
        const auto *diffRegion = dynamic_cast<const QDiffFoldRegion *>(region);
        const std::optional<int> partner
            = diffRegion ? std::optional(diffRegion->partnerBlockNumber) : std::nullopt;
        document->unfoldRegion(block);
        if (partner)
            Q_EMIT foldSyncRequested(false, *number, *partner);
    }
    return true;
}

bool DiffFoldWaveLines::editorMouseMoveEvent(QMouseEvent *event)
{
    if (_waveLineAtPos(event->position())) {
        if (!overrideCursorHasShape(Qt::PointingHandCursor))
            _overrideCursor.set(Qt::PointingHandCursor);
    } else {
        _overrideCursor.restore();
    }
    return false;
}

bool DiffFoldWaveLines::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Leave)
        _overrideCursor.restore();
    // False lets the viewport receive the event as usual, the leave included; true would stop it
    // in this filter.
    return false;
}

} // namespace varnel
