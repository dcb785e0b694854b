/*
 * Keeps shared pointers to the completion items and reads label and icon from them at each
 * request; views learn of a new list only through the model reset around its replacement.
 */
#include "varnel/widgets/scrivane/extensions/completionlistmodel.h"

#include "varnel/errors.h"

#include <algorithm>

namespace varnel {

CompletionListModel::CompletionListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

CompletionListModel::~CompletionListModel() = default;

int CompletionListModel::rowCount(const QModelIndex &) const
{
    return int(_items.size());
}

QVariant CompletionListModel::data(const QModelIndex &index, int role) const
{
    // An index of another model, or one kept past a reset, may point beyond the list.
    if (!index.isValid() || index.row() < 0 || index.row() >= _items.size())
        return {};
    const QCodeCompletionItemPtr &item = _items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item->label;
    case Qt::DecorationRole:
        return item->icon.isNull() ? QVariant() : QVariant(item->icon);
    case Qt::UserRole:
        // The pointer shares ownership, so a receiver can keep the item alive after a reset drops
        // it from the list.
        return QVariant::fromValue(item);
    default:
        return {};
    }
}

void CompletionListModel::setItems(const QList<QCodeCompletionItemPtr> &items)
{
    // Must come before the reset begins: data() dereferences items without a null test, and
    // throwing after beginResetModel() would skip endResetModel().
    if (std::any_of(items.cbegin(), items.cend(), [](const QCodeCompletionItemPtr &item) { return !item; }))
        throw TypeError(QStringLiteral("items holds a null completion item"));
    beginResetModel();
    _items = items;
    endResetModel();
}

void CompletionListModel::clear()
{
    beginResetModel();
    _items.clear();
    endResetModel();
}

} // namespace varnel
