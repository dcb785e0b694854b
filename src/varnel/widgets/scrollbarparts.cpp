/*
 * Draws a scroll bar's thumb and track as two plain widgets, each filling its whole rectangle with
 * one rounded shape in a stored colour. The constructors take that colour from the theme's palette
 * and hand StyleSheetProperties a function that reads the palette afresh. The setters store a new
 * colour, report the write and ask for a repaint; painting reads only the stored colour.
 */
#include "varnel/widgets/scrollbarparts.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/stylesheetproperties_p.h"

#include <QPainter>

namespace varnel {

namespace {

// Fully rounded ends across the shorter side, whichever way the bar runs.
void paintBar(QWidget *widget, const QColor &color)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QRectF box(widget->rect());
    // A bar 8 wide and 40 high gets a radius of 4, so its ends become half circles; with the sides
    // swapped the radius is the same.
    const qreal radius = std::min(box.width(), box.height()) / 2;
    painter.drawRoundedRect(box, radius, radius);
}

QColor themeHandleColor()
{
    return QColor::fromString(QTheme::instance()->palette().COLOR_BACKGROUND_4);
}

QColor themeGrooveColor()
{
    return QColor::fromString(QTheme::instance()->palette().COLOR_BACKGROUND_2);
}

} // namespace

QScrollBarHandle::QScrollBarHandle(QWidget *parent)
    : QWidget(parent)
    , _handleColor(themeHandleColor())
{
    new StyleSheetProperties(this, {{"handleColor", [] { return QVariant(themeHandleColor()); }, true}});
}

QScrollBarHandle::~QScrollBarHandle() = default;

QColor QScrollBarHandle::getHandleColor() const
{
    return _handleColor;
}

void QScrollBarHandle::setHandleColor(const QColor &color)
{
    _handleColor = color;
    // The name is the one the constructor registered, so the two strings must change together.
    StyleSheetProperties::written(this, "handleColor");
    update();
}

void QScrollBarHandle::paintEvent(QPaintEvent *)
{
    paintBar(this, _handleColor);
}

QScrollBarGroove::QScrollBarGroove(QWidget *parent)
    : QWidget(parent)
    , _grooveColor(themeGrooveColor())
{
    new StyleSheetProperties(this, {{"grooveColor", [] { return QVariant(themeGrooveColor()); }, true}});
}

QScrollBarGroove::~QScrollBarGroove() = default;

QColor QScrollBarGroove::getGrooveColor() const
{
    return _grooveColor;
}

void QScrollBarGroove::setGrooveColor(const QColor &color)
{
    _grooveColor = color;
    StyleSheetProperties::written(this, "grooveColor");
    update();
}

void QScrollBarGroove::paintEvent(QPaintEvent *)
{
    paintBar(this, _grooveColor);
}

} // namespace varnel
