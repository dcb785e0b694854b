/*
 * Lays two thin scroll bars over a scroll area's viewport in place of the area's own bars, which
 * are switched off yet still hold the range and value. Each overlay is tied to its source bar in
 * both directions, so a scroll by either side moves the other. An event filter on the area, its
 * viewport and the overlays turns resizes into new geometry and pointer activity into a reveal.
 * With auto-hide on, one shared flag and a restarting timer decide when idle bars disappear; a bar
 * whose source has nothing to scroll stays hidden in either mode.
 */
#include "varnel/widgets/scrollbar.h"

#include "varnel/errors.h"
#include "varnel/widgets/sheetfont_p.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

namespace varnel {

namespace {

const QString kOverlayStyle = QStringLiteral(
    "QScrollBar { background: transparent; border: none; margin: 0px; }"
    "QScrollBar::handle { background: rgba(128, 128, 128, 110); border-radius: 3px; }"
    "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: rgba(128, 128, 128, 170); }"
    "QScrollBar::handle:vertical { min-height: 24px; margin: 1px 1px; }"
    "QScrollBar::handle:horizontal { min-width: 24px; margin: 1px 1px; }"
    "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }"
    "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }");

// The steps size the thumb and say how far a click in the track or an arrow key
// moves.
void copySteps(const QScrollBar *source, QScrollBar *overlay)
{
    // The source is null once the area's own bar has been deleted, for example after
    // setVerticalScrollBar() replaced it; the overlay then keeps its last steps.
    if (!source || !overlay)
        return;
    // Each setter does nothing when the value stays.
    overlay->setPageStep(source->pageStep());
    overlay->setSingleStep(source->singleStep());
}

// An overlay bar that copies its source's steps before it handles any event. The
// area changes them without a signal (after a resize, a font change, a new text);
// read here, they are the area's last whenever the thumb is painted or a click, a
// wheel turn or a key moves the bar.
class OverlayScrollBar : public QScrollBar
{
public:
    OverlayScrollBar(Qt::Orientation orientation, QScrollBar *source, QWidget *parent)
        : QScrollBar(orientation, parent)
        , _source(source)
    { }

protected:
    bool event(QEvent *event) override
    {
        copySteps(_source, this);
        return QScrollBar::event(event);
    }

private:
    QPointer<QScrollBar> _source;
};

// The overlay mirrors the source bar both ways; QSignalBlocker-free because a
// value set to itself emits nothing, so the two cannot ping-pong.
void mirror(QScrollBar *source, QScrollBar *overlay)
{
    // The range goes first because setValue() clamps to it: a new bar spans 0 to 99, so a source
    // value of 500 would arrive as 99. The connections come last, so these first copies are not
    // written back to the source.
    overlay->setRange(source->minimum(), source->maximum());
    copySteps(source, overlay);
    overlay->setValue(source->value());
    QObject::connect(source, &QScrollBar::rangeChanged, overlay, &QScrollBar::setRange);
    QObject::connect(source, &QScrollBar::valueChanged, overlay, &QScrollBar::setValue);
    QObject::connect(overlay, &QScrollBar::valueChanged, source, &QScrollBar::setValue);
}

} // namespace

QScrollDelegate::QScrollDelegate(QAbstractScrollArea *area, Qt::Edge vScroll, Qt::Edge hScroll, bool autoHide)
    : QObject(area)
    , _area(area)
    , _vEdge(vScroll)
    , _hEdge(hScroll)
    , _autoHide(autoHide)
{
    // The arguments are checked before the area is touched, so a throwing constructor leaves its
    // policies and filters as they were.
    if (!area)
        throw TypeError(QStringLiteral("QScrollDelegate needs a scroll area"));
    if (vScroll != Qt::RightEdge && vScroll != Qt::LeftEdge)
        throw ValueError(QStringLiteral("The vertical scroll bar goes on the left or the right edge"));
    if (hScroll != Qt::BottomEdge && hScroll != Qt::TopEdge)
        throw ValueError(QStringLiteral("The horizontal scroll bar goes on the top or the bottom edge"));

    // A widget emits destroyed() before it deletes its children, and this delegate is one of them.
    // With _area null by then, the destructor does not call into a half-destroyed area.
    connect(area, &QObject::destroyed, this, [this] { _area = nullptr; });
    _oldVPolicy = area->verticalScrollBarPolicy();
    _oldHPolicy = area->horizontalScrollBarPolicy();
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    _hideTimer = new QTimer(this);
    // Being single-shot, the timer counts anew from each start(), so continued activity keeps
    // postponing the hiding.
    _hideTimer->setSingleShot(true);
    _hideTimer->setInterval(HIDE_DELAY_MS);
    connect(_hideTimer, &QTimer::timeout, this, &QScrollDelegate::_hideIdle);

    // Children of the area rather than of the viewport, so they do not move with scrolled contents
    // and share the coordinates of the viewport's geometry. Both exist before any signal is
    // connected, since the slots look at the two together.
    _vBar = new OverlayScrollBar(Qt::Vertical, area->verticalScrollBar(), area);
    _hBar = new OverlayScrollBar(Qt::Horizontal, area->horizontalScrollBar(), area);
    for (QScrollBar *bar : {_vBar.data(), _hBar.data()}) {
        bar->setObjectName(bar == _vBar ? QStringLiteral("vertical-scroll-overlay")
                                        : QStringLiteral("horizontal-scroll-overlay"));
        bar->setStyleSheet(kOverlayStyle);
        detail::followFontAsUnstyled(bar);
        bar->setAttribute(Qt::WA_OpaquePaintEvent, false);
        bar->installEventFilter(this);
        connect(bar, &QScrollBar::valueChanged, this, &QScrollDelegate::_reveal);
        connect(bar, &QScrollBar::rangeChanged, this, &QScrollDelegate::_updateVisibility);
    }
    mirror(area->verticalScrollBar(), _vBar);
    mirror(area->horizontalScrollBar(), _hBar);

    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    _place();
    _updateVisibility();
}

QScrollDelegate::~QScrollDelegate()
{
    // The bars belong to the area, not to the delegate, so they must be deleted here while the
    // area lives on; a dying area deletes them itself.
    if (_area) {
        delete _vBar.data();
        delete _hBar.data();
        _area->removeEventFilter(this);
        if (_area->viewport())
            _area->viewport()->removeEventFilter(this);
        _area->setVerticalScrollBarPolicy(_oldVPolicy);
        _area->setHorizontalScrollBarPolicy(_oldHPolicy);
    }
}

Qt::Edge QScrollDelegate::verticalEdge() const
{
    return _vEdge;
}

Qt::Edge QScrollDelegate::horizontalEdge() const
{
    return _hEdge;
}

bool QScrollDelegate::isAutoHide() const
{
    return _autoHide;
}

QScrollBar *QScrollDelegate::verticalScrollBar() const
{
    return _vBar;
}

QScrollBar *QScrollDelegate::horizontalScrollBar() const
{
    return _hBar;
}

bool QScrollDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (!_area)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::LayoutRequest:
    case QEvent::Show:
        // The bars are filtered too, and _place() resizes them; without this check their own
        // Resize events would call it again from within.
        if (watched == _area || watched == _area->viewport())
            _place();
        break;
    case QEvent::Wheel:
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        _reveal();
        break;
    case QEvent::Leave:
        if (_autoHide)
            _hideTimer->start();
        break;
    default:
        break;
    }
    // Events are only observed, so they go on to their receiver.
    return false;
}

void QScrollDelegate::_place()
{
    if (!_area || !_vBar || !_hBar)
        return;
    // The viewport's geometry already leaves out the margins of the area's own
    // panels, so the bars lie over the text and never over a margin.
    const QRect vp = _area->viewport()->geometry();
    const int t = BAR_THICKNESS;
    // Asks _wanted() instead of isVisible(), which is false for both bars as long as the area
    // itself is hidden.
    const bool bothShown
        = _wanted(_vBar, _area->verticalScrollBar()) && _wanted(_hBar, _area->horizontalScrollBar());
    // QRect::right() is the last column inside, hence the + 1: with a viewport 200 wide at x 0 and
    // t = 10, vx is 199 - 10 + 1 = 190, and the bar covers 190 to 199. When both bars show, each
    // gives up t of its length so that they do not overlap in the corner.
    const int vx = _vEdge == Qt::RightEdge ? vp.right() - t + 1 : vp.left();
    const int hy = _hEdge == Qt::BottomEdge ? vp.bottom() - t + 1 : vp.top();
    const int vTop = (_hEdge == Qt::TopEdge && bothShown) ? vp.top() + t : vp.top();
    const int vHeight = vp.height() - (bothShown ? t : 0);
    const int hLeft = (_vEdge == Qt::LeftEdge && bothShown) ? vp.left() + t : vp.left();
    const int hWidth = vp.width() - (bothShown ? t : 0);
    // A viewport smaller than the thickness would give a negative length, so it stops at 0.
    _vBar->setGeometry(vx, vTop, t, qMax(0, vHeight));
    _hBar->setGeometry(hLeft, hy, qMax(0, hWidth), t);
    _vBar->raise();
    _hBar->raise();
}

bool QScrollDelegate::_wanted(const QScrollBar *overlay, const QScrollBar *source) const
{
    if (source->maximum() <= source->minimum())
        return false;
    return !_autoHide || _revealed || overlay->isSliderDown() || overlay->underMouse();
}

void QScrollDelegate::_reveal()
{
    if (_autoHide) {
        _revealed = true;
        _hideTimer->start();
    }
    _updateVisibility();
}

void QScrollDelegate::_hideIdle()
{
    // A bar being dragged or hovered keeps both shown, because _revealed is shared; the timer has
    // run out and must be started again to ask later.
    if (_vBar && (_vBar->isSliderDown() || _vBar->underMouse()))
        return _hideTimer->start();
    if (_hBar && (_hBar->isSliderDown() || _hBar->underMouse()))
        return _hideTimer->start();
    _revealed = false;
    _updateVisibility();
}

void QScrollDelegate::_updateVisibility()
{
    if (!_area || !_vBar || !_hBar)
        return;
    _vBar->setVisible(_wanted(_vBar, _area->verticalScrollBar()));
    _hBar->setVisible(_wanted(_hBar, _area->horizontalScrollBar()));
    // Placed after the visibility, since one bar coming or going changes the length of the other.
    _place();
}

} // namespace varnel
