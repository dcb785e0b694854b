#include "varnel/widgets/arborglance.h"

#include <QHeaderView>

namespace varnel {

QArborglance::QArborglance(QWidget *parent)
    : QTreeView(parent)
    , _styledItemDelegate(new QHtmlStyledItemDelegate(this))
{
    setItemDelegate(_styledItemDelegate);
    header()->setStretchLastSection(true);
    setFrameStyle(QFrame::NoFrame);
    // Rows that lay out taller HTML are taller.
    setUniformRowHeights(false);
}

QArborglance::~QArborglance() = default;

} // namespace varnel
