#pragma once

#include "varnel/global.h"
#include "varnel/widgets/glyphcell.h"

#include <QTreeView>

namespace varnel {

/// A frameless tree view whose items render their display text as HTML through a
/// QHtmlStyledItemDelegate of its own. Its last column stretches, and each row is as
/// tall as its own content; column 0 widens to the widest item measured so far.
class VARNEL_EXPORT QArborglance : public QTreeView
{
    Q_OBJECT

public:
    explicit QArborglance(QWidget *parent = nullptr);
    ~QArborglance() override;

private:
    // Owned by the view as its Qt child; stays alive even if another delegate is
    // installed later.
    QHtmlStyledItemDelegate *_styledItemDelegate;
};

} // namespace varnel
