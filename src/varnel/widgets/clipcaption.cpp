#include "varnel/widgets/clipcaption.h"

#include "varnel/widgets/layout.h"
#include "varnel/widgets/tooltip.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace varnel {

QClipcaption::QClipcaption(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    _init();
}

QClipcaption::QClipcaption(const QString &text, QWidget *parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
    _init();
}

QClipcaption::~QClipcaption() = default;

void QClipcaption::_init()
{
    setMinimumWidth(_minWidth());
    setToolTip(text());
    installEventFilter(new QToolTipFilter(this));
}

int QClipcaption::length() const
{
    return _length;
}

Qt::TextElideMode QClipcaption::elideMode() const
{
    return _elideMode;
}

Qt::Alignment QClipcaption::alignment() const
{
    return _alignment;
}

void QClipcaption::setText(const QString &text)
{
    QLabel::setText(text);
    setToolTip(text);
    update();
}

void QClipcaption::setLength(int length)
{
    _length = length;
    setMinimumWidth(_minWidth());
    update();
}

void QClipcaption::setElideMode(Qt::TextElideMode mode)
{
    _elideMode = mode;
    update();
}

void QClipcaption::setAlignment(Qt::Alignment alignment)
{
    _alignment = alignment;
    update();
}

void QClipcaption::changeEvent(QEvent *event)
{
    // Before QLabel measures itself again, which takes the minimum width in.
    if (event->type() == QEvent::FontChange)
        setMinimumWidth(_minWidth());
    QLabel::changeEvent(event);
}

int QClipcaption::_minWidth() const
{
    // Clamped to what QWidget accepts, which it would otherwise do itself with a
    // warning; 64 bits so that a huge length cannot overflow.
    const qint64 width = qint64(fontMetrics().averageCharWidth()) * (qint64(_length) + 3);
    return int(std::clamp<qint64>(width, 0, QWIDGETSIZE_MAX));
}

void QClipcaption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // The padding narrows the room for eliding only, not the drawing rectangle.
    const int available = width() - Q_PADDING_SMALL;
    const QString elided = metrics.elidedText(text(), _elideMode, available, Qt::TextShowMnemonic);
    // Without the mnemonic flag an ampersand is drawn as it stands.
    painter.drawText(rect(), _alignment.toInt(), elided);
}

} // namespace varnel
