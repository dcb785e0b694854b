#include "varnel/widgets/tab.h"

#include "varnel/errors.h"
#include "varnel/gui/applicationpalette_p.h"
#include "varnel/platform.h"
#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/sheetfont_p.h"
#include "varnel/widgets/tooltip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace varnel {

namespace {

// The close button's icon while the pointer is off it: none on an unselected tab.
QString idleCloseIcon(bool selected)
{
    return selected ? QStringLiteral("closeSmall") : QString();
}

} // namespace

const QString &checkedString(const QString &value, const char *argument)
{
    if (value.isNull())
        throw TypeError(
            QStringLiteral("%1 must be a string, not a null QString").arg(QLatin1String(argument)));
    return value;
}

Tab::Tab(const QString &text, QWidget *parent)
    : QFrame((checkedString(text, "text"), parent)) // refuses a null text before anything is built
    , _iconSize(0)
    , _bottomBarWidth(0)
    , _label(nullptr)
    , _closeButton(nullptr)
    , _namedIconBinding(this, [this](const QIcon &icon) { setIcon(icon); })
{
    _label = new QLabel(text);
    _label->setAlignment(Qt::AlignCenter);
    _label->setStyleSheet(QStringLiteral("background-color: transparent;"));
    detail::followApplicationPalette(_label);
    detail::followFontAsUnstyled(_label);
    // Presses on the text must reach the tab, whose strip watches them.
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);

    _closeButton
        = new QGadgetkey(QString(), QIcon(), QString(), false, false, {}, {}, QStringLiteral("close"));
    _closeButton->installEventFilter(this);
    connect(_closeButton, &QToolButton::clicked, this, &Tab::closeRequest);
    _setCloseIcon(QString());

    setLayout(QHBox({_label, _closeButton}, QBoxMargins(0), Q_SPACING_EXTREME_SMALL));
    _measureFont();
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);

    installEventFilter(new QToolTipFilter(this, QToolTipPosition::BottomLeft));
}

Tab::~Tab() = default;

void Tab::setIcon(const QIcon &icon)
{
    _icon = icon;
}

QIcon Tab::icon() const
{
    return _icon;
}

void Tab::setNamedIcon(const QString &name, bool themed)
{
    _namedIconBinding.setNamedIcon(name, themed);
}

QString Tab::text() const
{
    return _label->text();
}

void Tab::setText(const QString &text)
{
    _label->setText(checkedString(text, "text"));
}

void Tab::setSelected(bool selected)
{
    _selected = selected;
    _setCloseIcon(idleCloseIcon(_selected));
    update();
}

bool Tab::isSelected() const
{
    return _selected;
}

void Tab::setCloseable(bool closable)
{
    _closeButton->setVisible(closable);
    _closeButton->setEnabled(closable);
    adjustSize();
}

bool Tab::isCloseable() const
{
    return _closeButton->isEnabled();
}

bool Tab::eventFilter(QObject *obj, QEvent *event)
{
    if (obj == _closeButton) {
        if (event->type() == QEvent::Enter)
            _setCloseIcon(QStringLiteral("closeSmallHovered"));
        else if (event->type() == QEvent::Leave)
            _setCloseIcon(QStringLiteral("closeSmall"));
    }
    return QFrame::eventFilter(obj, event);
}

void Tab::leaveEvent(QEvent *)
{
    _setCloseIcon(idleCloseIcon(_selected));
}

void Tab::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (!_icon.isNull()) {
        const int y = int(floorDiv(height(), 2) - floorDiv(_iconSize, 2));
        const int x = isRightToLeft() ? width() - Q_PADDING_MEDIUM - _iconSize : Q_PADDING_MEDIUM;
        _icon.paint(&painter, QRect(x, y, _iconSize, _iconSize));
    }
    if (_selected) {
        const QColor color = palette().color(QPalette::Highlight);
        painter.setPen(color);
        painter.setBrush(color);
        painter.drawRect(0, height() - _bottomBarWidth, width(), _bottomBarWidth);
    }
}

void Tab::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        _measureFont();
    else if (event->type() == QEvent::LayoutDirectionChange)
        _placeIconSquare();
}

bool Tab::_showsSelection(bool selected) const
{
    // The empty name stands for no icon (_setCloseIcon()); it equals the null one.
    return _selected == selected && _closeButton->namedIcon() == idleCloseIcon(selected);
}

void Tab::_measureFont()
{
    // Everything below follows the font's height alone: another font of the same
    // height, or the same font again, changes nothing.
    const int h = fontMetrics().height();
    if (h == _iconSize)
        return;
    _iconSize = h;
    _bottomBarWidth = int(floorDiv(h, 4));
    setFixedHeight(2 * h);
    _placeIconSquare();
    update();
}

void Tab::_placeIconSquare()
{
    // The leading margin keeps the icon square free, icon or not. The layout mirrors
    // the text and the button under right to left, but not its margins.
    const int leading = Q_PADDING_MEDIUM + _iconSize + Q_SPACING_EXTREME_SMALL;
    const int trailing = Q_PADDING_SMALL;
    const bool rtl = isRightToLeft();
    layout()->setContentsMargins(rtl ? trailing : leading, 0, rtl ? leading : trailing, 0);
}

void Tab::_setCloseIcon(const QString &name)
{
    // In the button's own colours, which read on it under any palette or sheet; the
    // null name shows nothing.
    _closeButton->_setGlyph(name);
}

} // namespace varnel
