#pragma once

#include "varnel/global.h"

#include <QString>
#include <QStringView>

struct QMetaObject;

namespace varnel {

/// The class name as Qt style-sheet selectors match it: a namespaced class's "::"
/// becomes "--" ("varnel::MenuActionListWidget" gives "varnel--MenuActionListWidget").
VARNEL_EXPORT QString styleSheetClassName(const QMetaObject *metaObject);

/// The same for one of the library's own classes named without its namespace, for
/// style sheets that address a class whose meta-object is not at hand ("QFieldrix"
/// gives "varnel--QFieldrix"). Throws ValueError for a name that is not a plain
/// class name.
VARNEL_EXPORT QString libraryStyleSheetClassName(QStringView className);

} // namespace varnel
