#pragma once

// Fonts for the widgets that the library gives a style sheet of their own; not part
// of the library's API.

#include "varnel/global.h"

class QWidget;

namespace varnel::detail {

/// Whether Qt passes `widget` by when fonts come down from its parent, where an
/// unmarked widget in its place would take them: the widget is marked as styled by a
/// sheet (its own, or an ancestor's) and its parent is not. Without an application
/// sheet that is a widget carrying a sheet of its own under one that carries none. A
/// window takes its font from the application (from its parent only where it has
/// Qt::WA_WindowPropagation): one carrying a sheet of its own takes fonts so where the
/// application has no sheet.
VARNEL_EXPORT bool takesFontsAsUnstyled(const QWidget *widget);

/// Resolves `widget`'s font again as Qt does for a widget that no sheet marks: the
/// attributes set on it over its parent's font (the application's, for a window). A
/// font rule of a sheet still applies on top. A change comes as the widget's own
/// FontChange.
VARNEL_EXPORT void resolveFontAsUnstyled(QWidget *widget);

/// Resolves every widget under `widget` again as resolveFontAsUnstyled() does,
/// parents before their children. Qt hands the font it gives a marked widget on to
/// none of its marked children, which keep the font they had.
VARNEL_EXPORT void handFontDown(QWidget *widget);

/// Keeps `widget`, which carries a style sheet of its own, and every widget under it
/// taking fonts as widgets without a sheet do: from the parent, whenever the parent's
/// font (its own or the application's) or the widget's own font changes, so that
/// they end as widgets built afterwards. A font that a host set on one of them keeps
/// the attributes it set. Where an application sheet marks the parent too, Qt's own
/// way for styled widgets holds. Calling it again for the same widget does nothing.
VARNEL_EXPORT void followFontAsUnstyled(QWidget *widget);

} // namespace varnel::detail
