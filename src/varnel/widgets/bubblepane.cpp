#include "varnel/widgets/bubblepane.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/layout.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

namespace varnel {

QBubblepane::QBubblepane(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // The panel takes the theme's colours as it is painted.
    connect(QTheme::instance(), &QTheme::changed, this, qOverload<>(&QWidget::update));
}

QBubblepane::~QBubblepane() = default;

void QBubblepane::setupContent()
{ }

void QBubblepane::_setUp()
{
    if (_contentSetUp)
        return;
    _contentSetUp = true;
    setupContent();
}

bool QBubblepane::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        _setUp();
    return QWidget::event(event);
}

void QBubblepane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QThemePalette palette = QTheme::instance()->palette();
    painter.setBrush(QColor::fromString(palette.COLOR_BACKGROUND_1));
    painter.setPen(QPen(QColor::fromString(palette.COLOR_BACKGROUND_6), 1));
    // Half a pixel in, so the one-pixel border sits on pixel centres; painted rather
    // than masked, since a mask gives jagged curves.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(shape, Q_BORDER_WINDOW_RADIUS, Q_BORDER_WINDOW_RADIUS);
}

} // namespace varnel
