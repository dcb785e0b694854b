#pragma once

#include "varnel/global.h"

#include <QString>

struct QMetaObject;

namespace varnel {

/// The class name as Qt style-sheet selectors match it: a namespaced class's "::"
/// becomes "--" ("varnel::MenuActionListWidget" gives "varnel--MenuActionListWidget").
VARNEL_EXPORT QString styleSheetClassName(const QMetaObject *metaObject);

} // namespace varnel
