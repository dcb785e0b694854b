#include "varnel/widgets/scrivane/extensions/signjump.h"

#include "varnel/widgets/scrivane/scrivane.h"

#include <QMouseEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace varnel {

namespace {

// Less than the width of any glyph: a step from the edge between two glyphs onto
// either of them.
constexpr qreal GLYPH_STEP = 0.5;

// The line of block under pos (viewport coordinates), and the x of pos on it.
std::optional<std::pair<QTextLine, qreal>> lineUnder(const QScrivane *editor, const QTextBlock &block,
                                                     const QPointF &pos)
{
    const QTextLayout *layout = block.layout();
    if (!layout)
        return std::nullopt;
    const QPointF origin = editor->blockBoundingGeometry(block).topLeft() + editor->contentOffset();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const qreal top = origin.y() + line.y();
        if (pos.y() >= top && pos.y() < top + line.height())
            return std::pair {line, pos.x() - origin.x()};
    }
    return std::nullopt;
}

// Whether text holds a letter or a digit: a name rather than a run of brackets and
// operators, which Qt's word selection also takes for a word.
bool isName(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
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
    const QPointF pos = event->position();
    std::optional<QPenpoint> found;
    // Whether the word at cursor settles the link: a name whose boxes hold the point.
    // On an edge that a name shares with a bracket or an operator, the name wins.
    const auto settles = [&](QPenpoint cursor) {
        cursor.select(QTextCursor::WordUnderCursor);
        const QList<QRectF> boxes = editor->selectionRegionRects(cursor);
        if (std::none_of(boxes.begin(), boxes.end(), [&pos](const QRectF &box) { return box.contains(pos); }))
            return false;
        const bool name = isName(cursor.selectedText());
        if (name || !found)
            found = cursor;
        return name;
    };
    // Off the lines, the nearest caret. On a line, the character whose glyph lies under
    // the point, then those whose glyphs lie just left and right of it: on the edge
    // between two glyphs Qt gives the left one, which may be the space or bracket
    // beside a word, and where the bidi algorithm sets runs side by side neither it
    // nor the nearest caret need be the word's. The nearest caret alone would lie
    // after the character on its trailing half (the right half of left-to-right text,
    // the left half of right-to-left text), where a word's last letter gives way to
    // the token after it.
    QPenpoint cursor = editor->cursorForPosition(pos.toPoint());
    const QTextBlock block = cursor.block();
    const auto line = lineUnder(editor, block, pos);
    if (!line) {
        settles(cursor);
        return found;
    }
    QList<int> tried;
    for (const qreal x : {line->second, line->second - GLYPH_STEP, line->second + GLYPH_STEP}) {
        const int position = block.position() + line->first.xToCursor(x, QTextLine::CursorOnCharacter);
        if (tried.contains(position))
            continue;
        tried.append(position);
        cursor.setPosition(position);
        if (settles(cursor))
            break;
    }
    return found;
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
