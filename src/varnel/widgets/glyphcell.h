#pragma once

#include "varnel/global.h"

#include <QStyledItemDelegate>

namespace varnel {

/// An item delegate that renders each item's display text as rich text (HTML), with
/// the item's icon at its left. Nothing is cached: every size hint and every paint
/// lays out a text document of its own, so one delegate serves any number of rows.
///
/// When its parent is a QTreeView, the size hint of a column-0 item includes one
/// indentation per level (a top-level item gets one) and widens column 0 of that
/// tree to it; column 0 is never narrowed.
///
/// The style's item panel shows the item's state (selection, hover, alternate
/// rows); text that the HTML does not colour is drawn in the view's text colour, or
/// its highlighted-text colour on a selected item, as a QListWidget draws it (a
/// disabled item keeps the enabled colours), and the icon always in its normal mode.
class VARNEL_EXPORT QHtmlStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    /// May widen column 0 of the parent tree view (see the class comment).
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace varnel
