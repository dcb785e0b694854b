/*
 * Keeps track of the current rows of a fixed set of items while the model inserts, removes, moves
 * or sorts rows, so that rowOf() can answer without searching the model. The rows under the root
 * are cut into 2n + 1 slots: even slots count the other rows between items, odd slots are the
 * items, with size 1, or 0 once gone. _rank maps an item's number to its place among the odd
 * slots. Inserts and removals adjust slot sizes, while moves within the root, layout changes and
 * resets rebuild everything through placeAt().
 */
#include "varnel/widgets/listeditems_p.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace varnel {

ListedItems::ListedItems(QAbstractItemModel *model, const QModelIndex &root, int column, int count,
                         QObject *parent)
    : QObject(parent)
    , _model(model)
    , _root(root)
    , _rootValid(root.isValid())
    , _column(column)
{
    // Item i starts at row i with all gaps empty, and a negative count is treated as no items.
    const int n = std::max(count, 0);
    _rank.resize(size_t(n));
    std::iota(_rank.begin(), _rank.end(), 0);
    std::vector<int> listed(_rank.size());
    std::iota(listed.begin(), listed.end(), 0);
    placeAt(listed, n);

    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (parent == _root)
                    inserted(first, last - first + 1);
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (parent == _root)
                    removed(first, last);
            });
    connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &from, int first, int last, const QModelIndex &to, int at) {
                moved(from == _root, first, last, to == _root, at);
            });
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &ListedItems::holdPlaces);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ListedItems::takePlaces);
    connect(model, &QAbstractItemModel::modelReset, this, &ListedItems::reset);
}

ListedItems::~ListedItems() = default;

int ListedItems::rowOf(int listed, const QAbstractItemModel *model, const QModelIndex &root) const
{
    // A root that has become invalid since construction would compare equal to the invalid index
    // of the top level, so its validity is compared as well.
    if (!_model || _model != model || _root != root || _root.isValid() != _rootValid)
        return -1;
    if (listed < 0 || size_t(listed) >= _rank.size())
        return -1;
    const int item = 2 * _rank[size_t(listed)] + 1;
    return _slots.sizeOf(item) ? _slots.startOf(item) : -1;
}

void ListedItems::inserted(int first, int count)
{
    // New rows join the other rows in front of the item at `first`, or those after
    // the last one.
    const int slot = first >= _slots.total() ? _slots.count() - 1 : _slots.rangeAt(first);
    // An item's slot must stay at size 0 or 1, so the new rows go to the gap before it. With sizes
    // {0, 1, 0, 1, 0}, two rows inserted at row 1 hit slot 3 and grow slot 2, which takes the
    // second item from row 1 to row 3.
    _slots.add(slot % 2 ? slot - 1 : slot, count);
}

void ListedItems::removed(int first, int last)
{
    // Goes backwards because each removal shifts the rows behind it, so a forward walk would skip
    // some. An item's slot drops to 0 and later inserts never grow it again: a removed item stays
    // gone.
    for (int row = std::min(last, _slots.total() - 1); row >= first; --row)
        _slots.add(_slots.rangeAt(row), -1);
}

void ListedItems::moved(bool fromHere, int first, int last, bool toHere, int at)
{
    const int count = last - first + 1;
    if (fromHere && !toHere) {
        removed(first, last);
        return;
    }
    if (toHere && !fromHere) {
        inserted(at, count);
        return;
    }
    if (!fromHere)
        return;
    // Within the rows listed: the order of the items may change, so they are placed
    // anew. The moved rows land in front of `at`, counted before the move.
    std::vector<int> present = presentRows();
    // Moving rows 1 to 2 in front of row 5 gives target 5 - 2 = 3: rows 3 and 4 fall to 1 and 2,
    // and the moved ones become 3 and 4. Moving rows 4 to 5 in front of row 1 keeps target 1, and
    // rows 1 to 3 rise to 3 to 5.
    const int target = at > last ? at - count : at;
    for (int &row : present) {
        if (row < 0)
            continue;
        if (row >= first && row <= last)
            row = target + row - first;
        else if (at > last && row > last && row < at)
            row -= count;
        else if (at < first && row >= at && row < first)
            row += count;
    }
    placeAt(present, _slots.total());
}

void ListedItems::holdPlaces()
{
    // Sorting and the like: only the model knows where each row goes, so it is asked
    // through persistent indexes made for this change alone.
    _held.clear();
    if (!_model)
        return;
    _held.reserve(_rank.size());
    // A gone item gets an invalid index, which keeps _held aligned with the item numbers and
    // leaves the item gone in takePlaces().
    for (const int row : presentRows())
        _held.emplace_back(row >= 0 ? _model->index(row, _column, _root) : QModelIndex());
}

void ListedItems::takePlaces()
{
    // The sizes differ when holdPlaces() has not filled _held for this change; the old placement
    // is then kept.
    if (!_model || _held.size() != _rank.size())
        return;
    std::vector<int> present(_held.size(), -1);
    for (size_t i = 0; i < _held.size(); ++i) {
        const QPersistentModelIndex &place = _held[i];
        // A row that now sits under another parent counts as gone.
        if (place.isValid() && place.parent() == _root)
            present[i] = place.row();
    }
    _held.clear();
    placeAt(present, _model->rowCount(_root));
}

void ListedItems::reset()
{
    // No row can be matched across a reset, so all items become gone and the model's rows all fall
    // into the last gap.
    placeAt(std::vector<int>(_rank.size(), -1), _model ? _model->rowCount(_root) : 0);
}

std::vector<int> ListedItems::presentRows() const
{
    std::vector<int> present(_rank.size());
    for (size_t i = 0; i < _rank.size(); ++i) {
        const int item = 2 * _rank[i] + 1;
        present[i] = _slots.sizeOf(item) ? _slots.startOf(item) : -1;
    }
    return present;
}

// Rebuilds ranks and slots from each item's row, -1 meaning gone. Rows {4, -1, 1} with a total of
// 6 rank item 2 first, item 0 second and item 1 last, and give sizes {1, 1, 2, 1, 0, 0, 1}, which
// add up to 6.
void ListedItems::placeAt(const std::vector<int> &rows, int total)
{
    // The items ranked by their rows, those gone last.
    const size_t n = _rank.size();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const auto key
        = [&rows](int i) { return rows[size_t(i)] < 0 ? std::numeric_limits<int>::max() : rows[size_t(i)]; };
    std::stable_sort(order.begin(), order.end(), [&key](int a, int b) { return key(a) < key(b); });

    std::vector<int> sizes(2 * n + 1, 0);
    int previous = -1;
    for (size_t rank = 0; rank < n; ++rank) {
        const int i = order[rank];
        const int row = rows[size_t(i)];
        _rank[size_t(i)] = int(rank);
        // A gone item's -1 never exceeds `previous`, so its gap and its own slot stay 0. The same
        // test drops a second item that claims a row already taken.
        if (row <= previous)
            continue; // gone
        sizes[2 * rank] = row - previous - 1;
        sizes[2 * rank + 1] = 1;
        previous = row;
    }
    sizes[2 * n] += std::max(total - previous - 1, 0);
    _slots.assign(std::move(sizes));
}

} // namespace varnel
