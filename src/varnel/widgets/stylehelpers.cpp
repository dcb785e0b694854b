#include "varnel/widgets/stylehelpers.h"

#include <QMetaObject>

namespace varnel {

QString styleSheetClassName(const QMetaObject *metaObject)
{
    if (!metaObject)
        return QString();
    return QString::fromLatin1(metaObject->className()).replace(QLatin1String("::"), QLatin1String("--"));
}

} // namespace varnel
