#include "varnel/widgets/scrivane/extensions/tuckmarks.h"

#include "varnel/widgets/scrivane/scrivane.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace varnel {

Tuckmarks::Tuckmarks(QScrivane *editor)
    : QCodePanel(editor)
{
    editor->viewport()->installEventFilter(this);
}

Tuckmarks::~Tuckmarks() = default;

void Tuckmarks::activate()
{ }

void Tuckmarks::deactivate()
{
    _overrideCursor.restore();
}

QSize Tuckmarks::sizeHint() const
{
    const QScrivane *editor = this->editor();
    return editor ? editor->viewport()->size() : QSize();
}

void Tuckmarks::adjustPosition()
{
    if (const QScrivane *editor = this->editor())
        move(editor->viewport()->geometry().topLeft());
}

void Tuckmarks::update(const std::optional<QRect> &rect, int dy)
{
    // The overlay's origin is the viewport's, so the text area's rectangles are its own.
    if (rect && rect->isValid() && dy == 0)
        QWidget::update(*rect);
    else
        QWidget::update();
}

QList<Tuckmarks::Mark> Tuckmarks::_marks() const
{
    QList<Mark> marks;
    const QScrivane *editor = this->editor();
    const QTextDocumentEx *document = editor ? editor->document() : nullptr;
    if (!document)
        return marks;
    const qreal textWidth = editor->fontMetrics().horizontalAdvance(ELLIPSIS);
    const qreal left = editor->contentOffset().x();
    for (const QVisibleBlock &entry : editor->visibleBlocks()) {
        const QFoldRegion *region = document->foldRegionAt(entry.block);
        if (!region || !region->folded)
            continue;
        const QTextLayout *layout = entry.block.layout();
        if (!layout || layout->lineCount() == 0)
            continue;
        const QTextLine line = layout->lineAt(layout->lineCount() - 1);
        // The end of the last line's text; for a block of one line, its text's end.
        // Text written right to left at the end shows its last character left of the
        // others: the mark goes past the line's glyphs all the same. Past their
        // advances, not their ink: a last glyph reaching beyond its advance (an
        // italic f, a y in some fonts) would leave a gap after the text.
        const qreal textEnd = std::max(line.cursorToX(line.textStart() + line.textLength()),
                                       line.x() + line.horizontalAdvance());
        const qreal lineHeight = line.height();
        marks.append({QRectF(left + textEnd, entry.bottom - lineHeight, textWidth, lineHeight), entry.block});
    }
    return marks;
}

std::optional<int> Tuckmarks::_ellipsesAtPos(const QPointF &pos) const
{
    for (const Mark &mark : _marks()) {
        if (mark.rect.contains(pos))
            return mark.block.blockNumber();
    }
    return std::nullopt;
}

void Tuckmarks::paintEvent(QPaintEvent *)
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return;
    const qreal descent = editor->fontMetrics().descent();
    QPainter painter(this);
    painter.save();
    for (const Mark &mark : _marks()) {
        QColor color(editor->scheme().matchedColor());
        color.setAlphaF(BACKGROUND_ALPHA);
        painter.fillRect(mark.rect, color);
        painter.drawText(QPointF(mark.rect.x(), mark.rect.bottom() - descent), ELLIPSIS);
    }
    painter.restore();
    painter.end();
}

bool Tuckmarks::editorMouseMoveEvent(QMouseEvent *event)
{
    if (_ellipsesAtPos(event->position())) {
        const QCursor *current = QGuiApplication::overrideCursor();
        if (!current || current->shape() != Qt::PointingHandCursor)
            _overrideCursor.set(Qt::PointingHandCursor);
        return true;
    }
    // Only the hand this overlay pushed goes: a cursor the host set stays.
    _overrideCursor.restore();
    return false;
}

bool Tuckmarks::editorMousePressEvent(QMouseEvent *event)
{
    const std::optional<int> number = _ellipsesAtPos(event->position());
    if (!number)
        return false;
    QScrivane *editor = this->editor();
    QTextDocumentEx *document = editor ? editor->document() : nullptr;
    if (!document)
        return true;
    const QTextBlock block = document->findBlockByNumber(*number);
    const QFoldRegion *region = document->foldRegionAt(block);
    if (region && region->folded)
        document->unfoldRegion(block);
    return true;
}

bool Tuckmarks::eventFilter(QObject *, QEvent *event)
{
    // Leaving the viewport straight from a mark would leave the hand over the whole
    // application until the next move over the text.
    if (event->type() == QEvent::Leave)
        _overrideCursor.restore();
    return false;
}

} // namespace varnel
