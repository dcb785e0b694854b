/*
 * Runs a hover as a state machine: mouse moves put it in PENDING and restart a single-shot timer,
 * and the timeout goes to ACTIVE over a word or back to IDLE elsewhere. Editor activity, a press
 * or a move the cancel detector reports returns it to IDLE. Only entering and leaving ACTIVE is
 * announced, through signals of the editor. Their listeners may destroy this object, so both
 * transitions check that it still exists before touching members again.
 */
#include "varnel/widgets/scrivane/extensions/hover.h"

#include "varnel/widgets/scrivane/scrivane.h"
#include "varnel/widgets/scrivane/scrivane_p.h"

#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>

namespace varnel {

HoverExtension::HoverExtension(QScrivane *editor)
    : QCodeExtension(editor)
{
    _hoverPopover = new QCodeHoverPopover(this);
    _hoverTimer = new QTimer(this);
    _hoverTimer->setSingleShot(true);
    _hoverTimer->setInterval(500);
    connect(_hoverTimer, &QTimer::timeout, this,
            [this] { detail::runGuarded("the hover's rest timer", [this] { _pendingTimeout(); }); });
    _dismissFilter = std::make_unique<HoverPopoverDismissFilter>(_hoverPopover, this);
}

HoverExtension::~HoverExtension()
{
    // Gone before the rest of the extension, so that no event reaches it half
    // destroyed.
    _dismissFilter.reset();
}

void HoverExtension::activate()
{
    QScrivane *editor = this->editor();
    if (!editor)
        return;
    const auto idle = [this] { detail::runGuarded("ending a hover", [this] { _enterHoverIdleState(); }); };
    // Kept so that deactivate() can cut exactly these three connections and leave any others to
    // the editor alone.
    _editorConnections = {
        connect(editor, &QPlainTextEdit::textChanged, this, idle),
        connect(editor, &QPlainTextEdit::cursorPositionChanged, this, idle),
        connect(editor, &QScrivane::contentScrolled, this, idle),
    };
    _filteredViewport = editor->viewport();
    _filteredViewport->installEventFilter(this);
}

void HoverExtension::deactivate()
{
    for (const QMetaObject::Connection &connection : std::as_const(_editorConnections))
        disconnect(connection);
    _editorConnections.clear();
    if (_filteredViewport)
        _filteredViewport->removeEventFilter(this);
    _filteredViewport = nullptr;
}

QCodeHoverPopover *HoverExtension::hoverPopover() const
{
    return _hoverPopover;
}

bool HoverExtension::editorEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Close)
        _enterHoverIdleState();
    return false;
}

bool HoverExtension::editorMouseMoveEvent(QMouseEvent *event)
{
    // While ACTIVE, moves only feed the detector and never restart the timer, so a slow move
    // towards the pop-over keeps the hover.
    if (_hoverState == State::ACTIVE) {
        if (_hoverCancelDetector.update(event->position().toPoint(), qint64(event->timestamp())))
            _enterHoverIdleState();
    } else {
        _enterHoverPendingState(event);
    }
    return false;
}

bool HoverExtension::editorMousePressEvent(QMouseEvent *)
{
    _enterHoverIdleState();
    return false;
}

bool HoverExtension::eventFilter(QObject *, QEvent *event)
{
    // Leaving while active keeps the hover: the pointer may be on its way into the
    // pop-over.
    if (event->type() == QEvent::Leave && _hoverState != State::ACTIVE)
        detail::runGuarded("ending a hover", [this] { _enterHoverIdleState(); });
    return false;
}

// Leaving PENDING is silent, since nothing was announced yet; leaving ACTIVE emits
// hoverDeactivated(). From IDLE the call changes nothing.
void HoverExtension::_enterHoverIdleState()
{
    if (_hoverState == State::PENDING) {
        _hoverTimer->stop();
        _lastHoverPos = QPoint();
    } else if (_hoverState == State::ACTIVE) {
        // A listener that ends the hover again from its slot, by moving the caret,
        // ends the same hover: it is announced once.
        if (_endingActiveHover)
            return;
        _hoverCancelDetector.reset();
        if (QScrivane *editor = this->editor()) {
            // A listener may delete the extension, or the editor with it.
            const QPointer<HoverExtension> alive(this);
            _endingActiveHover = true;
            // Clears the flag on every way out, an exception from a listener included. The guard
            // reads alive by reference, so alive must be declared before it to outlive it.
            const auto ended = qScopeGuard([&alive] {
                if (alive)
                    alive->_endingActiveHover = false;
            });
            Q_EMIT editor->hoverDeactivated();
            if (!alive)
                return;
        }
    }
    _hoverState = State::IDLE;
}

void HoverExtension::_enterHoverPendingState(QMouseEvent *event)
{
    _hoverState = State::PENDING;
    // Starting a running timer restarts it: moves at 0 and 300 ms give one timeout at 800 ms.
    _hoverTimer->start();
    _lastHoverPos = event->position().toPoint();
}

void HoverExtension::_pendingTimeout()
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return;
    QPenpoint cursor = editor->cursorForPosition(_lastHoverPos);
    // Over blank space the selection trims to nothing, so the wait ends unannounced and the next
    // move begins a new one.
    cursor.select(QTextCursor::WordUnderCursor);
    if (!cursor.selectedText().trimmed().isEmpty())
        _enterHoverActiveState();
    else
        _enterHoverIdleState();
}

void HoverExtension::_enterHoverActiveState()
{
    // Called in another state, this announces nothing. Stopping the timer matters when the call
    // comes before the timeout, which would otherwise still fire.
    if (_hoverState == State::PENDING) {
        _hoverTimer->stop();
        if (QScrivane *editor = this->editor()) {
            const QPenpoint cursor = editor->cursorForPosition(_lastHoverPos);
            // Block geometry is in content coordinates; adding the content offset turns it into
            // viewport coordinates, as mapToGlobal() needs.
            const QRectF geom
                = editor->blockBoundingGeometry(cursor.block()).translated(editor->contentOffset());
            QWidget *viewport = editor->viewport();
            // The announced point takes x from the pointer and y from the block's bottom edge,
            // below all its wrapped lines. With the viewport at global (100, 200), a pointer at
            // (35, 47) and a block ending at 60, it is (135, 260).
            const int x = viewport->mapToGlobal(_lastHoverPos).x();
            const int y = viewport->mapToGlobal(geom.bottomLeft().toPoint()).y();
            // A listener may delete the extension, or the editor with it.
            const QPointer<HoverExtension> alive(this);
            Q_EMIT editor->hoverActivated(cursor, QPoint(x, y));
            if (!alive)
                return;
        }
    }
    _hoverCancelDetector.reset();
    _hoverState = State::ACTIVE;
}

} // namespace varnel
