#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>

#include <memory>

class QItemSelection;
class QListWidgetItem;
class QObject;

namespace varnel {

class MenuActionListWidget;

/// What assistive technologies read of a rounded menu's list. Its children are the
/// list's rows, a child's index being its row; a hidden row reads as invisible, as
/// QMenu's entry of an invisible action does. Rows that stand for a separator, an
/// action or a sub-menu read as QMenu's entries: separator or menu item, with the
/// action's checkable, checked and enabled states, a sub-menu row with the sub-menu
/// as its child, and Press or ShowMenu as their action. Rows without menu data (the
/// completion menu's plain texts) stay list items.
///
/// The menu's current row is the list's current row while it is selected, as the menu
/// keyboard counts it; it alone reads as focused, and becoming it is announced with a
/// Focus event, as QMenu announces its active action. Selections are announced as
/// Qt's list view announces them, at the rows' own indexes.
class MenuListAccessible : public QAccessibleWidget
{
public:
    explicit MenuListAccessible(MenuActionListWidget *list);
    ~MenuListAccessible() override;

    /// Makes every rounded menu's list read through this class. Installed once, by the
    /// first list built, before anything can ask for that list's interface.
    static void install();

    /// @{ Called by the list after its selection or its current row changed: announce
    /// the change of selection, and the menu's current row when it is a new one and
    /// the list has the focus.
    static void selectionChanged(MenuActionListWidget *list, const QItemSelection &selected,
                                 const QItemSelection &deselected);
    static void currentRowChanged(MenuActionListWidget *list);
    /// @}

    QAccessibleInterface *focusChild() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    MenuActionListWidget *list() const;
    QAccessibleInterface *rowInterface(int row) const;
    void forgetRows(int first, int last);
    void forgetAllRows();

    // Each row's registered interface. Qt's cache owns them; they are deleted with
    // their rows, so that a row made later at the same address never gets a stale one.
    mutable QHash<const QListWidgetItem *, QAccessible::Id> _rowIds;
    // Receives the list's model signals; goes with this interface.
    std::unique_ptr<QObject> _modelWatcher;
    // The menu's current row last announced or found, to announce each one once.
    QPersistentModelIndex _currentRow;
};

} // namespace varnel
