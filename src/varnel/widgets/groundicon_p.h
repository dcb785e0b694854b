#pragma once

// Glyphs the library chooses and draws on its own widgets, in the colour of what they
// stand on; not part of the library's API.

#include "varnel/global.h"

#include <QIcon>
#include <QString>

class QColor;
class QStyleOptionViewItem;
class QWidget;

namespace varnel::detail {

/// What a glyph stands on in the widget that draws it, which decides the palette role
/// it is drawn in. A style sheet's `color` sets all of these roles.
enum class IconGround {
    /// The widget's own background: WindowText.
    Window,
    /// A button: ButtonText on the panel that the style draws for it (a button at
    /// rest, or a flat one hovered, pressed or checked), WindowText where the style
    /// draws none and the glyph stands on the window behind it (a flat one at rest).
    Button,
};

/// The colour of a glyph on `ground` in `widget` as the widget paints now, from its
/// palette's Active or Inactive group (Disabled for QIcon::Disabled).
VARNEL_EXPORT QColor groundInk(const QWidget *widget, IconGround ground, QIcon::Mode mode = QIcon::Normal);

/// The theme's icon of that name, drawn in groundInk() of `widget` each time it is
/// drawn, so that it reads on what it stands on after any palette or sheet change;
/// once the widget is gone, in the theme's text colour. A null icon for a name the
/// theme lacks.
VARNEL_EXPORT QIcon groundIcon(const QString &name, const QWidget *widget, IconGround ground);

/// The colour in which the view of `option` (its widget) draws the text of a row in
/// the option's state, as if enabled: Text, or HighlightedText on a selected row, or
/// what a style sheet's ::item rules give, which the view's palette does not carry.
VARNEL_EXPORT QColor rowInk(const QStyleOptionViewItem &option);

/// The theme's icon of that name for one of the library's own actions, one icon per
/// name: a rounded menu that shows the action draws it in its rows' text colour
/// (rowInk()); anywhere else it is drawn in the theme's text colour.
VARNEL_EXPORT QIcon actionGlyph(const QString &name);

/// The name of the actionGlyph() that `icon` is (a copy of); null for any other icon.
VARNEL_EXPORT QString actionGlyphName(const QIcon &icon);

} // namespace varnel::detail
