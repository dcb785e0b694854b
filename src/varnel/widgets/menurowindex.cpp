/*
 * Answers where a list's separators are and which rows belong to a key object, without searching
 * the list. The rows are cut into parts: part 0 holds those before the first separator, and every
 * later part begins with its separator, so the rows A, B, separator, C, separator give the sizes
 * 2, 2, 1. The start of such a part in _sizes is therefore the row of its separator. Signals of
 * the model adjust sizes and lookups row by row, while a reset, a layout change or a move rebuilds
 * them all.
 */
#include "varnel/widgets/menurowindex_p.h"

#include "varnel/widgets/orbilist.h"

#include <QListWidget>

#include <algorithm>

namespace varnel {

namespace {

bool isSeparatorRow(const QListWidgetItem *item)
{
    return isMenuItemType(item->data(MenuItemRole::Type), MenuItemType::Separator);
}

const QObject *keyOfRow(const QListWidgetItem *item)
{
    return item->data(MenuItemRole::Action).value<QObject *>();
}

} // namespace

MenuRowIndex::MenuRowIndex(QListWidget *list)
    : _list(list)
{
    QAbstractItemModel *model = list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    rowsInserted(first, last);
            });
    // Handled before the removal, while the list can still hand out the items whose entries have
    // to go.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    rowsAboutToBeRemoved(first, last);
            });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                if (topLeft.isValid() && bottomRight.isValid() && !topLeft.parent().isValid())
                    dataChanged(topLeft.row(), bottomRight.row(), roles);
            });
    // Whatever moved many rows at once is read again from the rows.
    connect(model, &QAbstractItemModel::modelReset, this, &MenuRowIndex::rebuild);
    connect(model, &QAbstractItemModel::layoutChanged, this, &MenuRowIndex::rebuild);
    connect(model, &QAbstractItemModel::rowsMoved, this, &MenuRowIndex::rebuild);
    rebuild();
}

MenuRowIndex::~MenuRowIndex() = default;

int MenuRowIndex::separatorRow(const QString &name) const
{
    int first = -1;
    // Several separators may share a name, and the hash keeps them in no order of position, so the
    // smallest row is picked. The result is -1 if none has the name.
    for (auto it = _named.constFind(name); it != _named.cend() && it.key() == name; ++it) {
        const int row = _sizes.startOf(_partOf.value(it.value()));
        if (first < 0 || row < first)
            first = row;
    }
    return first;
}

// Gives the first separator strictly after `row`, or the number of rows if there is none. With the
// sizes 2, 2, 1, row 0 gives 2, row 2 gives 4 and row 4 gives 5; a negative row gives the first
// separator.
int MenuRowIndex::nextSeparatorRow(int row) const
{
    const int rows = _sizes.startOf(parts());
    if (parts() == 1 || row >= rows)
        return rows;
    if (row < 0)
        return _sizes.startOf(1);
    const int part = _sizes.rangeAt(row);
    return part + 1 < parts() ? _sizes.startOf(part + 1) : rows;
}

QStringList MenuRowIndex::separatorNames() const
{
    QStringList names;
    names.reserve(_separators.size());
    for (const Separator &separator : _separators)
        names.append(separator.name);
    return names;
}

QList<QListWidgetItem *> MenuRowIndex::rowsOf(const QObject *key) const
{
    return _rowsByKey.values(key);
}

void MenuRowIndex::rebuild()
{
    // Part 0 exists even in an empty list, so a part's number is always one more than the index of
    // its separator in _separators.
    _sizes.assign({0});
    _separators.clear();
    _partOf.clear();
    _named.clear();
    _rowsByKey.clear();
    _keyOf.clear();
    if (!_list)
        return;
    for (int row = 0; row < _list->count(); ++row) {
        QListWidgetItem *item = _list->item(row);
        countInserted(row, item);
        track(item);
    }
}

void MenuRowIndex::rowsInserted(int first, int last)
{
    if (!_list)
        return;
    // One row after the other: each is counted where the rows above it already are.
    for (int row = first; row <= last; ++row) {
        QListWidgetItem *item = _list->item(row);
        if (!item)
            continue;
        countInserted(row, item);
        track(item);
    }
}

void MenuRowIndex::rowsAboutToBeRemoved(int first, int last)
{
    if (!_list)
        return;
    // From the bottom up, so that the rows still to go keep their numbers.
    for (int row = last; row >= first; --row) {
        if (QListWidgetItem *item = _list->item(row))
            untrack(item);
        countRemoved(row);
    }
}

void MenuRowIndex::dataChanged(int first, int last, const QList<int> &roles)
{
    if (!_list)
        return;
    const bool any = roles.isEmpty();
    const bool kind = any || roles.contains(MenuItemRole::Type) || roles.contains(Qt::DisplayRole)
        || roles.contains(Qt::EditRole);
    const bool key = any || roles.contains(MenuItemRole::Action);
    if (!kind && !key)
        return;
    for (int row = first; row <= last; ++row) {
        QListWidgetItem *item = _list->item(row);
        if (!item)
            continue;
        // The item already holds its new key, so the change shows only against the key remembered
        // in _keyOf.
        if (key && _keyOf.value(item) != keyOfRow(item)) {
            untrack(item);
            track(item);
        }
        if (!kind)
            continue;
        const int part = _sizes.rangeAt(row);
        const bool wasSeparator = part > 0 && _sizes.startOf(part) == row;
        if (wasSeparator != isSeparatorRow(item)) {
            // A row that became a separator or ceased to be one is counted out and in again at the
            // same place, which splits or joins the parts around it.
            countRemoved(row);
            countInserted(row, item);
        } else if (wasSeparator && _separators.at(part - 1).name != item->text()) {
            Separator &separator = _separators[part - 1];
            // The old name is known only from the stored separator, so it is removed before being
            // overwritten.
            _named.remove(separator.name, item);
            separator.name = item->text();
            _named.insert(separator.name, item);
        }
    }
}

void MenuRowIndex::countInserted(int row, QListWidgetItem *item)
{
    // A row joins the part of the row above it.
    const int part = row == 0 ? 0 : _sizes.rangeAt(row - 1);
    if (!isSeparatorRow(item)) {
        _sizes.add(part, 1);
        return;
    }
    // A separator row heads a new part, taking the rows of its part that follow it.
    const int moved = _sizes.startOf(part) + _sizes.sizeOf(part) - row;
    if (moved > 0)
        _sizes.add(part, -moved);
    insertPart(part + 1, {item, item->text()}, moved + 1);
}

void MenuRowIndex::countRemoved(int row)
{
    const int part = _sizes.rangeAt(row);
    if (part > 0 && _sizes.startOf(part) == row) {
        // A separator row that goes leaves its rows to the part above.
        const int rest = _sizes.sizeOf(part) - 1;
        // Removing row 2 from the sizes 2, 2, 1 leaves a rest of 1, which goes to part 0 and gives
        // 3, 1.
        removePart(part);
        if (rest > 0)
            _sizes.add(part - 1, rest);
        return;
    }
    _sizes.add(part, -1);
}

void MenuRowIndex::track(QListWidgetItem *item)
{
    if (const QObject *key = keyOfRow(item)) {
        _rowsByKey.insert(key, item);
        _keyOf.insert(item, key);
    }
}

void MenuRowIndex::untrack(QListWidgetItem *item)
{
    const auto it = _keyOf.constFind(item);
    if (it == _keyOf.cend())
        return;
    // Uses the remembered key, since the item's own data may have changed by now.
    _rowsByKey.remove(it.value(), item);
    _keyOf.erase(it);
}

void MenuRowIndex::insertPart(int part, const Separator &separator, int size)
{
    _sizes.insert(part, size);
    if (part == parts() - 1) {
        // Appended, as a new last section is.
        _separators.append(separator);
        _partOf.insert(separator.row, part);
    } else {
        _separators.insert(part - 1, separator);
        // Every separator from here on has moved up by one part, so its number is written again;
        // appending avoids this pass.
        for (int k = part; k < parts(); ++k)
            _partOf.insert(_separators.at(k - 1).row, k);
    }
    _named.insert(separator.name, separator.row);
}

void MenuRowIndex::removePart(int part)
{
    // Copied, because the entry is still needed for the lookups and is then removed from the list.
    const Separator separator = _separators.at(part - 1);
    _named.remove(separator.name, separator.row);
    _partOf.remove(separator.row);
    _sizes.erase(part);
    _separators.removeAt(part - 1);
    for (int k = part; k < parts(); ++k)
        _partOf.insert(_separators.at(k - 1).row, k);
}

} // namespace varnel
