#include "varnel/widgets/scrivane/extensions/hoverpopover.h"

#include "varnel/widgets/layout.h"
#include "varnel/widgets/scrollbar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTextEdit>

#include <algorithm>

namespace varnel {

QCodeHoverPopover::QCodeHoverPopover(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::WindowDoesNotAcceptFocus);

    _textEdit = new QTextEdit;
    _textEdit->setReadOnly(true);
    new QScrollDelegate(_textEdit);

    _container = new QFrame(this);
    _container->setLayout(QHBox(_textEdit, Q_MARGIN_MEDIUM));
    setLayout(QHBox(_container));
    // The only minimum is the one a resize keeps; the layout's would be larger.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
}

QCodeHoverPopover::~QCodeHoverPopover() = default;

void QCodeHoverPopover::setMarkdown(const QString &text)
{
    _textEdit->setMarkdown(text);
}

QCodeHoverPopover::ResizeRegion QCodeHoverPopover::_getResizeRegion(const QPoint &pos) const
{
    const QRect r = rect();
    const int m = _resizeMargin;
    return {pos.x() < m, pos.x() > r.width() - m, pos.y() < m, pos.y() > r.height() - m};
}

void QCodeHoverPopover::_updateCursor(const QPoint &pos)
{
    const ResizeRegion region = _getResizeRegion(pos);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if ((region.left && region.top) || (region.right && region.bottom))
        shape = Qt::SizeFDiagCursor;
    else if ((region.right && region.top) || (region.left && region.bottom))
        shape = Qt::SizeBDiagCursor;
    else if (region.left || region.right)
        shape = Qt::SizeHorCursor;
    else if (region.top || region.bottom)
        shape = Qt::SizeVerCursor;
    setCursor(shape);
}

void QCodeHoverPopover::_handleResize(QMouseEvent *event)
{
    const QPoint delta = event->globalPosition().toPoint() - _startMouse;
    int x = _startGeom.left();
    int y = _startGeom.top();
    int w = _startGeom.width();
    int h = _startGeom.height();
    if (_resizeRegion.left) {
        x += delta.x();
        w -= delta.x();
    }
    if (_resizeRegion.right)
        w += delta.x();
    if (_resizeRegion.top) {
        y += delta.y();
        h -= delta.y();
    }
    if (_resizeRegion.bottom)
        h += delta.y();
    // The far edge follows the mouse even past the minimum: the position is not
    // corrected for the clamp.
    setGeometry(x, y, std::max(w, MINIMUM_RESIZE_SIZE), std::max(h, MINIMUM_RESIZE_SIZE));
}

void QCodeHoverPopover::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _resizeRegion = _getResizeRegion(event->position().toPoint());
    if (_resizeRegion.any())
        _resizing = true;
    else
        _dragging = true;
    _startMouse = event->globalPosition().toPoint();
    _startGeom = geometry();
}

void QCodeHoverPopover::mouseMoveEvent(QMouseEvent *event)
{
    if (_resizing)
        _handleResize(event);
    else if (_dragging)
        move(_startGeom.topLeft() + (event->globalPosition().toPoint() - _startMouse));
    else
        _updateCursor(event->position().toPoint());
}

void QCodeHoverPopover::mouseReleaseEvent(QMouseEvent *)
{
    _dragging = false;
    _resizing = false;
}

} // namespace varnel
