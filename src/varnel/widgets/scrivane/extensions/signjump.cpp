#include "varnel/widgets/scrivane/extensions/signjump.h"

#include "varnel/widgets/scrivane/scrivane.h"

#include <QMouseEvent>
#include <QTextBlock>
#include <QTextLayout>

namespace varnel {

namespace {

// A cursor before the character whose glyph lies under pos, in viewport coordinates;
// off the lines, the caret nearest pos. The nearest caret alone lies after the
// character on its trailing half (the right half of left-to-right text, the left
// half of right-to-left text), where a word's last letter gives way to the token
// after the word.
QPenpoint cursorOnCharacter(const QScrivane *editor, const QPointF &pos)
{
    QPenpoint cursor = editor->cursorForPosition(pos.toPoint());
    const QTextBlock block = cursor.block();
    const QTextLayout *layout = block.layout();
    if (!layout)
        return cursor;
    const QPointF origin = editor->blockBoundingGeometry(block).topLeft() + editor->contentOffset();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const qreal top = origin.y() + line.y();
        if (pos.y() >= top && pos.y() < top + line.height()) {
            cursor.setPosition(block.position()
                               + line.xToCursor(pos.x() - origin.x(), QTextLine::CursorOnCharacter));
            break;
        }
    }
    return cursor;
}

} // namespace

SignjumpExtension::SignjumpExtension(QScrivane *editor)
    : QCodeExtension(editor)
{ }

SignjumpExtension::~SignjumpExtension() = default;

void SignjumpExtension::activate()
{
    if (QScrivane *editor = this->editor())
        _relay = connect(this, &SignjumpExtension::signjumpActivated, editor, &QScrivane::signjumpActivated);
}

void SignjumpExtension::deactivate()
{
    disconnect(_relay);
    _relay = {};
}

std::optional<QPenpoint> SignjumpExtension::_linkAt(QMouseEvent *event) const
{
    // Exactly Ctrl: with Shift, Alt, Meta or the keypad flag as well it is no link.
    if (event->modifiers() != Qt::ControlModifier)
        return std::nullopt;
    const QScrivane *editor = this->editor();
    if (!editor)
        return std::nullopt;
    QPenpoint cursor = cursorOnCharacter(editor, event->position());
    cursor.select(QTextCursor::WordUnderCursor);
    for (const QRectF &rect : editor->selectionRegionRects(cursor)) {
        if (rect.contains(event->position()))
            return cursor;
    }
    return std::nullopt;
}

bool SignjumpExtension::editorMouseMoveEvent(QMouseEvent *event)
{
    QScrivane *editor = this->editor();
    if (!editor)
        return false;
    if (_linkAt(event)) {
        editor->viewport()->setCursor(Qt::PointingHandCursor);
        return true;
    }
    editor->viewport()->setCursor(Qt::IBeamCursor);
    return false;
}

bool SignjumpExtension::editorMousePressEvent(QMouseEvent *event)
{
    const std::optional<QPenpoint> link = _linkAt(event);
    if (!link)
        return false;
    Q_EMIT signjumpActivated(*link);
    return true;
}

} // namespace varnel
