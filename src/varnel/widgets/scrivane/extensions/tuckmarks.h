#pragma once

#include "varnel/global.h"
#include "varnel/widgets/overridecursor.h"
#include "varnel/widgets/scrivane/extension.h"

#include <QRectF>
#include <QTextBlock>

#include <optional>

namespace varnel {

/// Marks each folded region whose first block is in view with "..." on a tinted
/// background right after that block's text; a press on a mark unfolds the region.
/// A Float panel over the viewport that paints only the marks and lets every mouse
/// event through; the editor offers it moves and presses through its hooks.
///
/// Over a mark the application's cursor becomes a pointing hand, which the overlay
/// pushes once and pops again itself (when the pointer moves off the marks or leaves
/// the viewport, and when the overlay is deactivated or destroyed); cursors that
/// others pushed stay.
class VARNEL_EXPORT Tuckmarks : public QCodePanel
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("fold-ellipsis");
    static constexpr Area A_AREA = Area::Float;
    static constexpr int A_Z_ORDER = 200;
    static constexpr bool A_SCROLLABLE = false;

    /// The text of a mark: three full stops.
    static inline const QString ELLIPSIS = QStringLiteral("...");
    /// The alpha of the mark's background, the scheme's matchedColor.
    static constexpr qreal BACKGROUND_ALPHA = 0.3;

    explicit Tuckmarks(QScrivane *editor);
    ~Tuckmarks() override;

    void activate() override;
    /// Pops the overlay's own override cursor.
    void deactivate() override;

    /// The viewport's size: the overlay covers it.
    QSize sizeHint() const override;
    /// Lies over the viewport.
    void adjustPosition() override;

    using QCodePanel::update;
    /// Repaints only the requested part: being see-through over the whole text
    /// area, a whole repaint would repaint all the text under it.
    void update(const std::optional<QRect> &rect, int dy) override;

    /// A mark pushes the pointing hand and keeps the move from later extensions.
    bool editorMouseMoveEvent(QMouseEvent *event) override;
    /// A press of any button on a mark unfolds its region and counts as handled.
    bool editorMousePressEvent(QMouseEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *obj, QEvent *event) override;

public:
    // Internal: shared with tests.

    /// A mark in view: the rectangle of its "..." in viewport coordinates and the
    /// block it follows.
    struct Mark
    {
        QRectF rect;
        QTextBlock block;
    };
    /// The marks in view, top to bottom.
    QList<Mark> _marks() const;
    /// The number of the first block from the top whose mark contains pos (edges
    /// included), or none.
    std::optional<int> _ellipsesAtPos(const QPointF &pos) const;

    OverrideCursorHolder _overrideCursor;
};

} // namespace varnel
