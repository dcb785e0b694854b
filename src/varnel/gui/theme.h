#pragma once

#include "varnel/global.h"

#include <QIcon>
#include <QObject>
#include <QString>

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
class VARNEL_EXPORT QTheme : public QObject
{
    Q_OBJECT

public:
    /// The application's one theme, made on first use and owned by the application
    /// object when there is one.
    static QTheme *instance();

    /// The palette in use.
    QThemePalette palette() const;

    bool isDark() const;
    /// Switches between the light and the dark palette; emits changed() when the
    /// palette changes.
    void setDark(bool dark);

    /// The icon of that name, in the current palette's text colour: "checked",
    /// "chevronRight". An unknown name gives a null icon.
    QIcon icon(const QString &name) const;

Q_SIGNALS:
    void changed();

private:
    explicit QTheme(QObject *parent = nullptr);

    bool _dark = false;
};

} // namespace varnel
