/*
 * Draws vertical guides at the stored columns across an overlay with the viewport's geometry; each
 * repaint derives their positions from the current scroll offset and font, so nothing is cached.
 */
#include "varnel/widgets/scrivane/extensions/edgelines.h"

#include "varnel/widgets/scrivane/scrivane.h"

#include <QPainter>

namespace varnel {

EdgeLines::EdgeLines(QScrivane *editor)
    : QCodePanel(editor)
{ }

EdgeLines::~EdgeLines() = default;

QList<int> EdgeLines::columns() const
{
    return _columns;
}

void EdgeLines::setColumns(const QList<int> &columns)
{
    // Order and duplicates are kept: {80, -1, 100} stores {80, 100}. An empty list makes
    // paintEvent() draw nothing.
    _columns.clear();
    for (int column : columns) {
        if (column >= 0)
            _columns.append(column);
    }
    QWidget::update();
}

QSize EdgeLines::sizeHint() const
{
    const QScrivane *editor = this->editor();
    return editor ? editor->viewport()->size() : QSize();
}

void EdgeLines::adjustPosition()
{
    if (const QScrivane *editor = this->editor())
        setGeometry(editor->viewport()->geometry());
}

void EdgeLines::update(const std::optional<QRect> &rect, int dy)
{
    // A scroll (dy other than 0) shifts content, so it repaints everything.
    if (rect && rect->isValid() && dy == 0)
        QWidget::update(*rect);
    else
        QWidget::update();
}

void EdgeLines::paintEvent(QPaintEvent *)
{
    const QScrivane *editor = this->editor();
    if (!editor || _columns.isEmpty())
        return;
    // Scrolling right makes the offset negative. With offset -20, margin 4 and advance 8, column
    // 80 lands at x = 624.
    const qreal left = editor->contentOffset().x() + editor->QPlainTextEdit::document()->documentMargin();
    const int advance = editor->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    QPainter painter(this);
    painter.setPen(QColor(editor->scheme().borderColor()));
    for (int column : _columns) {
        const int x = int(left + qreal(column) * advance);
        painter.drawLine(x, 0, x, height());
    }
}

} // namespace varnel
