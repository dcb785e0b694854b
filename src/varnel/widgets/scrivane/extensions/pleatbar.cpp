/*
 * Draws the fold markers and turns clicks on them into folding. Painting and hit testing both walk
 * the editor's visible blocks and ask the document for the region starting at a block, so a marker
 * and its click target agree. The fold state stays in the document; the panel keeps no copy and
 * repaints after a change.
 */
#include "varnel/widgets/scrivane/extensions/pleatbar.h"

#include "varnel/widgets/scrivane/scrivane.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace varnel {

Pleatbar::Pleatbar(QScrivane *editor)
    : QCodePanel(editor)
{
    setCursor(Qt::PointingHandCursor);
}

Pleatbar::~Pleatbar() = default;

QSize Pleatbar::sizeHint() const
{
    // The width follows the panel's font, which is why changeEvent() announces a new hint when the
    // font changes.
    const int side = fontMetrics().height();
    return {side, side};
}

QTextBlock Pleatbar::blockAt(int y) const
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return {};
    for (const QVisibleBlock &entry : editor->visibleBlocks()) {
        // The bottom is exclusive, so a y on the edge between two adjoining blocks belongs to the
        // lower one.
        if (y >= entry.top && y < entry.bottom)
            return entry.block;
    }
    return {};
}

void Pleatbar::paintEvent(QPaintEvent *event)
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return;
    const QCodeScheme &scheme = editor->scheme();
    QPainter painter(this);
    // Filled before the document is checked, so the margin has its background even without a
    // document.
    painter.fillRect(event->rect(), QColor(scheme.sideAreaBackgroundColor()));
    const QTextDocumentEx *document = editor->document();
    if (!document)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(scheme.sideAreaForegroundColor()));
    pen.setWidthF(1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const qreal w = width();
    for (const QVisibleBlock &entry : editor->visibleBlocks()) {
        const QFoldRegion *region = document->foldRegionAt(entry.block);
        if (!region)
            continue;
        // A chevron in the square at the top of the block's first line.
        const qreal line = std::min(entry.bottom - entry.top, qreal(fontMetrics().height()));
        // The chevron spans half the square. With a width and line of 16, side is 8 and h is 4: a
        // folded marker is 4 wide and 8 high, an open one 8 wide and 4 high.
        const qreal side = std::min(w, line) * 0.5;
        const QPointF centre(w / 2, entry.top + line / 2);
        const qreal h = side / 2;
        QPainterPath chevron;
        if (region->folded) {
            chevron.moveTo(centre + QPointF(-h / 2, -h));
            chevron.lineTo(centre + QPointF(h / 2, 0));
            chevron.lineTo(centre + QPointF(-h / 2, h));
        } else {
            chevron.moveTo(centre + QPointF(-h, -h / 2));
            chevron.lineTo(centre + QPointF(0, h / 2));
            chevron.lineTo(centre + QPointF(h, -h / 2));
        }
        painter.drawPath(chevron);
    }
}

void Pleatbar::mousePressEvent(QMouseEvent *event)
{
    // The margin is the panel's own: presses stop here, on a marker or not.
    event->accept();
    QScrivane *editor = this->editor();
    QTextDocumentEx *document = editor ? editor->document() : nullptr;
    const QTextBlock block = blockAt(event->position().toPoint().y());
    // The whole height of a block counts as its marker's target, wrapped lines included. The
    // region stays null without a document or a block under the pointer, and the press then ends
    // below.
    const QFoldRegion *region = document && block.isValid() ? document->foldRegionAt(block) : nullptr;
    if (event->button() != Qt::LeftButton || !region)
        return;
    // A listener on the fold may delete the margin.
    const QPointer<Pleatbar> alive(this);
    if (region->folded)
        document->unfoldRegion(block);
    else
        document->foldRegion(block);
    // Once the panel is gone no member may be touched, the repaint included.
    if (!alive)
        return;
    QWidget::update();
}

void Pleatbar::changeEvent(QEvent *event)
{
    QCodePanel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Q_EMIT sizeHintChanged();
}

} // namespace varnel
