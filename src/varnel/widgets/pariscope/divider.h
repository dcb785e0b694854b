#pragma once

#include "varnel/global.h"

#include <QWidget>

#include <utility>

namespace varnel {

class QPariscope;
class QScrivane;

/// The strip between the diff viewer's two columns. It joins every difference block
/// of the base editor to its lines in the target editor with a patch in the block
/// type's colour, joins the two fold lines of every folded unchanged stretch (a wave
/// when they lie level, else a slanted line), and shares the row between the two
/// columns when dragged sideways. Each edge meets the editor beside it: right to
/// left, the base column stands on the right and the strip paints and drags mirrored.
///
/// Made only by the viewer, after both editors; it repaints whenever either editor
/// asks for a repaint.
class VARNEL_EXPORT Divider : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(QPariscope *parent);
    ~Divider() override;

    /// 40 pixels wide, no preferred height.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

public:
    // Internal: shared with tests.

    /// The screen y of the top and bottom of blocks startBlock to endBlock of editor,
    /// a 2-pixel band around the top of startBlock for a side without lines
    /// (endBlock = startBlock - 1), or (0, 0) when there is nothing to show.
    std::pair<int, int> _bulkScreenY(const QScrivane *editor, int startBlock, int endBlock) const;
    /// The y of the lower edge of a block of editor (the last block past the end) in
    /// the Divider's coordinates.
    int _blockYLocal(const QScrivane *editor, int blockNumber) const;
    /// Whether the base column stands right of the strip: the row is laid out right
    /// to left.
    bool _baseOnRight() const;

    QPariscope *_diffViewer = nullptr;
    bool _isDragging = false;
    qreal _dragStartX = 0;
    int _dragStartBaseWidth = 0;
};

} // namespace varnel
