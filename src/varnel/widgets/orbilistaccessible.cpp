#include "varnel/widgets/orbilistaccessible_p.h"

#include "varnel/widgets/orbilist.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWindow>

namespace varnel {

namespace {

// The menu's current row as its keyboard counts it: the list's current row while it
// is selected. A row merely hovered is selected without being current, and a current
// row whose selection was cleared (the pointer left the menu) is not counted either.
bool isMenuCurrentRow(const MenuActionListWidget *list, const QModelIndex &index)
{
    return index.isValid() && index == list->currentIndex() && list->selectionModel()
        && list->selectionModel()->isSelected(index);
}

// One row of a rounded menu's list. It follows its row, not a row number, and reads
// everything from the row and its action whenever asked.
class MenuRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuRowAccessible(MenuActionListWidget *list, const QModelIndex &index)
        : _list(list)
        , _index(index)
    { }

    MenuActionListWidget *list() const { return _list; }
    int row() const { return _index.row(); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    bool isValid() const override { return _list && _index.isValid(); }
    // Not the action: Qt's cache would tie this interface to the action's lifetime
    // and hand it out for the action everywhere.
    QObject *object() const override { return nullptr; }

    QWindow *window() const override
    {
        return _list && _list->window() ? _list->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface *parent() const override
    {
        return _list ? QAccessible::queryAccessibleInterface(_list.data()) : nullptr;
    }

    // A sub-menu row has the sub-menu as its one child, as QMenu's entry has.
    int childCount() const override { return subMenu() ? 1 : 0; }

    QAccessibleInterface *child(int index) const override
    {
        QWidget *menu = index == 0 ? subMenu() : nullptr;
        return menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QWidget *menu = subMenu();
        return menu && child && child->object() == menu ? 0 : -1;
    }

    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QRect rect() const override
    {
        const QRect r = itemRect();
        if (!r.isValid())
            return QRect();
        return QRect(_list->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override
    {
        if (is(MenuItemType::Separator))
            return QAccessible::Separator;
        if (isMenuRow())
            return QAccessible::MenuItem;
        return QAccessible::ListItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const QRect r = itemRect();
        if (!_list->isVisible() || _list->isRowHidden(row()) || !r.intersects(_list->viewport()->rect()))
            state.invisible = true;
        if (isMenuCurrentRow(_list, _index))
            state.focused = true;

        if (isMenuRow()) {
            // QMenu's entry states, from the action, which the row follows.
            const ::QAction *action = this->action();
            // The row under the pointer is always the highlighted one.
            state.hotTracked = true;
            // A hidden row (an invisible action's) cannot be chosen; QMenu's entry for
            // an invisible action reads as disabled too.
            if (is(MenuItemType::Separator) || !action || !action->isEnabled() || _list->isRowHidden(row()))
                state.disabled = true;
            if (action && action->isChecked())
                state.checked = true;
            if (action && action->isCheckable())
                state.checkable = true;
            return state;
        }

        // A plain row: the states Qt's list gives its items.
        const Qt::ItemFlags flags = _index.flags();
        if (flags & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
        }
        if (_list->selectionModel() && _list->selectionModel()->isSelected(_index))
            state.selected = true;
        if (!(flags & Qt::ItemIsEnabled))
            state.disabled = true;
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        switch (t) {
        case QAccessible::Name: {
            // A separator's text is its section's name, which the menu never shows.
            if (is(MenuItemType::Separator))
                return QString();
            // What the row shows, read as Qt's list reads its items.
            const QVariant accessible = _index.data(Qt::AccessibleTextRole);
            return accessible.isValid() ? accessible.toString() : _index.data(Qt::DisplayRole).toString();
        }
        case QAccessible::Accelerator: {
            const ::QAction *action = isMenuRow() ? this->action() : nullptr;
            return action ? action->shortcut().toString() : QString();
        }
        case QAccessible::Description:
            return isMenuRow() ? QString() : _index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return QString();
        }
    }

    void setText(QAccessible::Text, const QString &) override { }

    QStringList actionNames() const override
    {
        if (!isValid() || is(MenuItemType::Separator))
            return {};
        if (is(MenuItemType::SubMenu))
            return {showMenuAction()};
        if (is(MenuItemType::Action))
            return {pressAction()};
        return {toggleAction()};
    }

    void doAction(const QString &name) override
    {
        if (!actionNames().contains(name))
            return;
        MenuActionListWidget *list = _list;
        const int row = this->row();
        if (!isMenuRow()) {
            QListWidgetItem *item = list->item(row);
            item->setSelected(!item->isSelected());
            return;
        }
        const ::QAction *action = this->action();
        if (!action || !action->isEnabled())
            return;
        // Chosen as the menu keyboard chooses: the whole menu chain closes before the
        // action runs, and a sub-menu opens beside its row. The menu, this interface
        // with it, may be gone afterwards.
        list->setCurrentRow(row);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        list->keyPressEvent(&key);
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    bool is(MenuItemType type) const { return isMenuItemType(_index.data(MenuItemRole::Type), type); }

    bool isMenuRow() const
    {
        return is(MenuItemType::Separator) || is(MenuItemType::Action) || is(MenuItemType::SubMenu);
    }

    // The row's action; a sub-menu row's is the sub-menu's own action. The row goes
    // when its action is deleted.
    ::QAction *action() const
    {
        return qobject_cast<::QAction *>(_index.data(MenuItemRole::Action).value<QObject *>());
    }

    QWidget *subMenu() const
    {
        if (!isValid() || !is(MenuItemType::SubMenu))
            return nullptr;
        return qobject_cast<QWidget *>(_index.data(MenuItemRole::Menu).value<QObject *>());
    }

    QRect itemRect() const
    {
        QListWidgetItem *item = isValid() ? _list->item(row()) : nullptr;
        return item ? _list->visualItemRect(item) : QRect();
    }

    QPointer<MenuActionListWidget> _list;
    QPersistentModelIndex _index;
};

QAccessibleInterface *menuListFactory(const QString &, QObject *object)
{
    auto *list = qobject_cast<MenuActionListWidget *>(object);
    return list ? new MenuListAccessible(list) : nullptr;
}

} // namespace

MenuListAccessible::MenuListAccessible(MenuActionListWidget *list)
    : QAccessibleWidget(list, QAccessible::List)
    , _modelWatcher(std::make_unique<QObject>())
{
    QAbstractItemModel *model = list->model();
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, _modelWatcher.get(),
                     [this](const QModelIndex &, int first, int last) { forgetRows(first, last); });
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, _modelWatcher.get(),
                     [this] { forgetAllRows(); });
}

MenuListAccessible::~MenuListAccessible()
{
    _modelWatcher.reset();
    forgetAllRows();
}

void MenuListAccessible::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(menuListFactory);
}

void MenuListAccessible::selectionChanged(MenuActionListWidget *list, const QItemSelection &selected,
                                          const QItemSelection &deselected)
{
    if (!QAccessible::isActive())
        return;
    // As Qt's list view tells of them, by the first row of each range, but at the
    // row's own index, which is its child index here.
    const QModelIndexList added = selected.indexes();
    if (!added.isEmpty()) {
        QAccessibleEvent event(list, QAccessible::SelectionAdd);
        event.setChild(added.first().row());
        QAccessible::updateAccessibility(&event);
    }
    const QModelIndexList removed = deselected.indexes();
    if (!removed.isEmpty()) {
        QAccessibleEvent event(list, QAccessible::SelectionRemove);
        event.setChild(removed.first().row());
        QAccessible::updateAccessibility(&event);
    }
    currentRowChanged(list);
}

void MenuListAccessible::currentRowChanged(MenuActionListWidget *list)
{
    if (!QAccessible::isActive())
        return;
    auto *self = dynamic_cast<MenuListAccessible *>(QAccessible::queryAccessibleInterface(list));
    if (!self)
        return;
    const QModelIndex current = list->currentIndex();
    const QModelIndex found = isMenuCurrentRow(list, current) ? current : QModelIndex();
    if (found == self->_currentRow)
        return;
    self->_currentRow = found;
    // Only the list that has the focus speaks for it, as Qt's views do.
    if (!found.isValid() || !list->hasFocus())
        return;
    QAccessibleEvent event(list, QAccessible::Focus);
    event.setChild(found.row());
    QAccessible::updateAccessibility(&event);
}

MenuActionListWidget *MenuListAccessible::list() const
{
    return static_cast<MenuActionListWidget *>(widget());
}

QAccessibleInterface *MenuListAccessible::focusChild() const
{
    const MenuActionListWidget *list = this->list();
    if (!list || !isMenuCurrentRow(list, list->currentIndex()))
        return nullptr;
    return rowInterface(list->currentRow());
}

QAccessibleInterface *MenuListAccessible::childAt(int x, int y) const
{
    const MenuActionListWidget *list = this->list();
    if (!list)
        return nullptr;
    const QModelIndex index = list->indexAt(list->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? rowInterface(index.row()) : nullptr;
}

int MenuListAccessible::childCount() const
{
    const MenuActionListWidget *list = this->list();
    return list ? list->count() : 0;
}

QAccessibleInterface *MenuListAccessible::child(int index) const
{
    return rowInterface(index);
}

int MenuListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *row = dynamic_cast<const MenuRowAccessible *>(child);
    if (!row || !row->isValid() || row->list() != list())
        return -1;
    return row->row();
}

QAccessibleInterface *MenuListAccessible::rowInterface(int row) const
{
    MenuActionListWidget *list = this->list();
    const QListWidgetItem *item = list && row >= 0 ? list->item(row) : nullptr;
    if (!item)
        return nullptr;
    const auto known = _rowIds.constFind(item);
    if (known != _rowIds.cend()) {
        if (QAccessibleInterface *iface = QAccessible::accessibleInterface(known.value()))
            return iface;
    }
    auto *iface = new MenuRowAccessible(list, list->model()->index(row, 0));
    _rowIds.insert(item, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

void MenuListAccessible::forgetRows(int first, int last)
{
    const MenuActionListWidget *list = this->list();
    if (!list)
        return;
    for (int row = first; row <= last; ++row) {
        const auto known = _rowIds.find(list->item(row));
        if (known == _rowIds.end())
            continue;
        const QAccessible::Id id = known.value();
        _rowIds.erase(known);
        QAccessible::deleteAccessibleInterface(id);
    }
}

void MenuListAccessible::forgetAllRows()
{
    const QList<QAccessible::Id> ids = _rowIds.values();
    _rowIds.clear();
    for (QAccessible::Id id : ids)
        QAccessible::deleteAccessibleInterface(id);
}

} // namespace varnel
