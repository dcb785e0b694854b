#pragma once

#include "varnel/global.h"
#include "varnel/widgets/modernwindow.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMetaObject>
#include <QSet>

#include <array>

class QAction;
class QDockWidget;
class QSplitter;
class QStackedWidget;

namespace varnel {

class QGadgetkey;
class QToolBar;

/// The library's main window for hosts that arrange side panels around a central
/// area (which stays the host's: no central widget is set).
///
/// Panels go into four groups (Area): the left and the right dock, and the two
/// halves of the bottom dock. Each panel gets a checkable button on the vertical
/// tool bar of its side ("left-tool-bar", "right-tool-bar"): top-group buttons above
/// the bar's spacer, bottom-group buttons below it. Within a group at most one button
/// is checked; the checked button's panel is the group's current page and its dock
/// shows while one is checked. The top tool bar ("top-tool-bar") is the host's.
///
/// The docks are named "left-dock", "right-dock" and "bottom-dock", so that
/// saveState() and restoreState() keep them as they keep a QMainWindow's. The
/// buttons follow a dock that restoreState() shows or hides: a shown dock checks the
/// buttons of the pages it shows (its group's current page; for the bottom dock, of
/// each half not closed), a hidden one unchecks its groups' buttons.
///
/// addDockWidget() and removeDockWidget() take panels, not dock widgets: they hide
/// QMainWindow's functions of the same names. A panel stays a child of the window
/// when it is removed; a panel that is deleted leaves its group as if removed. A
/// button that is deleted leaves its bar, and its panel stays in its group without
/// one: nothing shows or hides that panel any more, and it is removed or deleted as
/// any other.
class VARNEL_EXPORT QHallframe : public QModernMainWindow
{
    Q_OBJECT

public:
    enum class Area { Left, Right, BottomLeft, BottomRight };
    Q_ENUM(Area)

    QHallframe();
    ~QHallframe() override;

    /// The top tool bar, for the host to fill.
    QToolBar *toolBar() const;

    /// Adds `widget` as a panel of `area` and returns its new unchecked button, whose
    /// object name is the panel's. The button goes ahead of the bar's first item whose
    /// widget is named like `before`, when `before` is given; for a top group that
    /// already has buttons and no such item, ahead of the bar's first item; for a
    /// bottom group without such an item, at the end of the bar. A non-empty
    /// `namedIcon` is the theme's icon of that name, following theme changes, in place
    /// of `icon`. Shows the side's tool bar; shows no dock.
    ///
    /// A widget that is already a panel changes nothing: its button is returned. A
    /// panel whose button was deleted is taken out and added anew.
    /// Throws TypeError for a null widget and ValueError for an area outside Area.
    QGadgetkey *addDockWidget(Area area, QWidget *widget, const QIcon &icon = QIcon(),
                              QWidget *before = nullptr, const QString &namedIcon = QString());

    /// Checks (visible) or unchecks the panel's button. Checking unchecks the rest of
    /// its group and makes the panel its group's current page; the dock follows
    /// whether a button of the group is checked. A panel whose button was deleted
    /// stays as it is. Throws KeyError for a widget that is not a panel.
    void setDockWidgetVisible(QWidget *widget, bool visible);
    void showDockWidget(QWidget *widget);
    void hideDockWidget(QWidget *widget);

    /// Takes the panel out of its group's pages, list and tool bar (neither is
    /// deleted), hides a side's tool bar that has no button left, and forgets the
    /// panel. The docks and the other buttons keep their state. Throws KeyError,
    /// after the tool bars' visibility is applied, for a widget that is not a panel.
    void removeDockWidget(QWidget *widget);

Q_SIGNALS:
    /// The window is about to close; every close is accepted.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    // Internal: reached by tests.
    static ::QAction *actionForName(::QToolBar *toolbar, const QString &objectName);

    /// Panel to button; null for a panel whose button was deleted, as are its entries
    /// in the buttons lists.
    QHash<QWidget *, QGadgetkey *> _widgetButtons;
    QDockWidget *_leftDock = nullptr;
    QStackedWidget *_leftStacked = nullptr;
    QList<QGadgetkey *> _leftTopButtons;
    QList<QGadgetkey *> _leftBottomButtons;
    QDockWidget *_rightDock = nullptr;
    QStackedWidget *_rightStacked = nullptr;
    QList<QGadgetkey *> _rightTopButtons;
    QList<QGadgetkey *> _rightBottomButtons;
    QDockWidget *_bottomDock = nullptr;
    QSplitter *_bottomSplitter = nullptr;
    QStackedWidget *_leftBottomStacked = nullptr;
    QStackedWidget *_rightBottomStacked = nullptr;
    /// The handle width of the enabled bottom splitter.
    int _bottomSplitterHandleWidth = 0;
    bool _bottomSplitterDisabled = false;
    QToolBar *_leftToolBar = nullptr;
    QWidget *_leftSpacer = nullptr;
    ::QAction *_leftSpacerAction = nullptr;
    QToolBar *_rightToolBar = nullptr;
    QWidget *_rightSpacer = nullptr;
    ::QAction *_rightSpacerAction = nullptr;
    QToolBar *_topToolBar = nullptr;

private:
    struct Group
    {
        QList<QGadgetkey *> *buttons = nullptr;
        QStackedWidget *stacked = nullptr;
        QToolBar *toolBar = nullptr;
        QDockWidget *dock = nullptr; // the bottom dock's halves have none of their own
    };

    QDockWidget *_makeDock(const QString &objectName, Qt::DockWidgetArea area, QWidget *content);
    QToolBar *_makeSideToolBar(const QString &objectName, Qt::ToolBarArea area, QWidget **spacer,
                               ::QAction **spacerAction);
    // Left top, right top, left bottom, right bottom: the order removal searches in.
    std::array<Group, 4> _groups();
    Group _topGroupOf(QGadgetkey *button);
    Group _bottomGroupOf(QGadgetkey *button);
    void _updateButtonGroup(const QList<QGadgetkey *> &buttons, QGadgetkey *current, QStackedWidget *stacked,
                            bool visible);
    void _updateTopDock(QGadgetkey *button, bool visible, const Group &group);
    void _updateBottomDock(QGadgetkey *button, bool visible, const Group &group);
    void _followDock(QDockWidget *dock);
    void _enableBottomSplitter(bool enabled);
    void _showSideToolBars(bool mayHide);
    // Takes the button out of its group's list and tool bar; true when it was in one.
    bool _detachButton(QGadgetkey *button);
    // Takes a button that left its list off its bar; the window keeps it.
    void _releaseButton(QToolBar *bar, QGadgetkey *button);
    void _keepButton(QGadgetkey *button);
    void _panelDestroyed(QWidget *widget);
    void _buttonDestroyed(QGadgetkey *button);

    QHash<QWidget *, QMetaObject::Connection> _panelWatches;
    QHash<QGadgetkey *, QMetaObject::Connection> _buttonWatches;
    // Deleted buttons that their side bar still has to lose.
    QSet<QObject *> _dyingButtons;
    // The dock that Qt hid while its buttons follow it.
    QDockWidget *_followedDock = nullptr;
};

} // namespace varnel
