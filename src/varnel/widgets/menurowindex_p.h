#pragma once

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "varnel/widgets/sizetree_p.h"

class QListWidget;
class QListWidgetItem;

namespace varnel {

/// What a rounded menu looks up among the rows of its list without walking them:
/// where each separator row stands and which rows carry each action. It follows
/// every change of the list's model (the menu's own insertions and removals, Qt's
/// list operations that a derived menu makes itself, sorting, clearing, changed row
/// data), so that each answer is the one a walk over the rows would give.
class MenuRowIndex final : public QObject
{
public:
    explicit MenuRowIndex(QListWidget *list);
    ~MenuRowIndex() override;

    /// The first separator row whose text is `name`, or -1.
    int separatorRow(const QString &name) const;
    /// The first separator row below `row` (from -1 up), or the row count if none.
    int nextSeparatorRow(int row) const;
    /// The texts of the separator rows, in row order.
    QStringList separatorNames() const;
    /// The rows whose action data is `key`, in no particular order.
    QList<QListWidgetItem *> rowsOf(const QObject *key) const;

private:
    // The rows are cut into parts: part 0 holds the rows in front of the first
    // separator row, part k > 0 the k-th separator row and the rows below it up
    // to the next one. Only the parts' sizes are kept, in a Fenwick tree, so that
    // a part's first row and the part holding a row take log(parts) steps.
    struct Separator
    {
        QListWidgetItem *row = nullptr;
        QString name;
    };

    void rebuild();
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void dataChanged(int first, int last, const QList<int> &roles);

    // The separator bookkeeping for one row entering or leaving at `row`.
    void countInserted(int row, QListWidgetItem *item);
    void countRemoved(int row);
    void track(QListWidgetItem *item);
    void untrack(QListWidgetItem *item);

    int parts() const { return _sizes.count(); }
    void insertPart(int part, const Separator &separator, int size);
    void removePart(int part);

    QPointer<QListWidget> _list;
    // Part sizes, part 0 first.
    SizeTree _sizes;
    // The separator heading each part from 1 on: _separators[k - 1] heads part k.
    QList<Separator> _separators;
    QHash<const QListWidgetItem *, int> _partOf;
    QMultiHash<QString, QListWidgetItem *> _named;
    // Every row with action data, both ways.
    QMultiHash<const QObject *, QListWidgetItem *> _rowsByKey;
    QHash<const QListWidgetItem *, const QObject *> _keyOf;
};

} // namespace varnel
