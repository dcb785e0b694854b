#include "varnel/widgets/completermenu.h"

#include "varnel/errors.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace varnel {

CompleterMenu::CompleterMenu()
    : QOrbilist()
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Not a pop-up: no mouse or keyboard grab, no closing on a click elsewhere, so the
    // keys keep going to the edit. A tool-tip window, which X11 and Wayland both show
    // where it is placed and never give the keyboard; Wayland would show a tool window
    // as a window of its own, placed by the compositor, and give it the keys.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // Rows beyond the row limit are reached by scrolling.
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

CompleterMenu::~CompleterMenu() = default;

bool CompleterMenu::setCompletion(const QAbstractItemModel *model, int column)
{
    if (!model)
        throw TypeError(QStringLiteral("`model` must be an item model, not null"));
    QStringList texts;
    _indexes.clear();
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, column);
        texts.append(model->data(index).toString());
        _indexes.append(index);
    }
    if (texts == _items && isVisible())
        return false;
    setItems(texts);
    return true;
}

void CompleterMenu::setItems(const QStringList &items)
{
    _view->clear();
    _items = items;
    _view->addItems(items);
    for (int row = 0; row < _view->count(); ++row) {
        QListWidgetItem *item = _view->item(row);
        _adjustItemText(item, item->text());
    }
}

QStringList CompleterMenu::items() const
{
    return _items;
}

QList<QModelIndex> CompleterMenu::indexes() const
{
    QList<QModelIndex> result;
    result.reserve(_indexes.size());
    for (const QPersistentModelIndex &index : _indexes)
        result.append(index);
    return result;
}

QString CompleterMenu::selectedItem() const
{
    const QList<QListWidgetItem *> selected = _view->selectedItems();
    if (selected.isEmpty())
        return QString();
    return selected.first()->text();
}

void CompleterMenu::showEvent(QShowEvent *event)
{
    QOrbilist::showEvent(event);
    // Before the window system maps the window, which places a pop-up relative to the
    // window it belongs to: the one whose keys the menu serves, the edit's.
    QWindow *keys = QGuiApplication::focusWindow();
    while (keys && keys->parent())
        keys = keys->parent();
    if (QWindow *own = windowHandle(); own && keys && keys != own)
        own->setTransientParent(keys);
}

void CompleterMenu::_itemClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    // Read before closing: a handler of closed() may rebuild the rows.
    const QString text = item->text();
    const int row = _view->row(item);
    const QPointer<CompleterMenu> self(this);
    try {
        _hide(false);
        if (!self)
            return;
        Q_EMIT activated(text);
        if (!self)
            return;
        if (row >= 0 && row < _indexes.size())
            Q_EMIT indexActivated(_indexes.at(row));
    } catch (const std::exception &error) {
        qWarning("varnel: choosing a completion failed: %s", error.what());
    }
}

} // namespace varnel
