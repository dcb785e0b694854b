#include "varnel/widgets/scrivane/extensions/popoverframe.h"

#include "varnel/widgets/layout.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include <algorithm>

namespace varnel {

PopoverFrame::PopoverFrame(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::WindowDoesNotAcceptFocus);
    _container = new QFrame(this);
    setLayout(QHBox(_container));
    // The only minimum is the one a resize keeps; the layout's would be larger.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
}

PopoverFrame::~PopoverFrame() = default;

void PopoverFrame::_setContent(QWidget *content)
{
    _container->setLayout(QHBox(content, Q_MARGIN_MEDIUM));
}

PopoverFrame::ResizeRegion PopoverFrame::_getResizeRegion(const QPoint &pos) const
{
    const QRect r = rect();
    const int m = _resizeMargin;
    return {pos.x() < m, pos.x() > r.width() - m, pos.y() < m, pos.y() > r.height() - m};
}

void PopoverFrame::_updateCursor(const QPoint &pos)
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

void PopoverFrame::_handleResize(QMouseEvent *event)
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

void PopoverFrame::mousePressEvent(QMouseEvent *event)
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

void PopoverFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (_resizing)
        _handleResize(event);
    else if (_dragging)
        move(_startGeom.topLeft() + (event->globalPosition().toPoint() - _startMouse));
    else
        _updateCursor(event->position().toPoint());
}

void PopoverFrame::mouseReleaseEvent(QMouseEvent *)
{
    _dragging = false;
    _resizing = false;
}

} // namespace varnel
