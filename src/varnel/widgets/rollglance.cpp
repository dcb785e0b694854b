/*
 * Builds a list view that creates its HTML delegate as a child, then installs it.
 */
#include "varnel/widgets/rollglance.h"

namespace varnel {

QRollglance::QRollglance(QWidget *parent)
    : QListView(parent)
    , _styledItemDelegate(new QHtmlStyledItemDelegate(this))
{
    setItemDelegate(_styledItemDelegate);
    setFrameStyle(QFrame::NoFrame);
}

QRollglance::~QRollglance() = default;

} // namespace varnel
