#pragma once

// Internals of the theme; not part of the library's API.

#include "varnel/global.h"

#include <QIcon>

class QColor;
class QString;

namespace varnel::detail {

/// The theme's icon of that name drawn in `colour` rather than the theme's text
/// colour, for a glyph that stands on a background the theme does not give (the
/// margin of an editor, whose scheme the host chooses); a null icon for a name the
/// set lacks.
VARNEL_EXPORT QIcon themeIconIn(const QString &name, const QColor &colour);

} // namespace varnel::detail
