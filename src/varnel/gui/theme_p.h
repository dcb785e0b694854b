#pragma once

// Internals of the theme; not part of the library's API.

#include "varnel/global.h"

#include <QIcon>
#include <QIconEngine>
#include <QString>

class QColor;
class QPixmap;
class QSize;

namespace varnel::detail {

/// Whether the theme has an icon of that name.
VARNEL_EXPORT bool isThemeIconName(const QString &name);

/// The theme's icon of that name drawn in `colour` rather than the theme's text
/// colour, for a glyph that stands on a background the theme does not give (the
/// margin of an editor, whose scheme the host chooses); a null icon for a name the
/// set lacks.
VARNEL_EXPORT QIcon themeIconIn(const QString &name, const QColor &colour);

/// The theme's icon of that name in `colour`, `size` device-independent pixels at
/// `dpr`, dimmed when `disabled`. Rendered once for each of these and kept in Qt's
/// pixmap cache: rendering an icon costs far more than drawing it, and a glyph that
/// follows what it stands on is asked for on every paint. Null for an unknown name.
VARNEL_EXPORT QPixmap themeIconPixmap(const QString &name, const QColor &colour, const QSize &size, qreal dpr,
                                      bool disabled = false);

/// An engine for the theme's icon of one name, drawn in the colour that ink() gives
/// as each paint asks for it, from pixmaps rendered once per colour and size. A
/// disabled icon is drawn at 40% opacity.
class VARNEL_EXPORT ThemeIconEngine : public QIconEngine
{
public:
    explicit ThemeIconEngine(const QString &name);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;

    /// The icon's name in the theme.
    QString name() const { return _name; }

protected:
    /// The colour of the icon drawn in `mode` now; a disabled icon is asked for its
    /// enabled colour, which it dims.
    virtual QColor ink(QIcon::Mode mode) const = 0;

private:
    QString _name;
};

} // namespace varnel::detail
