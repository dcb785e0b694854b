#include "varnel/widgets/tooltip.h"

#include "varnel/clamp_p.h"
#include "varnel/errors.h"
#include "varnel/gui/theme.h"
#include "varnel/platform.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/stylesheetproperties_p.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace varnel {

namespace {

// Pixels between the widget and its tip.
constexpr int TIP_GAP = Q_SPACING_SMALL;
constexpr qreal TIP_RADIUS = 4;

// The frame around the labels. A style-sheet rule aimed at it draws it; without one
// it draws a rounded frame in the theme's colours.
class ToolTipContainer : public QFrame
{
public:
    explicit ToolTipContainer(QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("tooltip-container"));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (testAttribute(Qt::WA_StyleSheetTarget)) {
            QStyleOption option;
            option.initFrom(this);
            QPainter painter(this);
            style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
            QFrame::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QThemePalette palette = QTheme::instance()->palette();
        painter.setBrush(QColor::fromString(palette.COLOR_BACKGROUND_1));
        painter.setPen(QPen(QColor::fromString(palette.COLOR_BACKGROUND_6), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), TIP_RADIUS, TIP_RADIUS);
    }
};

// The shortcut's label. Its colour is the tip's own, set in its palette; a style
// sheet's label colour would replace it each time the label is polished, before or
// after the tip depending on the order Qt polishes them in. Set again after every
// polish, the colour is the same whether the sheet came before the label or later.
class ShortcutLabel : public QLabel
{
public:
    explicit ShortcutLabel(QWidget *parent)
        : QLabel(parent)
    { }

    void setColor(const QColor &color)
    {
        _color = color;
        _applyColor();
    }

protected:
    bool event(QEvent *e) override
    {
        const bool handled = QLabel::event(e);
        if (e->type() == QEvent::Polish || e->type() == QEvent::StyleChange)
            _applyColor();
        return handled;
    }

private:
    void _applyColor()
    {
        if (!_color.isValid())
            return;
        QPalette shortcut = palette();
        shortcut.setColor(QPalette::WindowText, _color);
        setPalette(shortcut);
    }

    QColor _color;
};

// Gives a widget's palette this text colour so that a style sheet that polished the
// widget keeps it. A sheet keeps the palette it found at its polish and puts it back
// when it unpolishes the widget, which Qt 6.8 does also when the application's sheet
// is replaced: a colour set in between would give way to the earlier one. Set between
// an unpolish and a polish, it is the one the sheet finds, and a colour that the sheet
// itself sets still wins.
void setTextColorUnderSheet(QWidget *widget, const QColor &color)
{
    QStyle *style = widget->testAttribute(Qt::WA_WState_Polished) ? widget->style() : nullptr;
    if (style)
        style->unpolish(widget);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
    if (style)
        style->polish(widget);
}

// The action whose shortcut a widget's tip mentions: a tool button's bound action.
const ::QAction *shortcutAction(const QWidget *widget)
{
    const auto *button = qobject_cast<const QToolButton *>(widget);
    return button ? button->defaultAction() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// QToolTip

QToolTip::QToolTip(QWidget *parent)
    : QWidget(parent)
    , _container(new ToolTipContainer(this))
    , _label(new QLabel(_container))
    , _shortcutLabel(new ShortcutLabel(_container))
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _label->setTextFormat(Qt::AutoText);
    _shortcutLabel->setVisible(false);
    auto *inner = new QHBoxLayout(_container);
    inner->setContentsMargins(Q_MARGIN_MEDIUM, Q_MARGIN_SMALL, Q_MARGIN_MEDIUM, Q_MARGIN_SMALL);
    inner->setSpacing(Q_SPACING_LARGE);
    inner->addWidget(_label);
    inner->addWidget(_shortcutLabel);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_container);
    _updateColors();
    // The texts' colours are set from the theme, the panel's read as it is painted.
    connect(QTheme::instance(), &QTheme::changed, this, [this] {
        _updateColors();
        update();
    });
    // Unset, the colours follow the theme.
    const auto unset = [] { return QVariant(QColor()); };
    new StyleSheetProperties(this,
                             {{"shortcutTextColorEnabled", unset}, {"shortcutTextColorDisabled", unset}});
}

QToolTip::~QToolTip() = default;

QString QToolTip::text() const
{
    return _label->text();
}

void QToolTip::setText(const QString &text)
{
    _label->setText(text);
}

QKeySequence QToolTip::shortcut() const
{
    return _shortcut;
}

void QToolTip::setShortcut(const QKeySequence &shortcut, bool enabled)
{
    _shortcut = shortcut;
    _shortcutEnabled = enabled;
    _shortcutLabel->setText(shortcut.toString(QKeySequence::NativeText));
    _shortcutLabel->setVisible(!shortcut.isEmpty());
    _updateColors();
}

QColor QToolTip::getShortcutTextColorEnabled() const
{
    return _shortcutTextColorEnabled.isValid()
        ? _shortcutTextColorEnabled
        : QColor::fromString(QTheme::instance()->palette().COLOR_TEXT_3);
}

void QToolTip::setShortcutTextColorEnabled(const QColor &color)
{
    _shortcutTextColorEnabled = color;
    StyleSheetProperties::written(this, "shortcutTextColorEnabled");
    _updateColors();
}

QColor QToolTip::getShortcutTextColorDisabled() const
{
    return _shortcutTextColorDisabled.isValid()
        ? _shortcutTextColorDisabled
        : QColor::fromString(QTheme::instance()->palette().COLOR_TEXT_4);
}

void QToolTip::setShortcutTextColorDisabled(const QColor &color)
{
    _shortcutTextColorDisabled = color;
    StyleSheetProperties::written(this, "shortcutTextColorDisabled");
    _updateColors();
}

QFrame *QToolTip::container() const
{
    return _container;
}

void QToolTip::_updateColors()
{
    // Palettes, not style sheets: a host's style sheet still wins over the text's
    // colour; the shortcut's colour is the tip's property, which a sheet sets.
    const QColor text = QColor::fromString(QTheme::instance()->palette().COLOR_TEXT_1);
    if (text != _textColor) {
        _textColor = text;
        setTextColorUnderSheet(_label, text);
    }
    static_cast<ShortcutLabel *>(_shortcutLabel)
        ->setColor(_shortcutEnabled ? getShortcutTextColorEnabled() : getShortcutTextColorDisabled());
}

// ---------------------------------------------------------------------------------------------
// QToolTipFilter

QToolTipFilter::QToolTipFilter(QWidget *parent, QToolTipPosition position)
    : QObject(parent)
    , _position(position)
    , _hideTimer(new QTimer(this))
{
    if (!parent)
        throw TypeError(QStringLiteral("QToolTipFilter needs a widget"));
    _hideTimer->setSingleShot(true);
    connect(_hideTimer, &QTimer::timeout, this, &QToolTipFilter::hideToolTip);
}

QToolTipFilter::~QToolTipFilter()
{
    delete _toolTip.data();
}

QWidget *QToolTipFilter::widget() const
{
    return static_cast<QWidget *>(parent());
}

QToolTipPosition QToolTipFilter::position() const
{
    return _position;
}

void QToolTipFilter::setPosition(QToolTipPosition position)
{
    _position = position;
}

QToolTip *QToolTipFilter::toolTip() const
{
    return _toolTip;
}

bool QToolTipFilter::isToolTipVisible() const
{
    return _toolTip && _toolTip->isVisible();
}

QPoint QToolTipFilter::placement(const QRect &widgetRect, const QSize &tipSize, QToolTipPosition position,
                                 int gap)
{
    // In 64 bits, from the rectangle's edges: QRect's own width() overflows for a
    // rectangle wider than the int range, and so may any sum of these.
    const qint64 left = widgetRect.left();
    const qint64 top = widgetRect.top();
    const qint64 width = qint64(widgetRect.right()) - left + 1;
    const qint64 height = qint64(widgetRect.bottom()) - top + 1;
    const qint64 tipWidth = tipSize.width();
    const qint64 tipHeight = tipSize.height();
    const qint64 above = top - gap - tipHeight;
    const qint64 below = top + height + gap;
    // Rounded down whichever is the wider: an odd difference always leaves the tip
    // half a pixel before the widget's centre, not after it when the tip is wider.
    const qint64 centreX = left + floorDiv(width - tipWidth, 2);
    const qint64 centreY = top + floorDiv(height - tipHeight, 2);
    const qint64 rightAligned = left + width - tipWidth;
    auto point = [](qint64 x, qint64 y) { return QPoint(clampToInt(x), clampToInt(y)); };
    switch (position) {
    case QToolTipPosition::Top:
        return point(centreX, above);
    case QToolTipPosition::Bottom:
        return point(centreX, below);
    case QToolTipPosition::Left:
        return point(left - gap - tipWidth, centreY);
    case QToolTipPosition::Right:
        return point(left + width + gap, centreY);
    case QToolTipPosition::TopLeft:
        return point(left, above);
    case QToolTipPosition::TopRight:
        return point(rightAligned, above);
    case QToolTipPosition::BottomLeft:
        return point(left, below);
    case QToolTipPosition::BottomRight:
        return point(rightAligned, below);
    }
    return point(centreX, above);
}

void QToolTipFilter::showToolTip()
{
    QWidget *owner = widget();
    const QString text = owner->toolTip();
    if (text.isEmpty() || !owner->isVisible()) {
        hideToolTip();
        return;
    }
    if (!_toolTip)
        _toolTip = new QToolTip;
    _toolTip->setText(text);
    const ::QAction *action = shortcutAction(owner);
    _toolTip->setShortcut(action ? action->shortcut() : QKeySequence(), owner->isEnabled());
    _toolTip->ensurePolished();
    _toolTip->adjustSize();

    // From two corners: QRect's corner-and-size constructor adds without a check.
    const QPoint topLeft = owner->mapToGlobal(QPoint(0, 0));
    const QRect widgetRect(topLeft,
                           QPoint(clampToInt(qint64(topLeft.x()) + owner->width() - 1),
                                  clampToInt(qint64(topLeft.y()) + owner->height() - 1)));
    QPoint pos = placement(widgetRect, _toolTip->size(), _position, TIP_GAP);
    // The screen that shows the widget (or the part of it under the pointer), not the
    // one that holds the middle of its window: a window may span two screens.
    const QScreen *screen = QGuiApplication::screenAt(widgetRect.center());
    if (!screen && widgetRect.contains(QCursor::pos()))
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = owner->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        pos.setX(qBound(area.left(), pos.x(), qMax(area.left(), area.right() + 1 - _toolTip->width())));
        pos.setY(qBound(area.top(), pos.y(), qMax(area.top(), area.bottom() + 1 - _toolTip->height())));
    }
    _toolTip->move(pos);
    _toolTip->show();
    if (owner->toolTipDuration() > 0)
        _hideTimer->start(owner->toolTipDuration());
    else
        _hideTimer->stop();
}

void QToolTipFilter::hideToolTip()
{
    _hideTimer->stop();
    if (_toolTip)
        _toolTip->hide();
}

bool QToolTipFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != parent())
        return false;
    switch (event->type()) {
    case QEvent::ToolTip:
        showToolTip();
        return true;
    case QEvent::ToolTipChange:
        if (isToolTipVisible())
            showToolTip();
        break;
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        hideToolTip();
        break;
    case QEvent::EnabledChange:
        if (!widget()->isEnabled())
            hideToolTip();
        break;
    default:
        break;
    }
    return false;
}

} // namespace varnel
