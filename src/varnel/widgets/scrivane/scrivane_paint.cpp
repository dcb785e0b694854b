#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/gui/glossmarkinterface.h"
#include "varnel/gui/rowtextlayout.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/scrivane/scrivane_p.h"

#include <QEvent>
#include <QPainter>

namespace varnel {

void QScrivane::setFont(const QFont &font)
{
    // Qt's own change event follows; the steps below run once, here.
    _applyingFont = true;
    QPlainTextEdit::setFont(font);
    _applyingFont = false;
    _applyFont(font);
}

void QScrivane::_applyFont(const QFont &font)
{
    _appliedFont = font;
    _applyTabStopDistance();
    // Copied: an extension's setFont may not change the list under the walk, nor
    // delete one of the others.
    const QList<QPointer<QCodeExtension>> extensions(_extensionsInRZOrder.begin(),
                                                     _extensionsInRZOrder.end());
    for (const QPointer<QCodeExtension> &extension : extensions) {
        if (extension)
            extension->setFont(font);
    }
    _panelsLayoutManager->layout();
    _panelsLayoutManager->update();
}

void QScrivane::changeEvent(QEvent *e)
{
    QPlainTextEdit::changeEvent(e);
    // A font from a style sheet or the parent reaches the widget without setFont().
    // Qt may report one style-sheet font several times; it is passed on once.
    if (e->type() == QEvent::FontChange && _constructed && !_applyingFont && font() != _appliedFont)
        _applyFont(font());
}

void QScrivane::_tellRowsInView()
{
    // Every row up to the viewport's bottom, those a fold hides included: a row in
    // view counted out would not show its new colours.
    const auto [first, end] = _rowsInView();
    if (first == end)
        return;
    if (QGlossmarkInterface *glossmark = document()->glossmark())
        glossmark->_setRowsInView(first, end);
    if (auto *rows = qobject_cast<RowTextLayout *>(document()->documentLayout()))
        rows->setRowsInView(first, end);
}

std::pair<int, int> QScrivane::_rowsInView() const
{
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        return {0, 0};
    const int first = block.blockNumber();
    int end = first + 1;
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const qreal bottom = viewport()->height();
    for (block = detail::firstShownFrom(block); block.isValid() && top <= bottom;
         block = detail::firstShownFrom(block.next())) {
        top += blockBoundingRect(block).height();
        end = block.blockNumber() + 1;
    }
    return {first, end};
}

void QScrivane::paintEvent(QPaintEvent *e)
{
    _tellRowsInView();

    const QCodeScheme &colors = scheme();
    const QTextCursor cursor = QPlainTextEdit::textCursor();
    if (const QTextBlock block = cursor.block(); block.isValid()) {
        QPainter painter(viewport());
        painter.fillRect(_blockViewportRect(block), QColor(colors.caretLineColor()));
    }

    QPlainTextEdit::paintEvent(e);

    QPainter painter(viewport());
    if (_cursorVisible) {
        const QRect caret = cursorRect(cursor);
        painter.fillRect(QRect(caret.left(), caret.top(), _cursorWidth, caret.height()),
                         QColor(colors.normalColor()));
    }
    const QList<QCodePanel *> left = _panelsLayoutManager->leftAreaPanels();
    const QList<QCodePanel *> right = _panelsLayoutManager->rightAreaPanels();
    if (left.isEmpty() && right.isEmpty())
        return;
    QPen pen(QColor(colors.borderColor()));
    pen.setWidth(Q_BORDER_LINE_WIDTH);
    painter.setPen(pen);
    const QRect area = viewport()->rect();
    const int xOffset = Q_BORDER_LINE_WIDTH / 2;
    if (!left.isEmpty())
        painter.drawLine(area.left() + xOffset, area.top(), area.left() + xOffset, area.bottom());
    if (!right.isEmpty()) {
        // An even-width line is centred between two pixel columns, so its centre lies
        // one column further right than an odd-width line's; either way the line's
        // pixels stay inside the viewport.
        const int x = area.right() - xOffset + (Q_BORDER_LINE_WIDTH % 2 == 0 ? 1 : 0);
        painter.drawLine(x, area.top(), x, area.bottom());
    }
}

} // namespace varnel
