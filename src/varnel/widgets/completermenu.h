#pragma once

#include "varnel/global.h"
#include "varnel/widgets/orbilist.h"

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace varnel {

/// The completion list of a QFieldrix: a rounded menu whose rows are plain texts read
/// from a completion model, shown as a tool-tip window that neither takes the keyboard
/// focus nor closes on a click elsewhere, a pop-up of the window that holds the focus
/// when it shows (the edit's). It stays up until it is hidden, or until a row is
/// clicked, which closes it and reports the row by its text, then by the model index
/// it came from. Made without a parent; its owner deletes it.
class VARNEL_EXPORT CompleterMenu : public QOrbilist
{
    Q_OBJECT

public:
    CompleterMenu();
    ~CompleterMenu() override;

    /// Reads the model's top-level rows at `column` (display texts and indexes).
    /// Returns false, leaving rows, selection, size and place alone, when the menu is
    /// visible and the texts equal items(); otherwise shows them with setItems() and
    /// returns true. The indexes are refreshed either way. Null is refused with
    /// TypeError.
    bool setCompletion(const QAbstractItemModel *model, int column = 0);

    /// Replaces every row by the texts, each sized as a menu row. indexes() is left
    /// as it is, so a clicked row beyond it reports its text only.
    void setItems(const QStringList &items);

    /// The texts shown, in row order, as last given to setItems().
    QStringList items() const;
    /// Entry i is the index of row i read by the last setCompletion(); an index whose
    /// model has since been reset or lost the row is invalid.
    QList<QModelIndex> indexes() const;

    /// The text of the first selected row; a null string when no row is selected.
    QString selectedItem() const;

    /// The list, whose keyboard the owning edit drives.
    using QOrbilist::_view;

Q_SIGNALS:
    /// A row was clicked; the menu has closed by now.
    void activated(const QString &text);
    /// Right after activated(), when the clicked row has a recorded index.
    void indexActivated(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;
    void _itemClicked(QListWidgetItem *item) override;

private:
    QStringList _items;
    // Persistent, so that a click after the model changed never hands out a stale index.
    QList<QPersistentModelIndex> _indexes;
};

} // namespace varnel
