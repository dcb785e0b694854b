#include "varnel/gui/glossmarkinterface.h"

namespace varnel {

QGlossmarkInterface::QGlossmarkInterface(QObject *parent)
    : QObject(parent)
{ }

QGlossmarkInterface::~QGlossmarkInterface() = default;

} // namespace varnel
