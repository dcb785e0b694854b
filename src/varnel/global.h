#pragma once

#include <QtCore/qglobal.h>

#if defined(VARNEL_BUILDING_LIBRARY)
#define VARNEL_EXPORT Q_DECL_EXPORT
#else
#define VARNEL_EXPORT Q_DECL_IMPORT
#endif

/// Marks a declaration deprecated since a version, with a reason.
#define VARNEL_DEPRECATED(since, reason) [[deprecated("since " since ": " reason)]]
