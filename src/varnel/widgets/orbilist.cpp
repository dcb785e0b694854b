#include "varnel/widgets/orbilist.h"

#include "varnel/clamp_p.h"
#include "varnel/errors.h"
#include "varnel/gui/theme_p.h"
#include "varnel/platform.h"
#include "varnel/widgets/groundicon_p.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/menucolumns_p.h"
#include "varnel/widgets/menurowindex_p.h"
#include "varnel/widgets/orbilist_p.h"
#include "varnel/widgets/orbilistaccessible_p.h"
#include "varnel/widgets/stylesheetproperties_p.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <utility>

namespace varnel {

using detail::actionFromData;
using detail::isActionOrSubMenuRow;
using detail::menuFromData;
using detail::menuScreen;
using detail::rowIs;

// ---------------------------------------------------------------------------------------------
// QOrbilist: construction, sections and actions

QOrbilist::QOrbilist(const QString &title, QActionPredicate visiblePredicate,
                     QActionPredicate enabledPredicate, const QString &objectName)
    : QMenu(nullptr)
    , visiblePredicate(std::move(visiblePredicate))
    , enabledPredicate(std::move(enabledPredicate))
    , _columns(std::make_unique<MenuColumns>())
{
    if (!objectName.isEmpty())
        setObjectName(objectName);
    if (!title.isEmpty())
        setTitle(title);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    connect(this, &QMenu::aboutToShow, this, &QOrbilist::_onAboutToShow);

    _keyWatcher = new QObject(this);
    _view = new MenuActionListWidget(this);
    // The fonts and frame as built; the rows follow them from each showing on.
    _measures = _currentMeasures();
    _itemHeight = _measures.lineHeight + Q_PADDING_SMALL;
    _separatorHeight = int(floorDiv(_itemHeight, 2));
    _rowIndex = std::make_unique<MenuRowIndex>(_view);
    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    _timer->setInterval(400);
    connect(_timer, &QTimer::timeout, this, &QOrbilist::_showMenuTimeOut);
    connect(_view, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (!_view->holdClick(item))
            _itemClicked(item);
    });
    connect(_view, &QListWidget::itemEntered, this, &QOrbilist::_itemEntered);
    setLayout(QHBox(_view));

    _action = new QAction(this->objectName(), this);
    _action->visiblePredicate = this->visiblePredicate;
    _action->enabledPredicate = this->enabledPredicate;
    _action->setText(this->title());
    _action->setIcon(icon());
    _action->setMenu(static_cast<QMenu *>(this));

    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(_view);
}

QOrbilist::~QOrbilist()
{
    _timer->stop();
    // The keys may outlive the menu: nothing of theirs may reach it any more.
    delete _keyWatcher;
    _keyWatcher = nullptr;
    for (int i = 0; i < _view->count(); ++i) {
        QListWidgetItem *row = _view->item(i);
        _forgetRow(row);
        // A sub-menu whose parent goes is a top-level menu from now on.
        QOrbilist *sub
            = rowIs(row, MenuItemType::SubMenu) ? menuFromData(row->data(MenuItemRole::Menu)) : nullptr;
        if (sub && sub->_parentMenu == this)
            sub->_setParentMenu(nullptr, nullptr);
    }
    _actionItems.clear();
    _rowsByKey.clear();
    _columns->clear();
    _action->setMenu(static_cast<QMenu *>(nullptr));
    delete _action;
    _action = nullptr;
}

QAction *QOrbilist::menuAction() const
{
    return _action;
}

QMenuBar *QOrbilist::menuBar() const
{
    return _menuBar;
}

void QOrbilist::setMenuBar(QMenuBar *menuBar)
{
    _menuBar = menuBar;
}

QStringList QOrbilist::sections() const
{
    return _rowIndex->separatorNames();
}

void QOrbilist::setCheckStateVisible(bool vis)
{
    const bool on = _view->property("checkable").toBool();
    if (vis == on)
        return;
    QAbstractItemDelegate *previous = _view->itemDelegate();
    if (vis) {
        _view->setItemDelegate(new CheckIndicatorMenuItemDelegate(this));
        _view->setProperty("checkable", true);
    } else {
        _view->setItemDelegate(new ShortcutMenuItemDelegate(this));
        _view->setProperty("checkable", QVariant());
    }
    // A delegate this menu made and no longer uses would pile up with every switch.
    if (previous && previous->parent() == this)
        previous->deleteLater();
    _view->style()->unpolish(_view);
    _view->style()->polish(_view);
}

void QOrbilist::addSection(const QString &section)
{
    VARNEL_ASSERT(_separatorIndexInView(section) < 0, "`section` already exists");
    QListWidgetItem *row = _createSeparator();
    row->setText(section);
    _view->addItem(row);
}

void QOrbilist::addSections(const QStringList &sections)
{
    for (const QString &section : sections)
        addSection(section);
}

void QOrbilist::insertSection(const QString &section, const QString &before)
{
    const int at = _separatorIndexInView(before);
    VARNEL_ASSERT(at >= 0, "`before` section not found");
    VARNEL_ASSERT(_separatorIndexInView(section) < 0, "`section` already exists");
    QListWidgetItem *row = _createSeparator();
    row->setText(section);
    _view->insertItem(at < 0 ? _view->count() : at, row);
}

void QOrbilist::addAction(QAction *action, const QString &section)
{
    if (!action)
        throw TypeError(QStringLiteral("`action` must be an action, not null"));
    VARNEL_ASSERT(!_rowOf(action), "`action` already exists");
    VARNEL_ASSERT(!isVisible(), "add must be called when menu is not visible");
    VARNEL_ASSERT(section == DEFAULT_SECTION || _separatorIndexInView(section) >= 0, "`section` not found");

    QListWidgetItem *row = _createActionItem(action);
    _setRowOf(action, row);
    _watch(action);
    _view->insertItem(_insertionRow(section), row);
    QMenu::addAction(action);
}

void QOrbilist::addActions(const QList<QAction *> &actions, const QString &section)
{
    for (QAction *action : actions)
        addAction(action, section);
}

void QOrbilist::insertAction(::QAction *before, QAction *action, const QString &section)
{
    if (!action)
        throw TypeError(QStringLiteral("`action` must be an action, not null"));
    QListWidgetItem *beforeRow = _rowOf(before);
    VARNEL_ASSERT(beforeRow, "`before` action not found");
    VARNEL_ASSERT(!_rowOf(action), "`action` already exists");
    VARNEL_ASSERT(!isVisible(), "add must be called when menu is not visible");
    VARNEL_ASSERT(section == DEFAULT_SECTION || _separatorIndexInView(section) >= 0, "`section` not found");

    Q_UNUSED(section) // only checked: the row goes in front of `before`, whatever its section
    const int at = beforeRow ? _view->row(beforeRow) : _view->count();
    QListWidgetItem *row = _createActionItem(action);
    _setRowOf(action, row);
    _watch(action);
    _view->insertItem(at, row);
    QMenu::addAction(action);
}

void QOrbilist::setDefaultAction(::QAction *action)
{
    QListWidgetItem *row = _rowOf(action);
    VARNEL_ASSERT(row, "`action` should be in menu action list");
    if (row)
        _view->setCurrentItem(row);
}

QAction *QOrbilist::addMenu(QOrbilist *menu, const QString &section)
{
    if (!menu)
        throw TypeError(QStringLiteral("`menu` must be a menu, not null"));
    VARNEL_ASSERT(!isVisible(), "add must be called when menu is not visible");
    VARNEL_ASSERT(section == DEFAULT_SECTION || _separatorIndexInView(section) >= 0, "`section` not found");

    const int at = _insertionRow(section);
    const auto [row, widget] = _createSubMenuItem(menu);
    QAction *key = menu->menuAction();
    _setRowOf(key, row);
    _watch(key);
    _view->insertItem(at, row);
    _view->setItemWidget(row, widget);
    return key;
}

void QOrbilist::clear()
{
    for (int i = 0; i < _view->count(); ++i)
        _forgetRow(_view->item(i));
    _view->clear();
    _actionItems.clear();
    _rowsByKey.clear();
    _columns->clear();
    // Qt's clear deletes the actions the menu owns, its own action among them once a
    // preparation listed it (a menu that is its own sub-menu): it lives as long as
    // the menu.
    QWidget::removeAction(_action);
    QMenu::clear();
}

::QAction *QOrbilist::addSeparator()
{
    throw NotImplementedError(QStringLiteral("using `addSection` instead"));
}

void QOrbilist::insertActions(::QAction *, const QList<::QAction *> &)
{
    throw NotImplementedError(QStringLiteral("using `insertAction` instead"));
}

void QOrbilist::removeAction(::QAction *)
{
    throw NotImplementedError(QStringLiteral("`action` can't be removed use clear instead"));
}

QListWidgetItem *QOrbilist::_rowOf(const ::QAction *action) const
{
    return action ? _rowsByKey.value(action) : nullptr;
}

void QOrbilist::_setRowOf(QAction *action, QListWidgetItem *row)
{
    const bool known = _rowsByKey.contains(action);
    _rowsByKey.insert(action, row);
    _columns->refresh(action, font());
    if (!known) {
        _actionItems.append({action, row});
        return;
    }
    // A key entered again keeps its place in the insertion order.
    for (auto &entry : _actionItems) {
        if (entry.first == action) {
            entry.second = row;
            return;
        }
    }
}

int QOrbilist::_insertionRow(const QString &section) const
{
    // The end of the section: the first separator row below its start.
    const int start = section == DEFAULT_SECTION ? 0 : _separatorIndexInView(section);
    return _rowIndex->nextSeparatorRow(start);
}

void QOrbilist::_watch(QAction *action)
{
    // Qt's menu drops every connection from an action to itself when the action
    // leaves its action list, which the preparation rebuilds: the key's signals are
    // therefore received by a helper object of the menu, once per key.
    if (_watchedKeys.contains(action))
        return;
    _watchedKeys.insert(action);
    connect(action, &::QAction::changed, _keyWatcher, [this, action] { _actionChanged(action); });
    connect(action, &QObject::destroyed, _keyWatcher, [this, action](QObject *object) {
        _watchedKeys.remove(action);
        _actionDestroyed(object);
    });
}

void QOrbilist::_actionDestroyed(QObject *object)
{
    // A deleted action takes its rows with it (a sub-menu added twice has two), so
    // that nothing keeps pointing at either. Only pointers are compared here.
    for (qsizetype i = 0; i < _actionItems.size(); ++i) {
        if (static_cast<QObject *>(_actionItems.at(i).first) == object) {
            _actionItems.removeAt(i);
            break;
        }
    }
    _rowsByKey.remove(object);
    _columns->forget(object);
    QList<QListWidgetItem *> rows = _rowIndex->rowsOf(object);
    if (rows.size() > 1) {
        // The lowest row first: the rows above it keep their numbers.
        std::sort(rows.begin(), rows.end(),
                  [this](QListWidgetItem *a, QListWidgetItem *b) { return _view->row(a) > _view->row(b); });
    }
    for (QListWidgetItem *row : std::as_const(rows)) {
        _forgetRow(row);
        delete _view->takeItem(_view->row(row));
    }
}

void QOrbilist::_forgetRow(QListWidgetItem *row)
{
    if (!row)
        return;
    if (_lastHoverItem == row)
        _lastHoverItem = nullptr;
    if (_lastHoverSubMenuItem == row)
        _lastHoverSubMenuItem = nullptr;
    if (rowIs(row, MenuItemType::SubMenu)) {
        QOrbilist *sub = menuFromData(row->data(MenuItemRole::Menu));
        if (sub && sub->_menuItem == row)
            sub->_menuItem = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// QOrbilist: rows and preparation

int QOrbilist::_separatorIndexInView(const QString &section) const
{
    return _rowIndex->separatorRow(section);
}

int QOrbilist::_longestShortcutNativeTextWidth() const
{
    return _columns->longestShortcut(font());
}

QListWidgetItem *QOrbilist::_createSeparator() const
{
    auto *row = new QListWidgetItem;
    row->setFlags(Qt::NoItemFlags);
    const QMargins vm = _view->viewportMargins();
    row->setSizeHint(QSize(_view->width() - vm.left() - vm.right(), _separatorHeight));
    row->setData(MenuItemRole::Type, menuItemTypeValue(MenuItemType::Separator));
    return row;
}

QIcon QOrbilist::_createItemIcon(const QIcon &icon) const
{
    if (!icon.isNull())
        return icon;
    // A transparent stand-in keeps every row's text at the same place. It is shared,
    // as every new icon painted costs memory that Qt keeps.
    const QSize size = _view->iconSize();
    if (size != _blankIconSize) {
        QPixmap blank(size);
        blank.fill(Qt::transparent);
        _blankIcon = QIcon(blank);
        _blankIconSize = size;
    }
    return _blankIcon;
}

QListWidgetItem *QOrbilist::_createActionItem(QAction *action) const
{
    auto *row = new QListWidgetItem(_createItemIcon(action->icon()), action->text());
    if (!action->isEnabled())
        row->setFlags(Qt::NoItemFlags);
    row->setData(MenuItemRole::Type, menuItemTypeValue(MenuItemType::Action));
    row->setData(MenuItemRole::Action, QVariant::fromValue<QObject *>(action));
    return row;
}

QPair<QListWidgetItem *, SubMenuItemWidget *> QOrbilist::_createSubMenuItem(QOrbilist *menu)
{
    auto *row = new QListWidgetItem(_createItemIcon(menu->icon()), menu->title());
    row->setData(MenuItemRole::Type, menuItemTypeValue(MenuItemType::SubMenu));
    row->setData(MenuItemRole::Menu, QVariant::fromValue<QObject *>(menu));
    row->setData(MenuItemRole::Action, QVariant::fromValue<QObject *>(menu->menuAction()));
    menu->_setParentMenu(this, row);
    auto *widget = new SubMenuItemWidget(menu, row, this);
    connect(widget, &SubMenuItemWidget::showMenuRequested, this, &QOrbilist::_showSubMenuDelayed);
    return {row, widget};
}

void QOrbilist::_setParentMenu(QOrbilist *parent, QListWidgetItem *item)
{
    _parentMenu = parent;
    _menuItem = item;
    _isSubMenu = parent != nullptr;
}

void QOrbilist::_updateItem(QListWidgetItem *item, QAction *action)
{
    // Blocked, the state changes below run neither this update again (through
    // changed) nor the host's handlers; the host's own blocking is kept.
    const QSignalBlocker blocker(action);

    item->setText(action->text());
    item->setIcon(_createItemIcon(action->icon()));

    if (action->visiblePredicate) {
        const bool visible = action->visiblePredicate(action);
        if (visible != action->isVisible())
            action->setVisible(visible);
    }
    if (action->enabledPredicate) {
        const bool enabled = action->enabledPredicate(action);
        if (enabled != action->isEnabled())
            action->setEnabled(enabled);
    }
    if (action->checkedPredicate) {
        const bool checked = action->checkedPredicate(action);
        if (checked != action->isChecked())
            action->setChecked(checked);
    }
    // Also what a predicate changed in it, unannounced while it is blocked.
    _columns->refresh(action, font());

    item->setFlags(action->isEnabled() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
    if (item->isHidden() == action->isVisible())
        item->setHidden(!action->isVisible());

    // Check marks show as soon as one action can carry one, so that a menu mixing
    // checkable actions with others (sub-menus among them) keeps them.
    setCheckStateVisible(_columns->anyCheckable());

    if (rowIs(item, MenuItemType::Action)) {
        _adjustItemText(item, action->text());
    } else if (rowIs(item, MenuItemType::SubMenu)) {
        _adjustItemText(item, action->text());
        if (QWidget *widget = _view->itemWidget(item))
            widget->resize(item->sizeHint());
    }
}

void QOrbilist::_adjustItemText(QListWidgetItem *item, const QString &text)
{
    if (!item)
        throw TypeError(QStringLiteral("`item` must be a row, not null"));
    const int iconWidth = _view->iconSize().width();
    const int textWidth = text.isEmpty() ? 0 : _view->fontMetrics().horizontalAdvance(text);
    int shortcutColumn = 0;
    const int longest = _longestShortcutNativeTextWidth();
    if (qobject_cast<ShortcutMenuItemDelegate *>(_view->itemDelegate()) && longest > 0)
        shortcutColumn = 2 * Q_SPACING_LARGE + longest;
    const int checkColumn = _view->property("checkable").toBool() ? iconWidth + Q_SPACING_SMALL : 0;
    const int width = Q_MARGIN_LARGE + iconWidth + Q_SPACING_LARGE + textWidth + shortcutColumn
        + Q_MARGIN_LARGE + checkColumn;
    item->setSizeHint(QSize(width, _itemHeight));
}

void QOrbilist::_actionChanged(QAction *action)
{
    QListWidgetItem *row = _rowOf(action);
    if (!row)
        return;
    try {
        _updateItem(row, action);
    } catch (const std::exception &error) {
        qWarning("varnel: updating a menu row failed: %s", error.what());
    }
}

QOrbilist::Measures QOrbilist::_currentMeasures() const
{
    return {font(), _view->font(), fontMetrics().height(), _view->fontMetrics().height(),
            _view->contentsMargins()};
}

bool QOrbilist::_measure()
{
    const Measures now = _currentMeasures();
    if (now == _measures)
        return false;
    const Measures was = std::exchange(_measures, now);
    // A fresh menu is sized from its rows alone: the size fixed in the former
    // measures is no minimum in the new ones.
    _view->releaseFixedSize();
    if (now.font == was.font && now.listFont == was.listFont && now.lineHeight == was.lineHeight
        && now.listLineHeight == was.listLineHeight)
        return true; // the frame alone

    if (now.lineHeight != was.lineHeight) {
        _itemHeight = now.lineHeight + Q_PADDING_SMALL;
        _separatorHeight = int(floorDiv(_itemHeight, 2));
        // Same font, other resolution: the shortcuts are measured anew too.
        _columns->invalidate();
    }
    if (now.listLineHeight != was.listLineHeight)
        _view->followLineHeight(now.listLineHeight);
    // The preparation sizes action and sub-menu rows; the others are sized here.
    for (int i = 0; i < _view->count(); ++i) {
        QListWidgetItem *row = _view->item(i);
        const QVariant type = row->data(MenuItemRole::Type);
        if (isMenuItemType(type, MenuItemType::Separator))
            row->setSizeHint(QSize(row->sizeHint().width(), _separatorHeight));
        else if (!type.isValid())
            _adjustItemText(row, row->text());
    }
    return true;
}

void QOrbilist::_fontOrStyleChanged()
{
    if (!isVisible())
        return;
    // Reached from Qt's event handling: no exception may leave it.
    try {
        if (!_measure())
            return;
        for (const auto &[action, row] : std::as_const(_actionItems)) {
            row->setIcon(_createItemIcon(action->icon()));
            _adjustItemText(row, action->text());
            if (QWidget *widget = _view->itemWidget(row))
                widget->resize(row->sizeHint());
        }
        // In place, as Qt's menus resize, held on the screen as when it showed.
        adjustSize();
        if (_view->_placedAt)
            move(adjustPosition(*_view->_placedAt));
    } catch (const std::exception &error) {
        qWarning("varnel: laying out a menu again failed: %s", error.what());
    }
}

void QOrbilist::_prepareMenu()
{
    // Measured in the fonts the menu has now, which may have changed since it last
    // showed (or was made).
    _measure();
    // A copy: the walk must survive a predicate that changes the menu.
    const auto entries = _actionItems;
    // Every row is sized for all keys as they are now, changes made while their
    // signals were blocked included.
    for (const auto &entry : entries)
        _columns->refresh(entry.first, font());
    for (const auto &[action, row] : entries) {
        if (_rowOf(action) == row)
            _updateItem(row, action);
    }

    QListWidgetItem *pending = nullptr;
    bool hideSeparator = false;
    for (int i = 0; i < _view->count(); ++i) {
        QListWidgetItem *row = _view->item(i);
        if (rowIs(row, MenuItemType::Separator)) {
            if (i == 0) {
                row->setHidden(true);
                continue;
            }
            if (pending)
                pending->setHidden(hideSeparator);
            pending = row;
            hideSeparator = true;
        } else if (isActionOrSubMenuRow(row)) {
            const QAction *action = actionFromData(row->data(MenuItemRole::Action));
            if (hideSeparator && action && action->isVisible())
                hideSeparator = false;
        }
    }
    if (pending)
        pending->setHidden(hideSeparator);

    adjustSize();
    _rebuildQtActionList();
}

void QOrbilist::_rebuildQtActionList()
{
    // Left alone when it already lists the rows: every removal and addition makes Qt
    // search the whole list, and lay out all of its entries again.
    if (_qtActionListFollowsRows())
        return;
    // Qt's clear would delete actions the menu owns, keys among them: remove instead,
    // and delete only the separators made here.
    const QList<::QAction *> previous = actions();
    for (::QAction *action : previous) {
        QWidget::removeAction(action);
        if (action->isSeparator() && action->parent() == this && !_rowOf(action))
            delete action;
    }
    for (int i = 0; i < _view->count(); ++i) {
        QListWidgetItem *row = _view->item(i);
        if (rowIs(row, MenuItemType::Separator)) {
            if (!row->isHidden())
                QMenu::addSeparator();
        } else if (isActionOrSubMenuRow(row)) {
            if (QAction *action = actionFromData(row->data(MenuItemRole::Action)))
                QMenu::addAction(action);
        }
    }
}

bool QOrbilist::_qtActionListFollowsRows() const
{
    const QList<::QAction *> present = actions();
    qsizetype at = 0;
    const auto next = [&]() -> ::QAction * { return at < present.size() ? present.at(at++) : nullptr; };
    for (int i = 0; i < _view->count(); ++i) {
        const QListWidgetItem *row = _view->item(i);
        if (rowIs(row, MenuItemType::Separator)) {
            if (row->isHidden())
                continue;
            const ::QAction *separator = next();
            if (!separator || !separator->isSeparator() || separator->parent() != this || _rowOf(separator))
                return false;
        } else if (isActionOrSubMenuRow(row)) {
            if (QAction *action = actionFromData(row->data(MenuItemRole::Action))) {
                if (next() != action)
                    return false;
            }
        }
    }
    return at == present.size();
}

void QOrbilist::_onAboutToShow()
{
    // show() prepares the menu itself, after the host's own handlers.
    if (_showing)
        return;
    // Reached from Qt's showing: no exception may leave it.
    try {
        _prepareMenu();
    } catch (const std::exception &error) {
        qWarning("varnel: preparing a menu failed: %s", error.what());
    }
}

void QOrbilist::adjustSize()
{
    _view->adjustSize();
    const QMargins m = layout()->contentsMargins();
    QWidget::setFixedSize(_view->width() + m.left() + m.right(), _view->height() + m.top() + m.bottom());
}

// ---------------------------------------------------------------------------------------------
// QOrbilist: showing, closing, sizing and positioning

void QOrbilist::show(const QPoint &pos)
{
    {
        // Hosts fill or change the menu here, as with Qt's menus, before the rows are prepared.
        const QScopedValueRollback<bool> showing(_showing, true);
        Q_EMIT aboutToShow();
    }
    // Measured in the fonts and margins the style gives it once shown, as Qt's menus are,
    // and within the screen it is placed on.
    ensurePolished();
    _view->_placedAt = pos;
    _prepareMenu();
    // Placed at the size just prepared, so that it stays on the screen, and before it
    // shows: a window system that places a pop-up once, when it maps it (Wayland),
    // keeps it where it stood then.
    move(adjustPosition(pos));
    adjustSize();
    QMenu::show();
    // Qt hands a pop-up's keys to its focus widget: the list, whose keyboard is the menu's.
    _view->setFocus(Qt::PopupFocusReason);
    if (_isSubMenu && _menuItem)
        _menuItem->setSelected(true);
}

void QOrbilist::exec(const QPoint &pos)
{
    show(pos);
}

void QOrbilist::popup(const QPoint &pos)
{
    show(pos);
}

QPoint QOrbilist::adjustPosition(const QPoint &pos) const
{
    const QMargins m = layout()->contentsMargins();
    // Without any screen, the list's own size at the desktop's origin.
    const QScreen *screen = menuScreen(pos);
    const QRect r = screen ? screen->availableGeometry() : QRect(0, 0, width(), height());
    const QSize size = layout()->sizeHint();
    const int w = size.width();
    const int h = size.height();

    // In 64 bits: a position near either end of the int range must not wrap round.
    const qint64 x
        = std::max<qint64>(std::min<qint64>(qint64(r.right()) - w + m.right(), qint64(pos.x()) - m.left()),
                           qint64(r.left()) - m.left());
    qint64 y = qint64(pos.y()) - m.top();
    if (y + h > r.bottom())
        y = qint64(r.bottom()) - h + m.bottom();
    if (y < r.top())
        y = qint64(r.top()) - m.top();
    return QPoint(clampToInt(x), clampToInt(y));
}

qint64 QOrbilist::maxVisibleItems() const
{
    return _view->maxVisibleItems();
}

void QOrbilist::setMaxVisibleItems(qint64 num)
{
    _view->setMaxVisibleItems(num);
}

void QOrbilist::setMinimumWidth(int minw)
{
    _view->_askedMinimumWidth = minw;
    _view->setMinimumWidth(minw);
}

int QOrbilist::width() const
{
    return _view->width();
}

int QOrbilist::height() const
{
    return _view->height();
}

QSize QOrbilist::minimumSize() const
{
    return _view->minimumSize();
}

QSize QOrbilist::maximumSize() const
{
    return _view->maximumSize();
}

int QOrbilist::minimumWidth() const
{
    return _view->minimumWidth();
}

int QOrbilist::minimumHeight() const
{
    return _view->minimumHeight();
}

int QOrbilist::maximumWidth() const
{
    return _view->maximumWidth();
}

int QOrbilist::maximumHeight() const
{
    return _view->maximumHeight();
}

void QOrbilist::setMinimumHeight(int)
{
    throw NotImplementedError();
}

void QOrbilist::setMinimumSize(int, int)
{
    throw NotImplementedError();
}

void QOrbilist::setMinimumSize(const QSize &)
{
    throw NotImplementedError();
}

void QOrbilist::setFixedSize(const QSize &)
{
    throw NotImplementedError();
}

void QOrbilist::setFixedSize(int, int)
{
    throw NotImplementedError();
}

void QOrbilist::setMaximumSize(int, int)
{
    throw NotImplementedError();
}

void QOrbilist::setMaximumSize(const QSize &)
{
    throw NotImplementedError();
}

void QOrbilist::setMaximumWidth(int)
{
    throw NotImplementedError();
}

void QOrbilist::setMaximumHeight(int)
{
    throw NotImplementedError();
}

void QOrbilist::_hide(bool closeParentMenus)
{
    _closeParentMenus = closeParentMenus;
    _view->clearSelection();
    // A `closed` handler may delete this menu.
    const QPointer<QOrbilist> self(this);
    if (!_isSubMenu) {
        close();
        if (self)
            _closeParentMenus = false;
        return;
    }
    const bool closeChain = closeParentMenus && isVisible();
    QMenu::hide();
    if (!self)
        return;
    // A menu that was already hidden got no hide event to use the flag up.
    _closeParentMenus = false;
    // The chain closes once Qt has finished hiding this menu, so that a `closed`
    // handler may delete any menu of the chain, this one included.
    if (closeChain)
        _closeAll();
}

void QOrbilist::_closeAll()
{
    // A chain that meets a menu twice (a menu made its own sub-menu) stops there; a
    // menu that a `closed` handler deleted ends it.
    QSet<const QOrbilist *> seen;
    QPointer<QOrbilist> menu = this;
    while (menu && !seen.contains(menu)) {
        seen.insert(menu);
        const QPointer<QOrbilist> parent = menu->_parentMenu;
        menu->close();
        menu = menu ? menu->_parentMenu : parent;
    }
}

void QOrbilist::changeEvent(QEvent *event)
{
    // Shortcut texts are translated: another language may make them wider or narrower.
    if (event->type() == QEvent::LanguageChange)
        _columns->invalidate();
    QMenu::changeEvent(event);
    // The list has its new font by now; its frame may follow the style only in its
    // own change event, which tells again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        _fontOrStyleChanged();
}

void QOrbilist::paintEvent(QPaintEvent *)
{
    // The list is the whole visible menu; Qt's panel and frame are never drawn.
}

void QOrbilist::showEvent(QShowEvent *event)
{
    _open = true;
    QMenu::showEvent(event);
    // Before the window system maps it, a sub-menu becomes a pop-up of its parent
    // menu's window, as Qt's sub-menus are: Wayland places it relative to that window
    // and ends it with it. Left alone where that would make the parent, through its
    // own parents, a pop-up of itself.
    QWindow *own = windowHandle();
    QWindow *parent
        = _isSubMenu && _parentMenu && _parentMenu->isVisible() ? _parentMenu->windowHandle() : nullptr;
    for (const QWindow *up = parent; up; up = up->transientParent()) {
        if (up == own)
            return;
    }
    if (own && parent)
        own->setTransientParent(parent);
}

void QOrbilist::hideEvent(QHideEvent *event)
{
    // A sub-menu hidden to close its chain stays open until the chain's walk
    // (_hide) closes it, which emits closed().
    if (!(_closeParentMenus && _isSubMenu))
        _open = false;
    _closeParentMenus = false;
    QMenu::hideEvent(event);
}

void QOrbilist::closeEvent(QCloseEvent *event)
{
    // Only a menu that was open announces its closing, once.
    if (_open) {
        _open = false;
        const QPointer<QOrbilist> self(this);
        Q_EMIT closed();
        if (!self)
            return; // deleted by a handler: Qt's close copes, nothing here may touch it
    }
    _view->clearSelection();
    QMenu::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// QOrbilist: mouse, hover and sub-menus

namespace {

// Reached from the event loop: nothing the sub-menu's preparation throws may leave.
void openSubMenu(SubMenuItemWidget *widget)
{
    if (!widget)
        return;
    try {
        widget->showSubMenu();
    } catch (const std::exception &error) {
        qWarning("varnel: opening a sub-menu failed: %s", error.what());
    }
}

} // namespace

QRect QOrbilist::_openerRect(bool widened) const
{
    if (!_isSubMenu || !_parentMenu || !_menuItem)
        return QRect();
    const MenuActionListWidget *list = _parentMenu->_view;
    if (list->row(_menuItem) < 0)
        return QRect();
    const QMargins vm = list->viewportMargins();
    const QMargins cm = list->contentsMargins();
    QRect r = list->visualItemRect(_menuItem).translated(vm.left(), vm.top()).translated(cm.left(), cm.top());
    if (widened)
        r = r.marginsAdded(QMargins(vm.left() + cm.left(), 0, vm.right() + cm.right(), 0));
    return r.translated(list->mapToGlobal(QPoint(0, 0)));
}

void QOrbilist::mouseMoveEvent(QMouseEvent *event)
{
    try {
        const QPoint p = event->globalPosition().toPoint();
        if (_isSubMenu) {
            const QRect opener = _openerRect(true);
            const bool insideMe = geometry().contains(p);
            if (!insideMe)
                _view->clearSelection();
            if (_parentMenu && _parentMenu->geometry().contains(p) && !opener.contains(p) && !insideMe) {
                _parentMenu->_view->clearSelection();
                _hide(false);
            }
        } else if (!geometry().contains(p)) {
            _view->clearSelection();
        }

        if (!_menuBar)
            return;
        const QPoint local = _menuBar->mapFromGlobal(p);
        ::QAction *entry = _menuBar->actionAt(local);
        if (!entry || entry == QMenu::menuAction())
            return;
        const QPointer<QMenuBar> bar = _menuBar;
        _hide(true);
        if (!bar)
            return;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(p), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
    } catch (const std::exception &error) {
        qWarning("varnel: menu pointer handling failed: %s", error.what());
    }
}

void QOrbilist::mousePressEvent(QMouseEvent *event)
{
    if (_isSubMenu && _openerRect(false).contains(event->globalPosition().toPoint())) {
        // A press on the row that opened this sub-menu must not close it.
        event->ignore();
        return;
    }
    if (rect().contains(event->position().toPoint())) {
        // A press on the band around the list hits no row. Qt's menu would pick one
        // of its own invisibly laid-out entries here and trigger it on release.
        event->accept();
        return;
    }
    QMenu::mousePressEvent(event);
}

void QOrbilist::keyPressEvent(QKeyEvent *event)
{
    // Keys the list leaves alone end up here. Qt's own menu keyboard would act on
    // the menu's hidden action layout (keypad Enter, mnemonics, Tab), so it only
    // gets Escape, which closes the menu.
    if (event->key() == Qt::Key_Escape) {
        QMenu::keyPressEvent(event);
        return;
    }
    event->accept();
}

void QOrbilist::mouseReleaseEvent(QMouseEvent *event)
{
    if (rect().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void QOrbilist::_itemClicked(QListWidgetItem *item)
{
    if (rowIs(item, MenuItemType::Action)) {
        QPointer<QAction> action = actionFromData(item->data(MenuItemRole::Action));
        if (!action || !action->isEnabled() || _view->itemWidget(item))
            return;
        try {
            // The whole chain closes, each menu emitting closed(), before the action runs.
            _hide(true);
            if (action)
                action->trigger();
        } catch (const std::exception &error) {
            qWarning("varnel: a menu action failed: %s", error.what());
        }
    } else if (rowIs(item, MenuItemType::SubMenu)) {
        _timer->stop();
        auto *widget = qobject_cast<SubMenuItemWidget *>(_view->itemWidget(item));
        const QAction *action = actionFromData(item->data(MenuItemRole::Action));
        if (action && action->isEnabled())
            openSubMenu(widget);
    }
}

void QOrbilist::_itemEntered(QListWidgetItem *item)
{
    if (!item)
        return;
    _lastHoverItem = item;
    item->setSelected(true);
    if (rowIs(item, MenuItemType::SubMenu)) {
        const QAction *action = actionFromData(item->data(MenuItemRole::Action));
        if (action && action->isEnabled())
            _showSubMenuDelayed(item);
    }
}

void QOrbilist::_showSubMenuDelayed(QListWidgetItem *item)
{
    if (!item)
        return;
    _lastHoverItem = item;
    _lastHoverSubMenuItem = item;
    _lastHoverSubMenuItem->setSelected(true);
    _timer->stop();
    _timer->start();
}

void QOrbilist::_showMenuTimeOut()
{
    // A row removed by clear() is no longer remembered here, so nothing stale is used.
    if (!_lastHoverSubMenuItem || _lastHoverItem != _lastHoverSubMenuItem)
        return;
    auto *widget = qobject_cast<SubMenuItemWidget *>(_view->itemWidget(_lastHoverSubMenuItem));
    const QAction *action = actionFromData(_lastHoverSubMenuItem->data(MenuItemRole::Action));
    if (action && action->isEnabled())
        openSubMenu(widget);
}

} // namespace varnel
