#pragma once

#include "varnel/global.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QDrag;
class QHBoxLayout;

namespace varnel {

class QTabBarEx;
class Tab;

/// The row of tabs inside a QTabBarEx. It holds the current index and the tabs'
/// selected flags, moves the current index as tabs come and go, and turns the
/// tabs' mouse events into selection, clicks, reordering by a sideways drag and
/// dragging a tab out (vertically) into another tab widget.
///
/// It declares no signal: it emits its bar's signals on the bar's behalf. A tab's
/// index is its position in the row; while a tab is dragged sideways, indexes keep
/// the order from before the drag, as the pages do, until the release places it.
/// The strip never deletes a tab: one that is removed comes back without a parent
/// and belongs to whoever removed it. A strip that a host takes out of its bar
/// (QScrollArea::takeWidget()) keeps its tabs and works on, but emits nothing until
/// it is the bar's widget again, and no longer reaches a deleted bar.
///
/// A tab is dragged out with the MIME type "application/x-xvarnel-tab"; the tab
/// itself travels in the application object's property "xvarnel_dragged_tab" while
/// the drag runs, so a tab can only be dropped in the application that started the
/// drag. Style sheets select the strip as "varnel--TabStrip" and the placeholder
/// that stands in for a tab being reordered as "#place-holder".
class VARNEL_EXPORT TabStrip : public QWidget
{
    Q_OBJECT

public:
    /// The height of a strip whose tabs are no taller; taller tabs make it grow.
    static constexpr int MIN_HEIGHT = 33;

    /// A null bar throws TypeError.
    explicit TabStrip(QTabBarEx *parent);
    ~TabStrip() override;

    /// -1 when no tab is current.
    int currentIndex() const;
    /// Bounds the index to -1 .. count() - 1; when that is the current index,
    /// nothing happens. Otherwise the tab there becomes the only selected one and the
    /// bar's currentChanged() is emitted; a tab being dragged sideways goes back to
    /// its place first.
    void setCurrentIndex(int index);

    void addWidget(Tab *widget);
    /// Inserts at 0 .. count(); IndexError for other indexes and AssertionError for a
    /// null tab, both before anything changes. The first tab of a strip without a
    /// current tab becomes current (with currentChanged()); an insertion at or
    /// before the current tab moves the current index up silently. Inserting or
    /// removing a tab while one is dragged sideways puts that tab back first.
    void insertWidget(int index, Tab *widget);
    /// The widget's index, -1 when it is not one of the tabs.
    int indexOf(const QWidget *widget) const;
    /// The tab at 0 .. count() - 1; IndexError otherwise.
    QWidget *widgetAt(int index) const;
    /// AssertionError for an index >= count(), IndexError for a negative one.
    void removeAt(int index);
    /// Takes the tab out of the row and hands it back without a parent; a tab that
    /// is not in the row changes nothing. Removing the current tab makes the tab
    /// that takes its place current; removing one before it announces the shifted
    /// index; removing the last tab announces -1.
    void removeWidget(Tab *widget);
    int count() const;

    /// The tabs' mouse events; see the class comment.
    bool eventFilter(QObject *obj, QEvent *event) override;

    /// `value` held between the bounds; when the range is empty the lower bound wins.
    static int clamp(int value, int minValue, int maxValue);

protected:
    /// A font change that reached the tabs fits the strip's height to them.
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class QTabBarEx;

    enum class DragDirection { None, Horizontal, Vertical };

    void _setCurrentIndexImpl(int index, bool emitSignal = true);
    // removeWidget(), or for the bar, which deletes the tab: the tab then stays a
    // hidden child of the strip until then. Leaving the window would cost a walk
    // over all of the window's widgets (its focus chain) at every removal.
    void _takeOut(Tab *widget, bool handBack);
    void _closeRequested();
    // The tab at an index, null where there is none.
    Tab *_tabAt(int index) const;
    // Where the tab of an index stands in the row, and back: they differ while a
    // tab is dragged sideways and the placeholder holds its slot.
    int _rowPosition(int index) const;
    int _indexAtRowPosition(int position) const;
    // The placeholder's position in the row, -1 while it is out of the row.
    int _placeHolderSlot() const;
    // Announces a tab moved within the row from `from` to `to` (the tab count for
    // past the end), standing at `at` now, and makes it current; `current` is the
    // tab that was current before the move.
    void _announceMove(int from, int to, int at, Tab *current);
    void _fitHeight();
    void _setHeight(int height);
    // A tab's font changed: the tab measures it, and the strip follows.
    void _tabFontChanged(Tab *tab);
    // _fitHeight() from the event loop, once for any number of calls meanwhile.
    void _postFitHeight();
    // Shows the tabs added to the shown row since it last ran; posted by insertWidget().
    void _showAddedTabs();

    // Pointer handling
    bool _filterMouseEvent(Tab *tab, QEvent *event);
    void _press(Tab *tab, const QPoint &pos);
    void _decideDirection(Tab *tab, const QPoint &pos);
    void _reorder(Tab *tab, const QPoint &pos);
    void _release();
    // A change of the set of tabs during a sideways drag ends it, the tab going
    // back to where it was pressed.
    void _cancelReorder();
    void _resetPressState();

    // Dragging between tab widgets
    bool _startDrag();
    void _drop(QDropEvent *event);
    // Deletes a tab that the bar dropped, once no drag of this strip runs any more:
    // the tab's own mouse event is still being delivered while its drag runs.
    void _disposeTab(Tab *tab);
    // The bar while this strip is its widget, else null.
    QTabBarEx *_bar() const;

    const QPointer<QTabBarEx> _tabBar;
    bool _pressed = false;
    QPoint _pressedPosInTab;
    int _pressedTabIndex = -1;
    QPointer<Tab> _pressedTab;
    QWidget *_placeHolder = nullptr;
    bool _dragging = false;
    DragDirection _dragDirection = DragDirection::None;
    const int _verticalThreshold = 12;
    const int _horizontalThreshold = 8;
    int _currentIndex = -1;
    QHBoxLayout *_layout = nullptr;
    bool _fitHeightPosted = false;

    // The drag of this strip while its exec() runs, else null.
    QDrag *_runningDrag = nullptr;
    QList<QPointer<Tab>> _droppedTabs;
    // The tabs added to the shown row that _showAddedTabs() is to show.
    QHash<const Tab *, QPointer<Tab>> _tabsToShow;
};

} // namespace varnel
