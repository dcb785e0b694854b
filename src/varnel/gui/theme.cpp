/*
 * Keeps one light-or-dark state for the application and turns named SVG resources into icons
 * coloured to match it. An icon request checks the name and wraps it with a colour in an icon
 * engine; the SVG is recoloured and rendered only when something paints or asks for a pixmap, and
 * rendered pixmaps go through Qt's global cache. A theme icon keeps the colour it was made with,
 * so a change of palette reaches a widget only when it fetches the icon again. The binding at the
 * end does that by listening to the theme's change signal and passing a fresh icon to the widget's
 * setter.
 */
#include "varnel/gui/theme.h"

#include "varnel/errors.h"
#include "varnel/gui/applicationpalette_p.h"
#include "varnel/gui/theme_p.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace varnel {

namespace {

// Where the build puts the icon set's SVGs, each under the theme's name for it.
const QString ICON_FOLDER = QStringLiteral(":/varnel/_rc/icons/");

// The QPointer clears itself when the application object deletes the theme it owns, so later
// callers see null rather than a dangling pointer.
QPointer<QTheme> &themeInstance()
{
    static QPointer<QTheme> theme;
    return theme;
}

// A name reaches the resource folder only as a plain file name.
bool isIconName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(name).hasMatch();
}

// The SVG text of a named icon, read once; empty for a name the set lacks (misses
// are not kept, so arbitrary names cannot grow the cache).
QByteArray iconSource(const QString &name)
{
    static QHash<QString, QByteArray> sources;
    const auto found = sources.constFind(name);
    if (found != sources.constEnd())
        return *found;
    QByteArray svg;
    QFile file(ICON_FOLDER + name + QLatin1String(".svg"));
    // The name is checked before the file is opened, so a rejected name falls through to the empty
    // result.
    if (isIconName(name) && file.open(QIODevice::ReadOnly))
        svg = file.readAll();
    if (!svg.isEmpty())
        sources.insert(name, svg);
    return svg;
}

// The SVG of a named icon with its strokes and fills in `colour`; empty for a name the
// set lacks.
QByteArray colouredSource(const QString &name, const QColor &colour)
{
    // This copy shares its data with the cache until the replacement detaches it, so the cached
    // text keeps its placeholder for the next colour.
    QByteArray svg = iconSource(name);
    // The set strokes and fills with currentColor, which the renderer has no value for.
    svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
    return svg;
}

// Dimming multiplies the painter's own opacity, so a painter already at 0.5 draws a disabled icon
// at 0.2; save and restore keep that from leaking to the caller.
void renderSource(QPainter *painter, const QRectF &rect, const QByteArray &svg, bool disabled)
{
    QSvgRenderer renderer(svg);
    painter->save();
    if (disabled)
        painter->setOpacity(painter->opacity() * 0.4);
    renderer.render(painter, rect);
    painter->restore();
}

// The theme's icon in one colour, whatever it is drawn on.
class FixedInkEngine : public detail::ThemeIconEngine
{
public:
    FixedInkEngine(const QString &name, const QColor &colour)
        : ThemeIconEngine(name)
        , _colour(colour)
    { }

    QIconEngine *clone() const override { return new FixedInkEngine(name(), _colour); }

protected:
    // The mode makes no difference here; dimming for the disabled mode is done by the base class.
    QColor ink(QIcon::Mode) const override { return _colour; }

private:
    QColor _colour;
};

} // namespace

// The values fill the struct by position: six backgrounds, four texts, three accents. Reordering
// the fields means reordering both palettes.
QThemePalette QThemePalette::light()
{
    return {
        QStringLiteral("#FFFFFF"), QStringLiteral("#F7F7F8"), QStringLiteral("#EEEEF0"),
        QStringLiteral("#E2E2E6"), QStringLiteral("#D0D0D6"), QStringLiteral("#B8B8C0"),
        QStringLiteral("#1E1E22"), QStringLiteral("#4A4A52"), QStringLiteral("#7A7A84"),
        QStringLiteral("#A8A8B0"), QStringLiteral("#E6F0FC"), QStringLiteral("#C7DDF7"),
        QStringLiteral("#2F7BD9"),
    };
}

QThemePalette QThemePalette::dark()
{
    return {
        QStringLiteral("#2B2D30"), QStringLiteral("#323438"), QStringLiteral("#393B40"),
        QStringLiteral("#43454A"), QStringLiteral("#4E5157"), QStringLiteral("#5E6167"),
        QStringLiteral("#DFE1E5"), QStringLiteral("#B4B8BF"), QStringLiteral("#868A91"),
        QStringLiteral("#6F737A"), QStringLiteral("#2D3A4C"), QStringLiteral("#34547C"),
        QStringLiteral("#4A8FE0"),
    };
}

QTheme::QTheme(QObject *parent)
    : QObject(parent)
    , _dark(detail::ApplicationPaletteWatcher::isDark())
{
    if (auto *watcher = detail::ApplicationPaletteWatcher::instance()) {
        // With the theme as context, Qt drops the connection when the theme is destroyed, so the
        // lambda never runs on a dead object.
        _followsPalette = connect(watcher, &detail::ApplicationPaletteWatcher::changed, this,
                                  [this] { _applyDark(detail::ApplicationPaletteWatcher::isDark()); });
    }
}

QTheme *QTheme::instance()
{
    QPointer<QTheme> &theme = themeInstance();
    if (!theme)
        theme = new QTheme(QCoreApplication::instance());
    return theme;
}

QTheme *QTheme::instanceIfExists()
{
    return themeInstance();
}

QThemePalette QTheme::palette() const
{
    return _dark ? QThemePalette::dark() : QThemePalette::light();
}

bool QTheme::isDark() const
{
    return _dark;
}

void QTheme::setDark(bool dark)
{
    // This comes before the comparison in _applyDark(), so even a call that repeats the current
    // value ends the following.
    disconnect(_followsPalette); // the host has chosen
    _applyDark(dark);
}

void QTheme::_applyDark(bool dark)
{
    if (_dark == dark)
        return;
    // The state is set before the signal, because slots fetch icons and palettes at once and must
    // get the new ones.
    _dark = dark;
    Q_EMIT changed();
}

QIcon QTheme::icon(const QString &name) const
{
    return detail::themeIconIn(name, QColor::fromString(palette().COLOR_TEXT_1));
}

bool detail::isThemeIconName(const QString &name)
{
    return !iconSource(name).isEmpty();
}

QIcon detail::themeIconIn(const QString &name, const QColor &colour)
{
    // An unknown name has to give a null QIcon here; one holding an engine would not be null, yet
    // would draw nothing.
    if (!isThemeIconName(name))
        return QIcon();
    return QIcon(new FixedInkEngine(name, colour));
}

QPixmap detail::themeIconPixmap(const QString &name, const QColor &colour, const QSize &size, qreal dpr,
                                bool disabled)
{
    // The size is scaled to device pixels and rounded: 16x16 at a ratio of 1.25 gives 20x20.
    const QSize pixels(qRound(size.width() * dpr), qRound(size.height() * dpr));
    if (pixels.isEmpty() || !isThemeIconName(name))
        return QPixmap();
    const QString key = QStringLiteral("varnel-icon/%1/%2/%3x%4@%5/%6")
                            .arg(name, colour.name(QColor::HexArgb))
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(dpr)
                            .arg(disabled ? 'd' : 'n');
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(pixels);
        // A new pixmap's contents are undefined, and the SVG need not cover all of it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // The pixmap's ratio is still 1 here, so the target rectangle is in device pixels.
        renderSource(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)), colouredSource(name, colour), disabled);
        painter.end();
        QPixmapCache::insert(key, pixmap);
    }
    // The ratio is set after the cache step, so hits and fresh renderings both get it.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

detail::ThemeIconEngine::ThemeIconEngine(const QString &name)
    : _name(name)
{ }

void detail::ThemeIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    const bool disabled = mode == QIcon::Disabled;
    const QColor colour = ink(disabled ? QIcon::Normal : mode);
    // A painter that scales or turns what it draws gets the drawing itself, sharp at
    // any scale; one that only moves it gets the pixmap rendered once.
    if (painter->transform().type() > QTransform::TxTranslate) {
        renderSource(painter, QRectF(rect), colouredSource(_name, colour), disabled);
        return;
    }
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, themeIconPixmap(_name, colour, rect.size(), dpr, disabled));
}

QPixmap detail::ThemeIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State)
{
    // QIcon asks for device pixels and sets the ratio on what it gets.
    const bool disabled = mode == QIcon::Disabled;
    return themeIconPixmap(_name, ink(disabled ? QIcon::Normal : mode), size, 1.0, disabled);
}

QString detail::ThemeIconEngine::key() const
{
    return QStringLiteral("varnel-theme-icon");
}

NamedIconBinding::NamedIconBinding(QObject *context, IconSetter setIcon)
    : _context(context)
    , _setIcon(std::move(setIcon))
{ }

NamedIconBinding::~NamedIconBinding()
{
    if (!_updateOnThemeChange)
        return;
    // Asking for instance() here could create a theme during shutdown; if the theme is gone, its
    // connections went with it.
    if (QTheme::instanceIfExists())
        QObject::disconnect(_connection);
}

void NamedIconBinding::setNamedIcon(const QString &name, bool themed)
{
    if (name.isNull())
        throw TypeError(QStringLiteral("name must be a string, not a null QString"));
    _namedIcon = name;
    QTheme *theme = QTheme::instance();
    _setIcon(theme->icon(_namedIcon));
    // The flag keeps repeated calls from adding a second connection. A new name needs no
    // reconnecting, since the slot reads the stored name when it runs.
    if (themed && !_updateOnThemeChange) {
        _connection = QObject::connect(theme, &QTheme::changed, _context, [this] { _applyNamedIcon(); });
        _updateOnThemeChange = true;
    } else if (!themed && _updateOnThemeChange) {
        QObject::disconnect(_connection);
        _updateOnThemeChange = false;
    }
}

QString NamedIconBinding::namedIcon() const
{
    return _namedIcon;
}

bool NamedIconBinding::followsTheme() const
{
    return _updateOnThemeChange;
}

void NamedIconBinding::_showNamed(const QString &name, const QIcon &icon)
{
    _namedIcon = name;
    // Following stops before the icon is shown, otherwise the next theme change would replace it
    // with one in the theme's text colour.
    if (_updateOnThemeChange) {
        QObject::disconnect(_connection);
        _updateOnThemeChange = false;
    }
    _setIcon(icon);
}

void NamedIconBinding::_applyNamedIcon()
{
    if (!_namedIcon.isEmpty())
        _setIcon(QTheme::instance()->icon(_namedIcon));
}

} // namespace varnel
