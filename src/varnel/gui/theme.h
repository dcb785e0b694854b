#pragma once

#include "varnel/global.h"

#include <QIcon>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

namespace varnel {

/// The colours of one theme, as "#RRGGBB" texts. Backgrounds go from the window's
/// own (1) to the strongest contrast (6), texts from the main text (1) to the
/// faintest (4).
struct VARNEL_EXPORT QThemePalette
{
    QString COLOR_BACKGROUND_1;
    QString COLOR_BACKGROUND_2;
    QString COLOR_BACKGROUND_3;
    QString COLOR_BACKGROUND_4;
    QString COLOR_BACKGROUND_5;
    QString COLOR_BACKGROUND_6;
    QString COLOR_TEXT_1;
    QString COLOR_TEXT_2;
    QString COLOR_TEXT_3;
    QString COLOR_TEXT_4;
    /// Accents, from a tint that main text stays readable on (1) to the strongest (3).
    QString COLOR_ACCENT_1;
    QString COLOR_ACCENT_2;
    QString COLOR_ACCENT_3;

    /// The light and the dark palette of the library.
    static QThemePalette light();
    static QThemePalette dark();
};

/// The application's theme: its palette and its icons, drawn in the palette's text
/// colour. There is one theme object per application (instance()).
///
/// Until the host calls setDark(), the theme is dark exactly while the application
/// palette is (its window text lighter than its window) and follows that palette when
/// it changes, so that a desktop's dark palette gets light icons; the first setDark()
/// call, whatever its value, fixes the host's choice for good.
class VARNEL_EXPORT QTheme : public QObject
{
    Q_OBJECT

public:
    /// The application's one theme, made on first use and owned by the application
    /// object when there is one.
    static QTheme *instance();
    /// The theme if one has been made and still exists, else null; never makes one.
    /// For clean-up that may run after the application object, and the theme with
    /// it, is gone.
    static QTheme *instanceIfExists();

    /// The palette in use.
    QThemePalette palette() const;

    bool isDark() const;
    /// Switches between the light and the dark palette and stops following the
    /// application palette; emits changed() when the palette changes.
    void setDark(bool dark);

    /// The icon of that name, drawn in the current palette's text colour; an unknown
    /// name gives a null icon. The names and the icon set's file behind each are
    /// listed in src/resources.cmake (VARNEL_THEME_ICONS). A widget that shows a
    /// theme icon fetches it again on changed().
    QIcon icon(const QString &name) const;

Q_SIGNALS:
    void changed();

private:
    explicit QTheme(QObject *parent = nullptr);
    void _applyDark(bool dark);

    bool _dark = false;
    QMetaObject::Connection _followsPalette;
};

/// What a widget with setNamedIcon() needs: it shows the theme's icon of a name
/// through the widget's own icon setter and, while it follows the theme, shows it
/// anew on every QTheme::changed. It holds at most one connection to the theme, and
/// none once it stops following or is destroyed. A member of the widget, made with
/// the widget as the context of that connection.
class VARNEL_EXPORT NamedIconBinding
{
public:
    using IconSetter = std::function<void(const QIcon &)>;

    NamedIconBinding(QObject *context, IconSetter setIcon);
    /// Ends the theme connection, if any and if a theme still exists.
    ~NamedIconBinding();
    NamedIconBinding(const NamedIconBinding &) = delete;
    NamedIconBinding &operator=(const NamedIconBinding &) = delete;

    /// Remembers the name, sets the theme's icon for it at once and starts or stops
    /// following the theme. An empty name is set once but never re-applied; a null
    /// name is refused with TypeError before anything changes.
    void setNamedIcon(const QString &name, bool themed = true);
    /// The name last given; null until setNamedIcon() is first called.
    QString namedIcon() const;
    /// Whether the theme's changed() currently reaches this binding.
    bool followsTheme() const;

    /// Internal, for the library's own buttons, whose glyphs take the colour of what
    /// they stand on rather than the theme's: remembers the name, shows `icon` for it
    /// and stops following the theme.
    void _showNamed(const QString &name, const QIcon &icon);

private:
    void _applyNamedIcon();

    QObject *_context;
    IconSetter _setIcon;
    QString _namedIcon;
    bool _updateOnThemeChange = false;
    QMetaObject::Connection _connection;
};

} // namespace varnel
