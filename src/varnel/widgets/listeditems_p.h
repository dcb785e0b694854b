#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include "varnel/widgets/sizetree_p.h"

#include <vector>

class QAbstractItemModel;

namespace varnel {

/// Where the items a combo box listed at one opening stand now. It follows the
/// model's row insertions, removals and moves, so that an entry takes its own item
/// whatever rows came or went since, in a number of steps that grows with the log of
/// the items, not with them: a persistent index per item would have the model move
/// every one of them at each row it gains or loses.
class ListedItems final : public QObject
{
public:
    /// The `count` rows under `root` of `model`, as they are now.
    ListedItems(QAbstractItemModel *model, const QModelIndex &root, int column, int count,
                QObject *parent = nullptr);
    ~ListedItems() override;

    /// The present row of the item listed at row `listed`, or -1 once it is gone or
    /// when `model` and `root` are no longer those the items were listed from.
    int rowOf(int listed, const QAbstractItemModel *model, const QModelIndex &root) const;

private:
    // The listed items in their present order, each with the rows of other items in
    // front of it. Slot 2r counts the other rows in front of the listed item of rank
    // r (slot 2n: those after the last), slot 2r + 1 is 1 while that item is there.
    // Their running sums give an item's row and the slot a row is in.
    void inserted(int first, int count);
    void removed(int first, int last);
    void moved(bool fromHere, int first, int last, bool toHere, int at);
    void holdPlaces();
    void takePlaces();
    void reset();

    std::vector<int> presentRows() const;
    void placeAt(const std::vector<int> &rows, int total);

    QPointer<QAbstractItemModel> _model;
    QPersistentModelIndex _root;
    bool _rootValid;
    int _column;
    std::vector<int> _rank;
    SizeTree _slots;
    // Persistent indexes made for the length of one layout change only.
    std::vector<QPersistentModelIndex> _held;
};

} // namespace varnel
