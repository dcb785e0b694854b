#include "varnel/widgets/tabstrip.h"

#include "varnel/errors.h"
#include "varnel/platform.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/tab.h"
#include "varnel/widgets/tabbarex.h"

#include <QCoreApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QMouseEvent>

#include <exception>
#include <utility>

namespace varnel {

TabStrip::TabStrip(QTabBarEx *parent)
    : QWidget(parent)
    , _tabBar(parent)
{
    if (!parent)
        throw TypeError(QStringLiteral("TabStrip needs its QTabBarEx"));
    setFixedHeight(MIN_HEIGHT);

    // Owned from the start (hidden until a reorder places it), so that it never leaks.
    _placeHolder = new QWidget(this);
    _placeHolder->setObjectName(QStringLiteral("place-holder"));
    _placeHolder->hide();

    // No margins: the tabs fill the strip's fixed height.
    _layout = QHBox({}, 0, 0);
    auto *outer = QHBox({_layout}, 0, 0);
    outer->addStretch(10000);
    setLayout(outer);
    setAcceptDrops(true);
}

TabStrip::~TabStrip()
{
    if (!_runningDrag)
        return;
    // Deleted from inside its own drag, whose event loop runs the host's code too. The
    // drag object, a child of the strip, must outlive it until its exec() returns;
    // the application keeps it, and the tabs that wait for the drag's end, until
    // then. The drag ends here: nothing of the strip is left to drop.
    _runningDrag->setParent(QCoreApplication::instance());
    const QList<QPointer<Tab>> dropped = std::exchange(_droppedTabs, {});
    connect(_runningDrag, &QObject::destroyed, QCoreApplication::instance(), [dropped] {
        for (const QPointer<Tab> &tab : dropped)
            delete tab.data();
    });
    QDrag::cancel();
}

int TabStrip::currentIndex() const
{
    return _currentIndex;
}

void TabStrip::setCurrentIndex(int index)
{
    const int bounded = qMin(count() - 1, qMax(-1, index));
    if (bounded == _currentIndex)
        return;
    // The release would make the dragged tab current again: the host's choice
    // ends the drag instead.
    _cancelReorder();
    _setCurrentIndexImpl(bounded, true);
}

void TabStrip::_setCurrentIndexImpl(int index, bool emitSignal)
{
    index = qMin(count() - 1, qMax(-1, index));
    // Only tabs that would show otherwise are set: the others already stand as
    // setSelected() leaves them, and each setting repaints its tab.
    for (int i = 0; i < count(); ++i) {
        Tab *tab = _tabAt(i);
        if (tab && !tab->_showsSelection(i == index))
            tab->setSelected(i == index);
    }
    _currentIndex = index;
    if (QTabBarEx *bar = _bar(); bar && emitSignal)
        Q_EMIT bar->currentChanged(_currentIndex);
}

void TabStrip::addWidget(Tab *widget)
{
    insertWidget(count(), widget);
}

void TabStrip::insertWidget(int index, Tab *widget)
{
    VARNEL_ASSERT(widget, QString());
    if (index < 0 || index > count())
        throw IndexError(QStringLiteral("tab insertion index %1 out of range 0..%2").arg(index).arg(count()));
    _cancelReorder();
    const int previous = _currentIndex;
    widget->installEventFilter(this);
    connect(widget, &Tab::closeRequest, this, &TabStrip::_closeRequested, Qt::UniqueConnection);
    // Qt shows a tab added to the shown row from the event loop, and lays the row out
    // anew for each tab it shows: the strip shows all those added meanwhile at once,
    // before Qt's turn (posted first), and lays the row out once.
    if (isVisible()) {
        if (_tabsToShow.isEmpty())
            QMetaObject::invokeMethod(this, &TabStrip::_showAddedTabs, Qt::QueuedConnection);
        _tabsToShow.insert(widget, widget);
    }
    _layout->insertWidget(index, widget);
    _fitHeight();
    adjustSize();
    if (previous == -1)
        _setCurrentIndexImpl(index, true);
    else if (index <= previous)
        _setCurrentIndexImpl(previous + 1, false);
}

int TabStrip::indexOf(const QWidget *widget) const
{
    if (!widget || widget == _placeHolder)
        return -1;
    // The tab dragged sideways is out of the row; the placeholder holds its slot.
    if (widget == _pressedTab && _layout->indexOf(widget) < 0)
        widget = _placeHolder;
    return _indexAtRowPosition(_layout->indexOf(widget));
}

QWidget *TabStrip::widgetAt(int index) const
{
    if (index < 0 || index >= count())
        throw IndexError(QStringLiteral("no tab at index %1").arg(index));
    QWidget *widget = _layout->itemAt(_rowPosition(index))->widget();
    if (widget == _placeHolder && _pressedTab)
        return _pressedTab;
    return widget;
}

Tab *TabStrip::_tabAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return qobject_cast<Tab *>(widgetAt(index));
}

int TabStrip::_placeHolderSlot() const
{
    // Shown exactly while it stands in the row: no search of the row otherwise.
    if (_pressedTabIndex < 0 || _placeHolder->isHidden())
        return -1;
    return _layout->indexOf(_placeHolder);
}

int TabStrip::_rowPosition(int index) const
{
    // The pages keep their order until the release, so indexes keep it too: the
    // dragged tab keeps the index it was pressed at, and the others close up
    // around the placeholder's slot.
    const int slot = _placeHolderSlot();
    if (slot < 0)
        return index;
    if (index == _pressedTabIndex)
        return slot;
    const int other = index < _pressedTabIndex ? index : index - 1;
    return other < slot ? other : other + 1;
}

int TabStrip::_indexAtRowPosition(int position) const
{
    const int slot = position < 0 ? -1 : _placeHolderSlot();
    if (slot < 0)
        return position;
    if (position == slot)
        return _pressedTabIndex;
    const int other = position < slot ? position : position - 1;
    return other < _pressedTabIndex ? other : other + 1;
}

void TabStrip::_announceMove(int from, int to, int at, Tab *current)
{
    const int previous = _currentIndex;
    // The current index follows its tab before the move is announced, so that the
    // pages follow by the move alone.
    const int followed = current ? _layout->indexOf(current) : -1;
    if (followed >= 0)
        _currentIndex = followed;
    if (QTabBarEx *bar = _bar(); bar && from != to)
        Q_EMIT bar->tabMoved(from, to);
    // Announced where the current tab or its index changed: after the move the
    // same number can name another tab.
    if (at != _currentIndex || at != previous)
        _setCurrentIndexImpl(at, true);
}

void TabStrip::removeAt(int index)
{
    VARNEL_ASSERT(index < count(), QString());
    widgetAt(index); // IndexError for a negative index
    if (Tab *tab = _tabAt(index))
        removeWidget(tab);
}

void TabStrip::removeWidget(Tab *widget)
{
    _takeOut(widget, true);
}

void TabStrip::_takeOut(Tab *widget, bool handBack)
{
    VARNEL_ASSERT(widget, QString());
    if (_layout->indexOf(widget) < 0 && widget != _pressedTab)
        return;
    _cancelReorder();
    const int removedIndex = _layout->indexOf(widget);
    if (removedIndex < 0)
        return;
    const int previousIndex = _currentIndex;
    _tabsToShow.remove(widget);
    widget->removeEventFilter(this);
    disconnect(widget, &Tab::closeRequest, this, &TabStrip::_closeRequested);
    _layout->removeWidget(widget);
    if (handBack)
        widget->setParent(nullptr);
    else
        widget->hide();
    if (widget == _pressedTab)
        _resetPressState();
    _fitHeight();
    adjustSize();

    if (count() == 0)
        setCurrentIndex(-1);
    else if (previousIndex == removedIndex)
        _setCurrentIndexImpl(qMin(count() - 1, removedIndex), true);
    else if (previousIndex > removedIndex)
        _setCurrentIndexImpl(previousIndex - 1, true);
}

void TabStrip::_showAddedTabs()
{
    const auto tabs = std::exchange(_tabsToShow, {});
    QLayout *outer = layout();
    outer->setEnabled(false);
    for (const QPointer<Tab> &tab : tabs) {
        // As Qt's turn would: not a tab that was hidden meanwhile.
        if (tab && !(tab->isHidden() && tab->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            tab->show();
    }
    outer->setEnabled(true);
    // What each show would have done.
    if (isVisible())
        outer->activate();
}

int TabStrip::count() const
{
    return _layout->count();
}

void TabStrip::_closeRequested()
{
    auto *tab = qobject_cast<Tab *>(sender());
    const int index = indexOf(tab);
    if (QTabBarEx *bar = _bar(); bar && index >= 0)
        Q_EMIT bar->tabCloseRequested(index);
}

QTabBarEx *TabStrip::_bar() const
{
    // A host may take the strip out of its bar (and delete the bar): it then speaks
    // for no bar, until it is set back.
    return _tabBar && _tabBar->widget() == this ? _tabBar.data() : nullptr;
}

int TabStrip::clamp(int value, int minValue, int maxValue)
{
    // qBound's formula, without its debug-build assertion on an empty range.
    return qMax(minValue, qMin(value, maxValue));
}

void TabStrip::_fitHeight()
{
    int height = MIN_HEIGHT;
    for (int i = 0; i < count(); ++i) {
        if (Tab *tab = _tabAt(i))
            height = qMax(height, tab->height());
    }
    _setHeight(height);
}

void TabStrip::_setHeight(int height)
{
    if (height == this->height() && minimumHeight() == height)
        return;
    // Tabs are as high as twice their font: a strip lower than its tallest tab
    // would cut off the selection underline.
    setFixedHeight(height);
    if (QTabBarEx *bar = _bar())
        bar->setFixedHeight(height);
}

void TabStrip::_tabFontChanged(Tab *tab)
{
    // Seen before the tab's own handler: the tab measures the font here, for the
    // strip to follow at once. A font the strip hands on fits it once every tab has
    // it (changeEvent()); one that reaches a tab alone grows the strip at once and
    // lets it shrink from the event loop, which takes every tab's height.
    const int before = tab->height();
    tab->_measureFont();
    const int after = tab->height();
    if (after > height())
        _setHeight(after);
    else if (after < before && before >= height())
        _postFitHeight();
}

void TabStrip::_postFitHeight()
{
    if (std::exchange(_fitHeightPosted, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _fitHeightPosted = false;
            _fitHeight();
        },
        Qt::QueuedConnection);
}

void TabStrip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt hands a font to the children first: the tabs have measured it already.
    if (event->type() == QEvent::FontChange)
        _fitHeight();
}

// ---------------------------------------------------------------------------
// Pointer handling

bool TabStrip::eventFilter(QObject *obj, QEvent *event)
{
    auto *tab = qobject_cast<Tab *>(obj);
    if (!tab)
        return QWidget::eventFilter(obj, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        try {
            return _filterMouseEvent(tab, event);
        } catch (const std::exception &error) {
            // A listener of the bar's signals threw; the event counts as handled.
            qWarning("varnel: handling a tab's mouse event failed: %s", error.what());
            return true;
        }
    case QEvent::FontChange:
        _tabFontChanged(tab);
        return QWidget::eventFilter(obj, event);
    default:
        return QWidget::eventFilter(obj, event);
    }
}

bool TabStrip::_filterMouseEvent(Tab *tab, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint pos = mouse->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || indexOf(tab) < 0)
            return QWidget::eventFilter(tab, event);
        if (_pressed) {
            // The earlier press's release went elsewhere (to a modal dialog that the
            // host showed on the press, say): it ends here, as that release would
            // have ended it, and this press starts afresh.
            const QPointer<TabStrip> self(this);
            const QPointer<Tab> newTab(tab);
            _release();
            if (!self || !newTab || indexOf(newTab) < 0)
                return true;
        }
        _press(tab, pos);
        return true;
    case QEvent::MouseMove:
        if (_pressed && mouse->buttons() == Qt::NoButton) {
            // No button held: the press's release was lost.
            _release();
        } else if (!_pressed || !_pressedTab) {
            _resetPressState();
        } else if (!_dragging) {
            _decideDirection(tab, pos);
        } else if (_dragDirection == DragDirection::Horizontal) {
            _reorder(tab, pos);
        } else if (_dragDirection == DragDirection::Vertical) {
            const QPointer<TabStrip> self(this);
            const bool moved = _startDrag();
            if (!self)
                return true;
            if (moved)
                adjustSize();
            _resetPressState();
        }
        return true;
    case QEvent::MouseButtonRelease:
        _release();
        return true;
    case QEvent::MouseButtonDblClick: {
        const int index = indexOf(tab);
        if (QTabBarEx *bar = _bar(); bar && index >= 0)
            Q_EMIT bar->tabBarDoubleClicked(index);
        return true;
    }
    default:
        return QWidget::eventFilter(tab, event);
    }
}

void TabStrip::_press(Tab *tab, const QPoint &pos)
{
    _pressed = true;
    _pressedPosInTab = pos;
    _pressedTabIndex = indexOf(tab);
    _pressedTab = tab;
    setCurrentIndex(_pressedTabIndex);
    if (QTabBarEx *bar = _bar())
        Q_EMIT bar->tabBarClicked(_pressedTabIndex);
}

void TabStrip::_decideDirection(Tab *tab, const QPoint &pos)
{
    // Travel is measured from the press point, in the pressed tab's coordinates.
    const QPoint inPressedTab = tab == _pressedTab ? pos : _pressedTab->mapFromGlobal(tab->mapToGlobal(pos));
    const QPoint delta = inPressedTab - _pressedPosInTab;
    const int dx = qAbs(delta.x());
    const int dy = qAbs(delta.y());
    // The tab's own position: the host may have added or removed tabs since the press.
    const int at = _layout->indexOf(_pressedTab);
    if (at < 0)
        return _resetPressState();
    _pressedTabIndex = at;
    if (dx >= _horizontalThreshold && dx > dy) {
        _dragDirection = DragDirection::Horizontal;
        _dragging = true;
        _placeHolder->setFixedSize(_pressedTab->size());
        _placeHolder->show();
        delete _layout->takeAt(_pressedTabIndex);
        _layout->insertWidget(_pressedTabIndex, _placeHolder);
        _pressedTab->raise();
    } else if (dy >= _verticalThreshold && dy > dx) {
        _dragDirection = DragDirection::Vertical;
        _dragging = true;
    }
}

void TabStrip::_reorder(Tab *tab, const QPoint &pos)
{
    Tab *dragged = _pressedTab;
    QPoint itemPos = tab->mapTo(this, pos) - _pressedPosInTab;
    if (dragged->parentWidget() != this)
        dragged->setParent(this);

    // Changing the row drops its geometry until the layout runs again, which may
    // not have happened since the last move.
    layout()->activate();
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    _layout->getContentsMargins(&left, &top, &right, &bottom);
    const QRect geo = _layout->geometry();
    const int contentLeft = geo.x() + left;
    const int contentRight = geo.x() + geo.width() - right;
    itemPos.setY(geo.y() + top);
    itemPos.setX(clamp(itemPos.x(), contentLeft, contentRight - dragged->width()));
    // The row lays its first tab out at its right end under right to left: the
    // slots count from there, against the dragged tab's right edge.
    const int xCurrent
        = isRightToLeft() ? contentRight - (itemPos.x() + dragged->width()) : itemPos.x() - contentLeft;

    // The slot whose start the dragged tab's leading edge has reached, among the
    // other tabs; each slot starts half a spacing before its tab.
    const int spacing = _layout->spacing();
    QList<int> widths;
    for (int i = 0; i < _layout->count(); ++i) {
        QWidget *widget = _layout->itemAt(i)->widget();
        if (widget && widget != _placeHolder)
            widths << widget->width() + spacing;
    }
    int index = -1;
    long long sum = 0;
    for (int i = 0; i <= widths.size(); ++i) {
        if (i > 0)
            sum += widths.at(i - 1);
        const long long x = floorDiv(2 * sum - spacing, 2);
        if (x > xCurrent)
            break;
        ++index;
    }

    _layout->removeWidget(_placeHolder);
    _layout->insertWidget(qMax(0, index), _placeHolder);
    dragged->move(itemPos);
    adjustSize();
}

void TabStrip::_release()
{
    if (_dragDirection == DragDirection::Horizontal && _pressedTab) {
        // Read while indexes keep the order from before the drag. Not the dragged
        // tab where the host's currentChanged() slot put another back at the press.
        Tab *current = _tabAt(_currentIndex);
        int index = _layout->indexOf(_placeHolder);
        if (index >= 0)
            delete _layout->takeAt(index);
        else
            index = qMin(_pressedTabIndex, _layout->count());
        _placeHolder->hide();
        _layout->insertWidget(index, _pressedTab);
        adjustSize();
        const int from = _pressedTabIndex;
        _resetPressState();
        _announceMove(from, index, index, current);
        return;
    }
    _resetPressState();
}

void TabStrip::_cancelReorder()
{
    if (_dragDirection != DragDirection::Horizontal)
        return;
    // The pages still stand in the order from before the drag: the tab goes back to
    // its place, so that indexes of tabs and pages agree again.
    const int index = _layout->indexOf(_placeHolder);
    if (index >= 0)
        delete _layout->takeAt(index);
    _placeHolder->hide();
    if (_pressedTab && _layout->indexOf(_pressedTab) < 0)
        _layout->insertWidget(qBound(0, _pressedTabIndex, _layout->count()), _pressedTab);
    _resetPressState();
}

void TabStrip::_resetPressState()
{
    _pressed = false;
    _pressedTabIndex = -1;
    _pressedPosInTab = QPoint();
    _pressedTab = nullptr;
    _dragging = false;
    _dragDirection = DragDirection::None;
}

} // namespace varnel
