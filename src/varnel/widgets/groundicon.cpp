#include "varnel/widgets/groundicon_p.h"

#include "varnel/gui/theme.h"
#include "varnel/gui/theme_p.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QWidget>

namespace varnel::detail {

namespace {

QColor themeText()
{
    return QColor::fromString(QTheme::instance()->palette().COLOR_TEXT_1);
}

// Whether the style draws a panel under the button's label now, as Qt's styles decide
// it from the button's state: a flat button shows one only while hovered, pressed or
// checked.
bool drawsPanel(const QWidget *widget)
{
    if (const auto *tool = qobject_cast<const QToolButton *>(widget)) {
        return !tool->autoRaise() || tool->isDown() || tool->isChecked()
            || (tool->underMouse() && tool->isEnabled());
    }
    if (const auto *push = qobject_cast<const QPushButton *>(widget))
        return !push->isFlat() || push->isDown() || push->isChecked();
    return true;
}

// Without a widget (an action's glyph until a menu makes it its own, or one whose
// widget is gone), in the theme's text colour as it is drawn.
class GroundIconEngine : public ThemeIconEngine
{
public:
    GroundIconEngine(const QString &name, const QWidget *widget, IconGround ground)
        : ThemeIconEngine(name)
        , _widget(widget)
        , _ground(ground)
    { }

    QIconEngine *clone() const override { return new GroundIconEngine(name(), _widget, _ground); }

protected:
    QColor ink(QIcon::Mode mode) const override
    {
        return _widget ? groundInk(_widget, _ground, mode) : themeText();
    }

private:
    QPointer<const QWidget> _widget;
    IconGround _ground;
};

// One icon per name, kept: a copy shares its cache key, which tells it apart.
QHash<QString, QIcon> &actionGlyphs()
{
    static QHash<QString, QIcon> glyphs;
    return glyphs;
}

} // namespace

QColor groundInk(const QWidget *widget, IconGround ground, QIcon::Mode mode)
{
    QPalette::ColorGroup group = QPalette::Active;
    if (mode == QIcon::Disabled)
        group = QPalette::Disabled;
    else if (widget->isVisible() && !widget->isActiveWindow())
        group = QPalette::Inactive;
    QPalette::ColorRole role = QPalette::WindowText;
    switch (ground) {
    case IconGround::Window:
        break;
    case IconGround::Button:
        if (drawsPanel(widget))
            role = QPalette::ButtonText;
        break;
    }
    return widget->palette().color(group, role);
}

QColor rowInk(const QStyleOptionViewItem &option)
{
    const bool selected = option.state & QStyle::State_Selected;
    const QColor fromPalette = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QWidget *view = option.widget;
    if (!view || !view->style()->inherits("QStyleSheetStyle"))
        return fromPalette;
    // A sheet colours a row's text in its drawing only: draw a row of solid letters
    // and a row without them in this state, and take the colour the letters changed.
    QStyleOptionViewItem row(option);
    row.state |= QStyle::State_Enabled;
    row.features = QStyleOptionViewItem::HasDisplay;
    row.icon = QIcon();
    row.index = QModelIndex();
    row.font.setStyleStrategy(QFont::NoAntialias);
    row.fontMetrics = QFontMetrics(row.font);
    const QString letters = QStringLiteral("MWMW");
    row.rect = QRect(0, 0, row.fontMetrics.horizontalAdvance(letters) + 6 * row.fontMetrics.height(),
                     2 * row.fontMetrics.height());
    row.textElideMode = Qt::ElideNone;
    // A selection behind the whole row, with letters or without.
    row.showDecorationSelected = true;
    row.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const auto drawn = [&row, view](const QString &text) {
        QImage image(row.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        row.text = text;
        QPainter painter(&image);
        view->style()->drawControl(QStyle::CE_ItemViewItem, &row, &painter, view);
        return image;
    };
    const QImage plain = drawn(QString());
    const QImage lettered = drawn(letters);
    // Of the pixels the letters changed, the one they changed most: an edge that a
    // sheet's font smooths after all lies between the two colours.
    QColor ink = fromPalette;
    int most = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb before = plain.pixel(x, y);
            const QRgb after = lettered.pixel(x, y);
            const int change = qAbs(qRed(after) - qRed(before)) + qAbs(qGreen(after) - qGreen(before))
                + qAbs(qBlue(after) - qBlue(before)) + qAbs(qAlpha(after) - qAlpha(before));
            if (change > most) {
                most = change;
                ink = QColor::fromRgba(after);
            }
        }
    }
    return ink;
}

QIcon groundIcon(const QString &name, const QWidget *widget, IconGround ground)
{
    if (!isThemeIconName(name))
        return QIcon();
    return QIcon(new GroundIconEngine(name, widget, ground));
}

QIcon actionGlyph(const QString &name)
{
    QHash<QString, QIcon> &glyphs = actionGlyphs();
    const auto found = glyphs.constFind(name);
    if (found != glyphs.constEnd())
        return *found;
    if (!isThemeIconName(name))
        return QIcon();
    return *glyphs.insert(name, QIcon(new GroundIconEngine(name, nullptr, IconGround::Window)));
}

QString actionGlyphName(const QIcon &icon)
{
    if (icon.isNull())
        return QString();
    const QHash<QString, QIcon> &glyphs = actionGlyphs();
    for (auto it = glyphs.cbegin(); it != glyphs.cend(); ++it) {
        if (it.value().cacheKey() == icon.cacheKey())
            return it.key();
    }
    return QString();
}

} // namespace varnel::detail
