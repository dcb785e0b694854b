/*
 * Builds a list widget that creates its HTML delegate as a child, then installs it.
 */
#include "varnel/widgets/rollpane.h"

namespace varnel {

QRollpane::QRollpane(QWidget *parent)
    : QListWidget(parent)
    , _styledItemDelegate(new QHtmlStyledItemDelegate(this))
{
    setItemDelegate(_styledItemDelegate);
    setFrameStyle(QFrame::NoFrame);
}

QRollpane::~QRollpane() = default;

} // namespace varnel
