#pragma once

#include "varnel/global.h"
#include "varnel/gui/action.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QListWidget>
#include <QMargins>
#include <QMenu>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>

class QMenuBar;
class QTimer;

namespace varnel {

class MenuColumns;
class MenuRowIndex;
class QOrbilist;
class SubMenuItemWidget;

/// The name of a menu's unnamed first section, which has no separator row.
inline const QString DEFAULT_SECTION = QString();

/// The item data roles under which a row of a rounded menu says what it is.
struct MenuItemRole
{
    enum Role : int {
        Type = Qt::UserRole + 1, ///< the row's kind, the text value of a MenuItemType
        Action = Qt::UserRole + 2, ///< the row's action (a sub-menu row: the sub-menu's menuAction())
        Menu = Qt::UserRole + 3, ///< a sub-menu row's sub-menu
    };
};

/// The kinds of row of a rounded menu. A row's Type data holds the kind's text value
/// ("separator", "action", "submenu"), so plain text equal to it means the same kind.
enum class MenuItemType { Separator, Action, SubMenu };

/// The text value a row's MenuItemRole::Type data holds for that kind.
VARNEL_EXPORT QString menuItemTypeValue(MenuItemType type);

/// Whether row data read under MenuItemRole::Type stands for that kind.
VARNEL_EXPORT bool isMenuItemType(const QVariant &data, MenuItemType type);

/// Paints a separator row as a thin line in the list's separatorColor and every other
/// row in the style's standard way. Only a base: the list installs one of the
/// delegates below.
class VARNEL_EXPORT MenuItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit MenuItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    /// Whether the row's Type data, read through its model, is the separator kind.
    bool isSeparator(const QModelIndex &index) const;

protected:
    /// As Qt's, with the library's own glyph on a row (an editor's Cut, say) drawn in
    /// the colour of the row's text, selected or not.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

/// Adds the primary shortcut of a row's action at the row's right end.
class VARNEL_EXPORT ShortcutMenuItemDelegate : public MenuItemDelegate
{
    Q_OBJECT

public:
    using MenuItemDelegate::MenuItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

/// Adds the theme's check mark at the left end of rows whose action is checked.
class VARNEL_EXPORT CheckIndicatorMenuItemDelegate : public ShortcutMenuItemDelegate
{
    Q_OBJECT

public:
    explicit CheckIndicatorMenuItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

/// The list a rounded menu shows as its only content: one row per section separator,
/// action and sub-menu. Style sheets select it as "varnel--MenuActionListWidget" and
/// set its three colours through qproperty- declarations. Its row heights and icon
/// size follow the line height of its font; the owning menu brings them up to date
/// when the font changes.
class VARNEL_EXPORT MenuActionListWidget : public QListWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor separatorColor READ getSeparatorColor WRITE setSeparatorColor)
    Q_PROPERTY(
        QColor shortcutTextColorEnabled READ getShortcutTextColorEnabled WRITE setShortcutTextColorEnabled)
    Q_PROPERTY(
        QColor shortcutTextColorDisabled READ getShortcutTextColorDisabled WRITE setShortcutTextColorDisabled)

public:
    /// Built by the owning menu, which is its parent.
    explicit MenuActionListWidget(QWidget *parent);
    ~MenuActionListWidget() override;

    /// The menu keyboard. Public: a menu's owner may hand it key events directly.
    void keyPressEvent(QKeyEvent *event) override;

    /// Public here: the menu places and sizes its rows from them.
    using QListWidget::viewportMargins;

    /// Fixes the list's size from its rows, the row limit, the screen the menu was
    /// last placed on (the one under the mouse cursor before it was ever shown) and
    /// the margins. Shadows QWidget::adjustSize(); the result becomes the minimum the
    /// next call starts from, until the font or the frame that the rows and margins
    /// are measured in changes.
    void adjustSize();

    /// Gives every row without an item widget the new height (separator rows the
    /// separator height); does nothing when both heights are unchanged. The heights
    /// compared against are those of the list's font, or the last ones given here
    /// since that font last changed its line height.
    void setItemHeight(int itemHeight, int separatorHeight);

    /// How many rows, counted from the top, contribute to the list's height.
    void setMaxVisibleItems(qint64 num);
    qint64 maxVisibleItems() const;

    QColor getSeparatorColor() const;
    void setSeparatorColor(const QColor &color);
    QColor getShortcutTextColorEnabled() const;
    void setShortcutTextColorEnabled(const QColor &color);
    QColor getShortcutTextColorDisabled() const;
    void setShortcutTextColorDisabled(const QColor &color);

protected:
    /// A row clicked here is chosen by the owning menu once Qt's release handling has
    /// returned: the choice may delete the menu, and this list with it.
    void mouseReleaseEvent(QMouseEvent *event) override;
    /// @{ Tell assistive technologies of the menu's current row, the current row while
    /// it is selected, as QMenu tells of its active action, and of selections at the
    /// rows' indexes. Qt's list would announce its current row, selected or not, and
    /// count indexes past hidden rows.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    /// @}
    /// Tells the owning menu of a change of font or style, which may change its measures.
    void changeEvent(QEvent *event) override;

private:
    friend class QOrbilist;

    bool isSelectable(int row) const;
    void selectFirstFrom(int start, int step);
    void handleMenuKey(int key);
    /// Inside the release handling, keeps the clicked row for the menu and gives true.
    bool holdClick(QListWidgetItem *row);
    /// Takes the row heights and the icon size from a font of this line height.
    void followLineHeight(int lineHeight);
    /// Drops the minimum that adjustSize() fixed, down to the minimum width the menu
    /// was last asked for: rows measured anew start from there, as in a fresh list.
    void releaseFixedSize();

    int _itemHeight;
    int _separatorHeight;
    qint64 _maxVisibleItems;
    /// Where the menu was last asked to show its list, whose screen limits its size.
    std::optional<QPoint> _placedAt;
    /// The size adjustSize() last fixed, invalid once released.
    QSize _fixedSize;
    /// The minimum width the menu was last asked for (QOrbilist::setMinimumWidth).
    int _askedMinimumWidth = 0;
    QColor _separatorColor;
    QColor _shortcutTextColorEnabled;
    QColor _shortcutTextColorDisabled;
    bool _releasing = false;
    QPersistentModelIndex _heldClick;
};

/// The rounded pop-up menu. Every entry is a row of its one MenuActionListWidget:
/// sections are separator rows, actions and sub-menus are rows that follow their
/// action's state, brought up to date (predicates included) before each showing.
///
/// Rows, separators and icons are measured in the fonts the menu and its list have
/// when it shows, and again, with the menu resized in place, when a font or the
/// style changes while it is open.
///
/// Only the library's own QAction (with its predicates) can be added. Qt's list
/// edits that do not fit the row model are refused with NotImplementedError; misuse
/// fails with AssertionError. Operations shadowing non-virtual QMenu/QWidget ones act
/// on the menu when it is held by its own type; Qt's own code keeps the base ones.
class VARNEL_EXPORT QOrbilist : public QMenu
{
    Q_OBJECT

public:
    explicit QOrbilist(const QString &title = QString(), QActionPredicate visiblePredicate = {},
                       QActionPredicate enabledPredicate = {}, const QString &objectName = QString());
    ~QOrbilist() override;

    /// Copied into the menu's own action at construction; they decide whether the
    /// menu's row in a parent menu is shown and enabled.
    QActionPredicate visiblePredicate;
    QActionPredicate enabledPredicate;

    /// The menu's own action, which a parent menu keys this menu's row by.
    QAction *menuAction() const;

    QMenuBar *menuBar() const;
    void setMenuBar(QMenuBar *menuBar);

    /// The names of every section, in row order.
    QStringList sections() const;

    /// Switches the check marks of checked actions (and their column) on or off.
    void setCheckStateVisible(bool vis);

    void addSection(const QString &section);
    void addSections(const QStringList &sections);
    /// Puts the new section directly in front of the section named `before`.
    void insertSection(const QString &section, const QString &before);

    /// Appends the action at the end of the section. The menu must be hidden.
    void addAction(QAction *action, const QString &section = DEFAULT_SECTION);
    void addActions(const QList<QAction *> &actions, const QString &section = DEFAULT_SECTION);
    /// Puts the action's row directly in front of `before`'s row; `section` must exist
    /// but does not decide the place.
    void insertAction(::QAction *before, QAction *action, const QString &section = DEFAULT_SECTION);
    /// Makes the action's row the list's current row (Qt's default action is not set).
    void setDefaultAction(::QAction *action);
    /// Appends a row that opens `menu`; returns the sub-menu's own action.
    QAction *addMenu(QOrbilist *menu, const QString &section = DEFAULT_SECTION);
    /// Removes every row, section and action.
    void clear();

    /// @{ Refused with NotImplementedError, whose message names the operation to use.
    [[noreturn]] ::QAction *addSeparator();
    [[noreturn]] void insertActions(::QAction *before, const QList<::QAction *> &actions);
    [[noreturn]] void removeAction(::QAction *action);
    /// @}

    /// Fixes the list's size from its rows, then the window's at the list's size plus
    /// the layout's margins.
    void adjustSize();

    /// Emits aboutToShow(), prepares the rows and shows the menu with its list's
    /// top-left corner at the global position `pos`, held inside the available area
    /// of the screen at `pos` (the one under the mouse cursor where `pos` lies on
    /// none) at the size just prepared. Never blocks: a choice reaches the caller
    /// through the action's own signals. exec and popup are other names for it.
    void show(const QPoint &pos);
    void exec(const QPoint &pos);
    void popup(const QPoint &pos);

    /// The window position that puts the list's top-left corner at `pos`, held inside
    /// the screen's available area; the shadow band may lie beyond its edge.
    QPoint adjustPosition(const QPoint &pos) const;

    qint64 maxVisibleItems() const;
    void setMaxVisibleItems(qint64 num);

    /// @{ The list's size, not the window's (which adds the band around the list).
    void setMinimumWidth(int minw);
    int width() const;
    int height() const;
    QSize minimumSize() const;
    QSize maximumSize() const;
    int minimumWidth() const;
    int minimumHeight() const;
    int maximumWidth() const;
    int maximumHeight() const;
    /// @}

    /// @{ Refused with NotImplementedError without a message: the menu sizes itself.
    [[noreturn]] void setMinimumHeight(int minh);
    [[noreturn]] void setMinimumSize(int minw, int minh);
    [[noreturn]] void setMinimumSize(const QSize &size);
    [[noreturn]] void setFixedSize(const QSize &size);
    [[noreturn]] void setFixedSize(int width, int height);
    [[noreturn]] void setMaximumSize(int maxw, int maxh);
    [[noreturn]] void setMaximumSize(const QSize &size);
    [[noreturn]] void setMaximumWidth(int maxw);
    [[noreturn]] void setMaximumHeight(int maxh);
    /// @}

Q_SIGNALS:
    /// Emitted when a menu that was open closes (not when a sub-menu merely hides);
    /// along a closing chain, the innermost menu first. A handler may delete the menu.
    void closed();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    /// Closes this menu; with closeParentMenus every menu above it too, each emitting
    /// closed(), innermost first. A sub-menu alone hides without closed().
    void _hide(bool closeParentMenus);
    void _closeAll();
    /// The parent's row that opens this sub-menu, in global coordinates; `widened`
    /// spans the parent list's full width. Empty when there is no such row.
    QRect _openerRect(bool widened) const;

    // Internal, shared with the menu's list, its sub-menu rows and derived menus.
    friend class MenuActionListWidget;
    friend class SubMenuItemWidget;

    int _separatorIndexInView(const QString &section) const;
    /// The widest native shortcut text of the menu's keys in the menu's font,
    /// remeasured only for what changed since it was last asked.
    int _longestShortcutNativeTextWidth() const;
    QListWidgetItem *_createSeparator() const;
    QIcon _createItemIcon(const QIcon &icon) const;
    QListWidgetItem *_createActionItem(QAction *action) const;
    QPair<QListWidgetItem *, SubMenuItemWidget *> _createSubMenuItem(QOrbilist *menu);
    void _setParentMenu(QOrbilist *parent, QListWidgetItem *item);
    void _updateItem(QListWidgetItem *item, QAction *action);
    /// Sizes a row for its text, leaving room for icon, shortcut and check columns.
    void _adjustItemText(QListWidgetItem *item, const QString &text);

    /// Brings the action's row up to date when the action changes.
    void _actionChanged(QAction *action);
    /// Takes the row heights, icon size and shortcut column from the fonts and the
    /// list's frame as they are now, resizing the rows the preparation leaves alone
    /// (separators and rows without a kind); false, doing nothing, when none of
    /// them changed since the last time.
    bool _measure();
    /// A font or the style changed: an open menu lays its rows out again and takes
    /// its new size in place; a hidden one is measured when it next shows.
    void _fontOrStyleChanged();
    void _prepareMenu();
    virtual void _itemClicked(QListWidgetItem *item);
    virtual void _itemEntered(QListWidgetItem *item);
    virtual void _showSubMenuDelayed(QListWidgetItem *item);
    virtual void _showMenuTimeOut();

    QPointer<QMenuBar> _menuBar;
    QList<QPair<QAction *, QListWidgetItem *>> _actionItems;
    int _itemHeight;
    int _separatorHeight;
    bool _isSubMenu = false;
    QPointer<QOrbilist> _parentMenu;
    QListWidgetItem *_menuItem = nullptr;
    QListWidgetItem *_lastHoverItem = nullptr;
    QListWidgetItem *_lastHoverSubMenuItem = nullptr;
    bool _closeParentMenus = false;
    MenuActionListWidget *_view = nullptr;
    QTimer *_timer = nullptr;
    QAction *_action = nullptr;

private:
    QObject *_keyWatcher = nullptr;
    QSet<const QObject *> _watchedKeys;
    // Each key's row, as in _actionItems, found without walking it.
    QHash<const QObject *, QListWidgetItem *> _rowsByKey;
    // The shortcut and check columns that every row makes room for.
    std::unique_ptr<MenuColumns> _columns;
    // Where the separator rows stand and which rows carry each action.
    std::unique_ptr<MenuRowIndex> _rowIndex;
    // Shown and not yet closed or merely hidden: only such a menu emits closed().
    bool _open = false;
    // Inside show(), whose own preparation follows the host's aboutToShow handlers.
    bool _showing = false;
    // The transparent stand-in of rows without an icon, made for this icon size.
    mutable QIcon _blankIcon;
    mutable QSize _blankIconSize;

    // What the rows were last measured in.
    struct Measures
    {
        QFont font;
        QFont listFont;
        int lineHeight = 0;
        int listLineHeight = 0;
        QMargins listFrame;
        bool operator==(const Measures &) const = default;
    };
    Measures _measures;
    Measures _currentMeasures() const;

    QListWidgetItem *_rowOf(const ::QAction *action) const;
    void _setRowOf(QAction *action, QListWidgetItem *row);
    int _insertionRow(const QString &section) const;
    void _watch(QAction *action);
    void _actionDestroyed(QObject *object);
    void _forgetRow(QListWidgetItem *row);
    void _rebuildQtActionList();
    bool _qtActionListFollowsRows() const;
    void _onAboutToShow();
};

/// The item widget of a sub-menu row: paints the chevron (a square of its font's line
/// height), reports the pointer entering the row and opens the sub-menu beside the row.
class VARNEL_EXPORT SubMenuItemWidget : public QWidget
{
    Q_OBJECT

public:
    SubMenuItemWidget(QOrbilist *menu, QListWidgetItem *item, QWidget *parent = nullptr);
    ~SubMenuItemWidget() override;

    /// The sub-menu the row opens (not owned; null once it is gone).
    QOrbilist *menu() const;
    /// The row the widget covers.
    QListWidgetItem *item() const;

    /// Opens the sub-menu just right of the row, unless the parent menu is hidden.
    void showSubMenu();

Q_SIGNALS:
    void showMenuRequested(QListWidgetItem *item);

protected:
    void enterEvent(QEnterEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QOrbilist> _menu;
    QListWidgetItem *_item;
};

} // namespace varnel
