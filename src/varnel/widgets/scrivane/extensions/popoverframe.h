#pragma once

#include "varnel/global.h"

#include <QFrame>
#include <QPoint>
#include <QRect>

namespace varnel {

/// The window that the editor's pop-overs (hover, completion) share: a frameless
/// tool-tip window that stays on top, has a translucent background and never takes
/// the focus, so the keyboard stays in the editor while it shows. The window system
/// shows it as a pop-up of the editor's window (its parent's window when no editor's
/// extension owns it), placed where it is moved before it shows. It holds one content
/// widget inside a see-through margin; the user moves the window by dragging that
/// margin and resizes it by its edges and corners. It never shows, hides, places or
/// sizes itself otherwise: its users do that.
class VARNEL_EXPORT PopoverFrame : public QFrame
{
    Q_OBJECT

public:
    /// The edges a position lies on, by the edge bands.
    struct ResizeRegion
    {
        bool left = false;
        bool right = false;
        bool top = false;
        bool bottom = false;

        bool any() const { return left || right || top || bottom; }
        bool operator==(const ResizeRegion &other) const = default;
    };

    /// The smallest width and height a resize leaves.
    static constexpr int MINIMUM_RESIZE_SIZE = 20;

    ~PopoverFrame() override;

protected:
    explicit PopoverFrame(QWidget *parent);
    /// Puts content, which becomes the container's child, inside the margin.
    void _setContent(QWidget *content);

    /// Makes the window a pop-up of the editor's window before it is mapped.
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

public:
    // Internal: shared with the pop-overs' extensions and tests.

    /// The edge bands at pos (the pop-over's coordinates): the left and top bands
    /// are _resizeMargin wide, the right and bottom ones one pixel narrower.
    ResizeRegion _getResizeRegion(const QPoint &pos) const;
    /// Sets the resize cursor of the bands at pos, or the arrow.
    void _updateCursor(const QPoint &pos);
    /// Resizes from the geometry at the press by the mouse's travel since.
    void _handleResize(QMouseEvent *event);

    QFrame *_container = nullptr;
    bool _dragging = false;
    bool _resizing = false;
    ResizeRegion _resizeRegion;
    QPoint _startMouse;
    QRect _startGeom;
    int _resizeMargin = 6;
};

} // namespace varnel
