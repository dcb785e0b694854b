#pragma once

#include "varnel/global.h"

#include <QFrame>
#include <QPoint>
#include <QRect>

class QTextEdit;

namespace varnel {

/// The floating window that shows hover information as Markdown beside the code
/// editor's text. The user moves it by dragging the frame around the text and
/// resizes it by its edges and corners; it never shows, hides, places or sizes
/// itself otherwise: its users do that.
///
/// A frameless tool window that stays on top and takes no focus, so the keyboard
/// stays in the editor while it is shown.
class VARNEL_EXPORT QCodeHoverPopover : public QFrame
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

    explicit QCodeHoverPopover(QWidget *parent = nullptr);
    ~QCodeHoverPopover() override;

    /// Replaces the text shown.
    void setMarkdown(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

public:
    // Internal: shared with the hover extension and tests.

    /// The edge bands at pos (the pop-over's coordinates): the left and top bands
    /// are _resizeMargin wide, the right and bottom ones one pixel narrower.
    ResizeRegion _getResizeRegion(const QPoint &pos) const;
    /// Sets the resize cursor of the bands at pos, or the arrow.
    void _updateCursor(const QPoint &pos);
    /// Resizes from the geometry at the press by the mouse's travel since.
    void _handleResize(QMouseEvent *event);

    QTextEdit *_textEdit = nullptr;
    QFrame *_container = nullptr;
    bool _dragging = false;
    bool _resizing = false;
    ResizeRegion _resizeRegion;
    QPoint _startMouse;
    QRect _startGeom;
    int _resizeMargin = 6;
};

} // namespace varnel
