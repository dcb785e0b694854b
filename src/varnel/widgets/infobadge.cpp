/*
 * Paints a small pill-shaped label whose fill follows its level, in place of QLabel's own drawing.
 * The constructor sets the five level colours and hands their defaults to StyleSheetProperties
 * under the property names; a colour setter stores its value, reports the write under the same
 * name and asks for a repaint. levelColor() picks the colour for the current level when
 * paintEvent() runs, so a changed level or colour shows at the next paint.
 */
#include "varnel/widgets/infobadge.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/stylesheetproperties_p.h"

#include <QPainter>

namespace varnel {

namespace {

// Reads the palette of the current theme at each call, so a later call can give a different colour
// than an earlier one.
QColor themeAttentionColor()
{
    return QColor::fromString(QTheme::instance()->palette().COLOR_ACCENT_3);
}

} // namespace

QInfoBadge::QInfoBadge(QWidget *parent)
    : QInfoBadge(QString(), Level::Attention, parent)
{ }

QInfoBadge::QInfoBadge(const QString &text, Level level, QWidget *parent)
    : QLabel(text, parent)
    , _level(level)
    , _informationColor(0x8a, 0x8a, 0x8a)
    , _successColor(0x0f, 0x7b, 0x0f)
    , _attentionColor(themeAttentionColor())
    , _warningColor(0x9d, 0x5e, 0x00)
    , _errorColor(0xc4, 0x2a, 0x1c)
{
    setAlignment(Qt::AlignCenter);
    QPalette palette = this->palette();
    // paintEvent() takes the text colour from this palette role, so this is what makes the text
    // white by default.
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    // The colour is captured by value: the returned function keeps giving the constructor's
    // default even after a setter has changed the member. The attention entry asks the theme again
    // instead, as its default is not constant.
    const auto fixed = [](QColor color) { return [color] { return QVariant(color); }; };
    new StyleSheetProperties(this,
                             {{"informationColor", fixed(_informationColor)},
                              {"successColor", fixed(_successColor)},
                              {"attentionColor", [] { return QVariant(themeAttentionColor()); }, true},
                              {"warningColor", fixed(_warningColor)},
                              {"errorColor", fixed(_errorColor)}});
}

QInfoBadge::~QInfoBadge() = default;

QInfoBadge::Level QInfoBadge::level() const
{
    return _level;
}

// Only a repaint is needed: the level plays no part in sizeHint().
void QInfoBadge::setLevel(Level level)
{
    _level = level;
    update();
}

QColor QInfoBadge::levelColor() const
{
    switch (_level) {
    case Level::Information:
        return _informationColor;
    case Level::Success:
        return _successColor;
    case Level::Attention:
        return _attentionColor;
    case Level::Warning:
        return _warningColor;
    case Level::Error:
        return _errorColor;
    }
    // Reached only if _level holds a value outside the enum, for example after a cast.
    return _attentionColor;
}

QColor QInfoBadge::getInformationColor() const
{
    return _informationColor;
}

void QInfoBadge::setInformationColor(const QColor &color)
{
    _informationColor = color;
    // The name has to match both the entry in the constructor and the Q_PROPERTY; the other colour
    // setters follow the same pattern.
    StyleSheetProperties::written(this, "informationColor");
    update();
}

QColor QInfoBadge::getSuccessColor() const
{
    return _successColor;
}

void QInfoBadge::setSuccessColor(const QColor &color)
{
    _successColor = color;
    StyleSheetProperties::written(this, "successColor");
    update();
}

QColor QInfoBadge::getAttentionColor() const
{
    return _attentionColor;
}

void QInfoBadge::setAttentionColor(const QColor &color)
{
    _attentionColor = color;
    StyleSheetProperties::written(this, "attentionColor");
    update();
}

QColor QInfoBadge::getWarningColor() const
{
    return _warningColor;
}

void QInfoBadge::setWarningColor(const QColor &color)
{
    _warningColor = color;
    StyleSheetProperties::written(this, "warningColor");
    update();
}

QColor QInfoBadge::getErrorColor() const
{
    return _errorColor;
}

void QInfoBadge::setErrorColor(const QColor &color)
{
    _errorColor = color;
    StyleSheetProperties::written(this, "errorColor");
    update();
}

QSize QInfoBadge::sizeHint() const
{
    // A pill around the text, never narrower than it is high, so a digit gives a disc.
    const QFontMetrics metrics = fontMetrics();
    // With a font height of 16 the badge is 16 + 4 / 2 = 18 high. A digit 7 wide needs 7 + 2 * 4 =
    // 15, which is raised to 18; a text 21 wide gives 29 by 18.
    const int height = metrics.height() + Q_PADDING_EXTREME_SMALL / 2;
    const int width = metrics.horizontalAdvance(text()) + Q_PADDING_EXTREME_SMALL * 2;
    return QSize(std::max(width, height), height);
}

QSize QInfoBadge::minimumSizeHint() const
{
    return sizeHint();
}

void QInfoBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(levelColor());
    const QRectF box = QRectF(rect());
    // Half the height rounds the short sides into half circles; a square box becomes a full disc.
    const qreal radius = box.height() / 2;
    painter.drawRoundedRect(box, radius, radius);
    // The pen was switched off to fill the pill without an outline, so it must be set again before
    // the text is drawn.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(box, Qt::AlignCenter, text());
}

} // namespace varnel
