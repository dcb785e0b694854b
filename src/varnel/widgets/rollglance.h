#pragma once

#include "varnel/global.h"
#include "varnel/widgets/glyphcell.h"

#include <QListView>

namespace varnel {

/// A frameless list view whose items render their display text as HTML through a
/// QHtmlStyledItemDelegate of its own.
class VARNEL_EXPORT QRollglance : public QListView
{
    Q_OBJECT

public:
    explicit QRollglance(QWidget *parent = nullptr);
    ~QRollglance() override;

private:
    // Owned by the view as its Qt child; stays alive even if another delegate is
    // installed later.
    QHtmlStyledItemDelegate *_styledItemDelegate;
};

} // namespace varnel
