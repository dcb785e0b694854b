#pragma once

#include "varnel/global.h"
#include "varnel/gui/theme.h"

#include <QString>

namespace varnel {

/// The palette a style sheet is built from: the theme's own, with its light() and
/// dark() instances.
using Palette = QThemePalette;

/// The colour text of one palette entry (`&Palette::COLOR_ACCENT_3`), checked: throws
/// KeyError naming the entry when the palette leaves it empty, ValueError when its
/// text is not a colour.
VARNEL_EXPORT QString paletteColor(const Palette &palette, QString Palette::*entry);

/// A complete Qt style sheet for the common Qt widgets in the palette's colours:
/// windows, frames and labels, buttons, check boxes, line edits, spin boxes, combo
/// boxes, menus and menu bars, tool bars, tool tips, item views and their headers,
/// scroll bars, sliders, progress bars, tabs, group boxes, splitters and dock
/// widgets. Throws like paletteColor() for an entry it reads.
VARNEL_EXPORT QString baseStyleSheet(const Palette &palette);

} // namespace varnel
