#pragma once

#include "varnel/global.h"
#include "varnel/widgets/overridecursor.h"
#include "varnel/widgets/pariscope/extensions/huespan.h"
#include "varnel/widgets/pariscope/varimodel.h"
#include "varnel/widgets/scrivane/extension.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QRectF>

#include <optional>
#include <utility>

namespace varnel {

class QPariscope;

/// The patch margin of the diff viewer: for every difference block in view an apply
/// icon at the top of the block's lines; a left click on it emits patchRequested()
/// with the block, which the viewer copies from the base into the target text. It
/// also shades the changed rows of its side and draws the dividing lines of blocks
/// without rows on its side; icons, shades and lines only while the viewer
/// highlights. The waves of folded regions are always drawn.
///
/// Over an icon the application's cursor becomes a pointing hand, which the margin
/// pushes once and pops itself (off the icons, on leaving, when deactivated or
/// destroyed); cursors that others pushed stay.
///
/// The viewer installs DiffPatchBasePanel in its base editor only.
class VARNEL_EXPORT DiffMendrail : public QCodePanel, public DiffHuespan
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("diff-patch");
    static constexpr Area A_AREA = Area::Right;
    static constexpr int A_AREA_GRAVITY = 110;
    static constexpr bool A_SCROLLABLE = true;

    DiffMendrail(QScrivane *editor, QPariscope *diffViewer);
    ~DiffMendrail() override;

    /// As wide as a line is high, plus a small margin either side.
    QSize sizeHint() const override;

    /// Follows the viewer's comparison and highlight mode.
    void activate() override;
    /// Stops following them and pops the margin's own override cursor.
    void deactivate() override;

    /// Rebuilds the colours of the rows from the viewer's comparison and repaints.
    virtual void refresh();

    /// The viewport y of the top of block startLine and the height of count blocks
    /// from it, or none when count is below 1, the block does not exist, or the
    /// blocks lie wholly above or below the viewport.
    std::optional<std::pair<qreal, qreal>> _getDiffVisualPosition(int startLine, int count) const;

Q_SIGNALS:
    /// A left click on the icon of bulk.
    void patchRequested(const varnel::QDiffBulk &bulk);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    const QScrivane *colorRangeEditor() const override;

public:
    // Internal: shared with tests.

    /// Whether this margin works on the base side.
    bool _isBaseSide() const;
    void _onHighlightModeChanged(varnel::QDiffHighlightMode mode);

    /// An icon of the last highlighted paint: the block itself, so that a click
    /// after the comparison changed still names what was shown, and the icon's
    /// rectangle in panel coordinates.
    struct ButtonBox
    {
        QDiffBulk bulk;
        QRectF rect;
    };
    /// In comparison order.
    QList<ButtonBox> _buttonBoxes;
    QPointer<QPariscope> _diffViewer;
    QList<QMetaObject::Connection> _viewerConnections;
    OverrideCursorHolder _overrideCursor;
};

/// The patch margin of the base editor.
class VARNEL_EXPORT DiffPatchBasePanel : public DiffMendrail
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("diff-patch-base");

    DiffPatchBasePanel(QScrivane *editor, QPariscope *diffViewer);
    ~DiffPatchBasePanel() override;
};

} // namespace varnel
