/*
 * Ignores the rows-in-view hint by default, so only highlighters that use it need override it.
 */
#include "varnel/gui/glossmarkinterface.h"

namespace varnel {

QGlossmarkInterface::QGlossmarkInterface(QObject *parent)
    : QObject(parent)
{ }

QGlossmarkInterface::~QGlossmarkInterface() = default;

void QGlossmarkInterface::_setRowsInView(int first, int end)
{
    Q_UNUSED(first);
    Q_UNUSED(end);
}

} // namespace varnel
