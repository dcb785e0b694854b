#include "varnel/widgets/scrivane/extensions/signjump.h"

#include "varnel/widgets/scrivane/scrivane.h"

#include <QMouseEvent>

namespace varnel {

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
    QPenpoint cursor = editor->cursorForPosition(event->position().toPoint());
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
