#include "varnel/widgets/scrivane/extensions/popoverframe.h"

#include "varnel/widgets/layout.h"
#include "varnel/widgets/scrivane/extension.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>

namespace varnel {

namespace {

// The window the pop-over belongs to: its editor's, when an editor's extension owns
// it, else its parent's.
QWindow *ownerWindow(const QWidget *popover)
{
    const QWidget *owner = popover->parentWidget();
    if (const auto *extension = qobject_cast<const QCodeExtension *>(owner))
        owner = extension->editor();
    return owner ? owner->window()->windowHandle() : nullptr;
}

} // namespace

PopoverFrame::PopoverFrame(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A tool-tip window: X11 and Wayland both show it as a pop-up of its editor's
    // window, where it is moved, and never give it the keyboard. Wayland would show a
    // tool window as a window of its own, placed by the compositor, and give it the
    // keys typed into the editor.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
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

void PopoverFrame::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Before the window system maps the window, which places a pop-up relative to the
    // window it belongs to and keeps it above that window. The editor's extension that
    // owns the pop-over has no window of its own.
    QWindow *popup = windowHandle();
    QWindow *owner = ownerWindow(this);
    if (popup && owner && owner != popup)
        popup->setTransientParent(owner);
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
