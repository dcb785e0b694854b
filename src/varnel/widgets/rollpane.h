#pragma once

#include "varnel/global.h"
#include "varnel/widgets/glyphcell.h"

#include <QListWidget>

namespace varnel {

/// A frameless list widget whose items render their display text as HTML through a
/// QHtmlStyledItemDelegate of its own.
class VARNEL_EXPORT QRollpane : public QListWidget
{
    Q_OBJECT

public:
    explicit QRollpane(QWidget *parent = nullptr);
    ~QRollpane() override;

private:
    // Owned by the view as its Qt child; stays alive even if another delegate is
    // installed later.
    QHtmlStyledItemDelegate *_styledItemDelegate;
};

} // namespace varnel
