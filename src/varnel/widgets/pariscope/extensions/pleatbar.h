#pragma once

#include "varnel/global.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/overridecursor.h"
#include "varnel/widgets/pariscope/extensions/huespan.h"
#include "varnel/widgets/pariscope/varimodel.h"
#include "varnel/widgets/scrivane/extension.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTextBlock>

#include <optional>

namespace varnel {

class QPariscope;

/// The fold margin of one side of the diff viewer. It marks the first block of every
/// fold region with a chevron (pointing sideways while folded; down while open, and
/// then only while the pointer is in the margin); a press with any button on that
/// block's row folds or unfolds the region, and for a diff region asks the viewer
/// through foldSyncRequested() to do the same to its partner on the other side. It
/// shades changed rows in the diff colours of its side and draws the waves of
/// folded regions and the dividing lines of changes without rows on its side.
///
/// An edit whose rows hold the first block of a diff region unfolds that region and
/// announces it, so no typing happens inside a fold.
///
/// Over a row with a region the application's cursor becomes a pointing hand, which
/// the margin pushes once and pops itself (off such a row, on leaving, when
/// deactivated or destroyed); cursors that others pushed stay.
///
/// The viewer installs DiffFoldBasePanel and DiffFoldTargetPanel, built with the
/// editor and the viewer; the viewer is kept, and read only from activate() on.
class VARNEL_EXPORT DiffPleatbar : public QCodePanel, public DiffHuespan
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("diff-fold");
    static constexpr Area A_AREA = Area::Left;
    static constexpr int A_AREA_GRAVITY = 200;
    static constexpr bool A_SCROLLABLE = true;

    DiffPleatbar(QScrivane *editor, QPariscope *diffViewer);
    ~DiffPleatbar() override;

    /// Whether this is the base side's margin.
    bool _isLeft() const;

    /// Follows the viewer's comparison and highlight mode.
    void activate() override;
    /// Stops following them and pops the margin's own override cursor.
    void deactivate() override;

    /// Rebuilds the colours of the rows from the viewer's comparison and repaints.
    virtual void refresh();

    /// As wide as a line is high, plus a small margin either side.
    QSize sizeHint() const override;

    /// Folds every unfolded diff region of the document, announcing each.
    void foldAll();
    /// Unfolds every folded diff region of the document, announcing each.
    void unfoldAll();

Q_SIGNALS:
    /// The margin has just folded (fold) or unfolded the region starting on
    /// blockNumber; partnerBlockNumber starts its partner in the other editor.
    void foldSyncRequested(bool fold, int blockNumber, int partnerBlockNumber);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    const QScrivane *colorRangeEditor() const override;

public:
    // Internal: shared with tests.

    /// The first block in view whose row holds y, both ends included (so the upper
    /// block on a border); an invalid block below the last row.
    QTextBlock _blockAtY(qreal y) const;
    void _onHighlightModeChanged(varnel::QDiffHighlightMode mode);
    void _onTextEditChanged(const varnel::QTextEditChange &change);
    void _setAllFolded(bool fold);

    QPointer<QPariscope> _diffViewer;
    /// The document the editor held when the margin was built.
    QPointer<QTextDocumentEx> _document;
    bool _indicatorsVisible = false;
    QList<QMetaObject::Connection> _viewerConnections;
    OverrideCursorHolder _overrideCursor;
};

/// The fold margin of the base editor, in its right margin.
class VARNEL_EXPORT DiffFoldBasePanel : public DiffPleatbar
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("diff-fold-base");
    static constexpr Area A_AREA = Area::Right;

    DiffFoldBasePanel(QScrivane *editor, QPariscope *diffViewer);
    ~DiffFoldBasePanel() override;
};

/// The fold margin of the target editor, in its left margin.
class VARNEL_EXPORT DiffFoldTargetPanel : public DiffPleatbar
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("diff-fold-target");
    static constexpr Area A_AREA = Area::Left;

    DiffFoldTargetPanel(QScrivane *editor, QPariscope *diffViewer);
    ~DiffFoldTargetPanel() override;
};

/// Floating panel that paints wave lines over folded diff regions: a wave under the
/// first block of every folded region, across the text area, over which the text
/// shows through. A press of any button on a wave unfolds its region and, for a
/// diff region, asks the viewer through foldSyncRequested() to unfold the partner.
///
/// It lies exactly on the viewport and lets every mouse event through; the editor
/// offers it presses and moves through its hooks, in viewport coordinates. Over a
/// wave the cursor becomes a pointing hand, pushed once and popped by the overlay
/// itself (off the waves, when the pointer leaves the viewport, when deactivated or
/// destroyed).
class VARNEL_EXPORT DiffFoldWaveLines : public QCodePanel
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("diff-fold-waveline");
    static constexpr Area A_AREA = Area::Float;
    static constexpr int A_Z_ORDER = 200;
    static constexpr bool A_SCROLLABLE = false;

    DiffFoldWaveLines(QScrivane *editor, QPariscope *diffViewer);
    ~DiffFoldWaveLines() override;

    void activate() override;
    /// Pops the overlay's own override cursor.
    void deactivate() override;

    /// The viewport's size: the overlay covers it.
    QSize sizeHint() const override;
    /// Lies over the viewport.
    void adjustPosition() override;

    /// A press of any button on a wave unfolds its region and is consumed.
    bool editorMousePressEvent(QMouseEvent *event) override;
    /// Shows the pointing hand over waves; never consumes the move.
    bool editorMouseMoveEvent(QMouseEvent *event) override;

Q_SIGNALS:
    /// Emitted with fold false only: the overlay has just unfolded the region.
    void foldSyncRequested(bool fold, int blockNumber, int partnerBlockNumber);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    // Internal: shared with tests.

    /// The number of the first block from the top whose folded region's wave lies
    /// within WAVE_HEIGHT + 2 pixels of pos's y (viewport coordinates), or none.
    std::optional<int> _waveLineAtPos(const QPointF &pos) const;

    QPointer<QPariscope> _diffViewer;
    OverrideCursorHolder _overrideCursor;
};

} // namespace varnel
