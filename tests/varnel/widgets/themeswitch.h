#pragma once

// Theme switches while widgets are shown: the steps a host takes, what a window
// shows afterwards, and the cases of a colour that follows the theme.

#include "testlimits.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/basestylesheet.h"
#include "varnel/widgets/livrey.h"

#include <QApplication>
#include <QBackingStore>
#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>

// The application style sheet of the light or the dark palette.
inline QString applicationSheet(bool dark)
{
    using varnel::Palette;
    return varnel::QLivrey(QFontMetrics(QApplication::font()), dark ? Palette::dark() : Palette::light())
        .toString();
}

// What a desktop with a dark theme hands a Qt application: dark window and base, light
// texts, a blue highlight, the disabled roles dimmer.
inline QPalette darkDesktopPalette()
{
    QPalette palette(QColor(0x35, 0x35, 0x35), QColor(0x32, 0x32, 0x32));
    const QColor text(0xf0, 0xf0, 0xf0);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, QColor(0x24, 0x24, 0x24));
        palette.setColor(group, QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, QColor(0x1e, 0x1e, 0x1e));
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
        palette.setColor(group, QPalette::Link, QColor(0x78, 0xae, 0xed));
    }
    const QColor dimmed(0x91, 0x91, 0x91);
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x2e, 0x2e, 0x2e));
    palette.setColor(QPalette::Disabled, QPalette::AlternateBase, QColor(0x2e, 0x2e, 0x2e));
    palette.setColor(QPalette::Disabled, QPalette::Text, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::BrightText, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4a, 0x4a, 0x4a));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::ToolTipBase, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Disabled, QPalette::ToolTipText, dimmed);
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, QColor(0x6e, 0x6e, 0x6e));
    palette.setColor(QPalette::Disabled, QPalette::Link, QColor(0x5a, 0x7a, 0xa0));
    return palette;
}

// The colours a desktop colour scheme gives each kind of surface: the window's, the
// buttons', the views' and the selection's, each background with its text.
struct SchemeColours
{
    QColor window, windowText, button, buttonText, base, text, highlight, highlightedText;
};

// The palette a desktop makes of such a scheme for a Qt application: the bevel shades
// from the buttons' colour, the alternate rows and tool tips from the views', the
// disabled texts halfway to what they stand on. Window and controls need not agree in
// lightness.
inline QPalette schemePalette(const SchemeColours &c)
{
    QPalette palette(c.button, c.window);
    const auto halfway = [](const QColor &a, const QColor &b) {
        return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
    };
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const auto ink = [&](const QColor &text, const QColor &ground) {
            return disabled ? halfway(text, ground) : text;
        };
        palette.setColor(group, QPalette::Window, c.window);
        palette.setColor(group, QPalette::WindowText, ink(c.windowText, c.window));
        palette.setColor(group, QPalette::Button, c.button);
        palette.setColor(group, QPalette::ButtonText, ink(c.buttonText, c.button));
        palette.setColor(group, QPalette::Base, c.base);
        palette.setColor(group, QPalette::AlternateBase, halfway(c.base, halfway(c.base, c.text)));
        palette.setColor(group, QPalette::Text, ink(c.text, c.base));
        palette.setColor(group, QPalette::PlaceholderText, halfway(c.text, c.base));
        palette.setColor(group, QPalette::BrightText, c.highlightedText);
        palette.setColor(group, QPalette::Highlight, disabled ? halfway(c.highlight, c.base) : c.highlight);
        palette.setColor(group, QPalette::HighlightedText, ink(c.highlightedText, c.highlight));
        palette.setColor(group, QPalette::ToolTipBase, c.base);
        palette.setColor(group, QPalette::ToolTipText, ink(c.text, c.base));
        palette.setColor(group, QPalette::Link, c.highlight);
    }
    return palette;
}

// Schemes whose window and controls differ in lightness. The first is one that desktops
// ship: a mid-grey window with black text, dark buttons and views with light text.
inline QPalette greyWindowDarkControlsPalette()
{
    return schemePalette({QColor(0x64, 0x64, 0x64), QColor(0x00, 0x00, 0x00), QColor(0x46, 0x46, 0x46),
                          QColor(0xf0, 0xf0, 0xf0), QColor(0x40, 0x40, 0x40), QColor(0xdc, 0xdc, 0xdc),
                          QColor(0x59, 0x83, 0xc5), QColor(0xff, 0xff, 0xff)});
}

inline QPalette lightWindowDarkControlsPalette()
{
    return schemePalette({QColor(0xe8, 0xe8, 0xe8), QColor(0x10, 0x10, 0x10), QColor(0x3a, 0x3a, 0x3a),
                          QColor(0xf0, 0xf0, 0xf0), QColor(0x2b, 0x2b, 0x2b), QColor(0xe6, 0xe6, 0xe6),
                          QColor(0x3d, 0x7b, 0xd6), QColor(0xff, 0xff, 0xff)});
}

inline QPalette darkWindowLightControlsPalette()
{
    return schemePalette({QColor(0x2d, 0x2d, 0x2d), QColor(0xf0, 0xf0, 0xf0), QColor(0xe0, 0xe0, 0xe0),
                          QColor(0x14, 0x14, 0x14), QColor(0xfa, 0xfa, 0xfa), QColor(0x1a, 0x1a, 0x1a),
                          QColor(0x1f, 0x5f, 0xb8), QColor(0xff, 0xff, 0xff)});
}

// Runs the steps in turn: "light" and "dark" switch the theme, "light sheet" and "dark
// sheet" apply the application style sheet of that palette, "no sheet" removes it;
// `other` handles any other step.
inline void runThemeSteps(const QStringList &steps, const std::function<void(const QString &)> &other = {})
{
    for (const QString &step : steps) {
        if (step == QLatin1String("light") || step == QLatin1String("dark"))
            varnel::QTheme::instance()->setDark(step == QLatin1String("dark"));
        else if (step == QLatin1String("no sheet"))
            qApp->setStyleSheet(QString());
        else if (step.endsWith(QLatin1String(" sheet")))
            qApp->setStyleSheet(applicationSheet(step.startsWith(QLatin1String("dark"))));
        else if (other)
            other(step);
    }
}

// A theme switch a host makes: the steps before its widgets are made and those made
// while they are shown.
struct ThemeSwitch
{
    const char *name;
    QStringList before;
    QStringList after;
};

// Both ways without a style sheet, and a switch that brings the new theme's sheet
// along, as the gallery's choice does.
inline QList<ThemeSwitch> themeSwitches()
{
    return {
        {"light to dark", {}, {QStringLiteral("dark")}},
        {"dark to light", {QStringLiteral("dark")}, {QStringLiteral("light")}},
        {"light to dark with the sheets",
         {QStringLiteral("light sheet")},
         {QStringLiteral("dark"), QStringLiteral("dark sheet")}},
    };
}

// The columns "before" (the steps before the widget is made) and "after" (those
// made while it is shown), with a row for each of themeSwitches().
inline void addThemeSwitchRows()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    for (const auto &[name, before, after] : themeSwitches())
        QTest::newRow(name) << before << after;
}

// What the window shows now, as its last paint left it. Unlike grab(), which paints
// anew, it keeps what a missing repaint leaves behind. Null where the platform keeps
// no image of the window.
inline QImage shownImage(const QWidget *window)
{
    QBackingStore *store = window->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return {};
    return static_cast<const QImage *>(device)->copy(
        QRect(QPoint(0, 0), window->size() * window->devicePixelRatio()));
}

// Whether the window shows what it paints now, once the repaints it asked for have
// run; the limit only ends a hang. Where a translucent window leaves pixels
// transparent, a store without alpha holds anything: those are not compared, and
// the antialiased edges drawn over them may be off by a few levels.
inline bool showsWhatItPaints(QWidget *window)
{
    const auto same = [window] {
        const QImage shown = shownImage(window).convertToFormat(QImage::Format_ARGB32);
        const QImage painted = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        if (shown.isNull() || shown.size() != painted.size())
            return false;
        const bool translucent = window->testAttribute(Qt::WA_TranslucentBackground);
        const int tolerance = translucent ? 8 : 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const QRgb want = painted.pixel(x, y);
                const QRgb got = shown.pixel(x, y);
                if (translucent && qAlpha(want) < 255)
                    continue;
                if (qAbs(qRed(want) - qRed(got)) > tolerance || qAbs(qGreen(want) - qGreen(got)) > tolerance
                    || qAbs(qBlue(want) - qBlue(got)) > tolerance || qAlpha(want) != qAlpha(got))
                    return false;
            }
        }
        return true;
    };
    return QTest::qWaitFor(same, testlimits::waitMs);
}

// A colour that a widget takes from one entry of the theme's palette until a style
// sheet (which sets it from the same entry of its own palette) or the host (red)
// sets it: the steps before the widget is made and shown, those after, and the
// colour it then holds.
struct ThemedColourCase
{
    const char *name;
    QStringList before;
    QStringList after;
    QColor expected;
};

inline QList<ThemedColourCase> themedColourCases(QString varnel::Palette::*entry)
{
    using varnel::Palette;
    const QColor light = QColor::fromString(Palette::light().*entry);
    const QColor dark = QColor::fromString(Palette::dark().*entry);
    const QColor red(Qt::red);
    return {
        {"light to dark", {}, {QStringLiteral("dark")}, dark},
        {"dark to light", {QStringLiteral("dark")}, {QStringLiteral("light")}, light},
        {"light sheet kept through dark", {QStringLiteral("light sheet")}, {QStringLiteral("dark")}, light},
        {"dark sheet kept through light",
         {QStringLiteral("dark"), QStringLiteral("dark sheet")},
         {QStringLiteral("light")},
         dark},
        {"dark under the light sheet, then the sheet removed",
         {QStringLiteral("light sheet")},
         {QStringLiteral("dark"), QStringLiteral("no sheet")},
         dark},
        {"dark sheet removed, then dark",
         {QStringLiteral("dark sheet")},
         {QStringLiteral("no sheet"), QStringLiteral("dark")},
         dark},
        {"host colour kept through dark", {}, {QStringLiteral("host"), QStringLiteral("dark")}, red},
        {"host colour under the sheet kept through its removal and dark",
         {QStringLiteral("light sheet")},
         {QStringLiteral("host"), QStringLiteral("no sheet"), QStringLiteral("dark")},
         red},
    };
}
