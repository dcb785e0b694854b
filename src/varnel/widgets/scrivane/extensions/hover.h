#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extension.h"
#include "varnel/widgets/scrivane/extensions/hoverdismissfilter.h"
#include "varnel/widgets/scrivane/extensions/hoverpopover.h"
#include "varnel/widgets/scrivane/pointerhunch.h"

#include <QMetaObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class QTimer;

namespace varnel {

/// Decides when the pointer has rested on a word of the editor long enough for hover
/// information, and when that information has gone stale. It announces both through
/// the editor's hoverActivated() and hoverDeactivated(); the host fills, places,
/// shows and hides the pop-over (hoverPopover()), the extension never does.
///
/// A hover starts after the pointer rests for 500 ms on a word of the viewport. It
/// ends when the text changes, the text cursor moves, the content scrolls, a mouse
/// button is pressed (in the editor, or outside the visible pop-over), the pointer
/// moves away fast, the application changes state, or the editor is shown, hidden
/// or closed. hoverDeactivated() comes exactly once for every hover that was
/// announced.
class VARNEL_EXPORT HoverExtension : public QCodeExtension
{
    Q_OBJECT
    VARNEL_CODE_EXTENSION

public:
    static inline const QString A_NAME = QStringLiteral("hover");
    static constexpr int A_Z_ORDER = 300;

    enum class State { IDLE, PENDING, ACTIVE };
    Q_ENUM(State)

    /// The dismiss filter watches the application from here on, before activate().
    explicit HoverExtension(QScrivane *editor);
    ~HoverExtension() override;

    /// Ends hovers on the editor's text changes, cursor moves and scrolls, and on the
    /// pointer leaving the viewport before a hover is announced.
    void activate() override;
    /// Undoes exactly what activate() did; state, timer and pop-over stay.
    void deactivate() override;

    /// The pop-over the host fills and shows; it lives as long as the extension. Null
    /// once the host has deleted it.
    QCodeHoverPopover *hoverPopover() const;

    /// Each returns false: no event is kept from the extensions after this one.
    bool editorEvent(QEvent *event) override;
    bool editorMouseMoveEvent(QMouseEvent *event) override;
    bool editorMousePressEvent(QMouseEvent *event) override;

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;

public:
    // Internal: the transitions, shared with the dismiss filter and tests.
    void _enterHoverIdleState();
    void _enterHoverPendingState(QMouseEvent *event);
    void _pendingTimeout();
    void _enterHoverActiveState();

    QPointer<QCodeHoverPopover> _hoverPopover;
    QTimer *_hoverTimer = nullptr;
    State _hoverState = State::IDLE;
    QPoint _lastHoverPos;
    PointerhunchDetector _hoverCancelDetector;
    std::unique_ptr<HoverPopoverDismissFilter> _dismissFilter;

private:
    // Set while hoverDeactivated() is being announced.
    bool _endingActiveHover = false;
    QList<QMetaObject::Connection> _editorConnections;
    // The viewport activate() filtered, so deactivate() reaches it after a change.
    QPointer<QWidget> _filteredViewport;
};

} // namespace varnel
