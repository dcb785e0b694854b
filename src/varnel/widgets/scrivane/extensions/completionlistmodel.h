#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extensions/completionitem.h"

#include <QAbstractListModel>
#include <QList>

namespace varnel {

/// The completion proposals as a flat, single-column list, one row per item in the
/// host's order.
///
/// Qt::DisplayRole gives an item's label, Qt::DecorationRole its icon (no value when
/// it has none) and Qt::UserRole the item itself as a QCodeCompletionItemPtr; every
/// other role gives no value. setItems() and clear() are always full model resets,
/// also when nothing changes.
class VARNEL_EXPORT CompletionListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit CompletionListModel(QObject *parent = nullptr);
    ~CompletionListModel() override;

    /// The number of items; parent is not consulted.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    /// Replaces all items with these, in this order. A null item is refused with
    /// TypeError before anything changes.
    void setItems(const QList<QCodeCompletionItemPtr> &items);
    void clear();

private:
    QList<QCodeCompletionItemPtr> _items;
};

} // namespace varnel
