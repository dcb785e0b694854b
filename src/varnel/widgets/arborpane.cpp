#include "varnel/widgets/arborpane.h"

#include <QHeaderView>

namespace varnel {

QArborpane::QArborpane(QWidget *parent)
    : QTreeWidget(parent)
    , _styledItemDelegate(new QHtmlStyledItemDelegate(this))
{
    setItemDelegate(_styledItemDelegate);
    header()->setStretchLastSection(true);
    setFrameStyle(QFrame::NoFrame);
    // Rows that lay out taller HTML are taller.
    setUniformRowHeights(false);
}

QArborpane::~QArborpane() = default;

} // namespace varnel
