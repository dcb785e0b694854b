/*
 * Builds a small panel from a bold title, a line of text and a close button in a grid, and paints
 * either what a style sheet asks for or a rounded panel of its own. The texts live in the labels
 * alone, so the getters and setters go straight to them. A click on the button hides the panel and
 * then emits closed(); the panel is not deleted and can be shown again.
 */
#include "varnel/widgets/statetooltip.h"

#include "varnel/widgets/layout.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace varnel {

namespace {

constexpr int CLOSE_BUTTON_SIZE = 16;

} // namespace

// ---------------------------------------------------------------------------------------------
// CloseButton

CloseButton::CloseButton(QWidget *parent)
    : QToolButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

CloseButton::~CloseButton() = default;

QSize CloseButton::sizeHint() const
{
    return QSize(CLOSE_BUTTON_SIZE, CLOSE_BUTTON_SIZE);
}

void CloseButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event); // the background the style gives the button
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText), 1.3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // At the hinted 16 by 16 this is 4.8, so the cross spans 9.6 pixels around the centre. Taking
    // the shorter side keeps it square in a stretched button.
    const qreal side = std::min(width(), height()) * 0.3;
    const QPointF centre = QRectF(rect()).center();
    painter.drawLine(centre + QPointF(-side, -side), centre + QPointF(side, side));
    painter.drawLine(centre + QPointF(-side, side), centre + QPointF(side, -side));
}

// ---------------------------------------------------------------------------------------------
// QStateToolTip

QStateToolTip::QStateToolTip(QWidget *parent)
    : QStateToolTip(QString(), QString(), parent)
{ }

QStateToolTip::QStateToolTip(const QString &title, const QString &content, QWidget *parent)
    : QFrame(parent)
    , _titleLabel(new QLabel(title, this))
    , _contentLabel(new QLabel(content, this))
    , _closeButton(new CloseButton(this))
{
    QFont bold = _titleLabel->font();
    bold.setBold(true);
    _titleLabel->setFont(bold);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(Q_MARGIN_LARGE, Q_MARGIN_MEDIUM, Q_MARGIN_MEDIUM, Q_MARGIN_MEDIUM);
    layout->setHorizontalSpacing(Q_SPACING_LARGE);
    layout->setVerticalSpacing(Q_SPACING_SMALL);
    layout->addWidget(_titleLabel, 0, 0);
    layout->addWidget(_closeButton, 0, 1, Qt::AlignTop | Qt::AlignRight);
    // The content spans both columns, so it can use the width under the button too.
    layout->addWidget(_contentLabel, 1, 0, 1, 2);
    connect(_closeButton, &QToolButton::clicked, this, [this] {
        // Hiding comes first, so that slots connected directly to closed() find the panel already
        // hidden.
        hide();
        Q_EMIT closed();
    });
}

QStateToolTip::~QStateToolTip() = default;

QString QStateToolTip::title() const
{
    return _titleLabel->text();
}

void QStateToolTip::setTitle(const QString &title)
{
    _titleLabel->setText(title);
}

QString QStateToolTip::content() const
{
    return _contentLabel->text();
}

void QStateToolTip::setContent(const QString &content)
{
    _contentLabel->setText(content);
}

CloseButton *QStateToolTip::closeButton() const
{
    return _closeButton;
}

void QStateToolTip::paintEvent(QPaintEvent *event)
{
    // Qt sets this attribute on a widget that a style sheet rule draws; the palette's panel
    // painted as well would cover that.
    if (testAttribute(Qt::WA_StyleSheetTarget)) {
        QFrame::paintEvent(event); // the style sheet has drawn the panel
        return;
    }
    // The panel in the palette's colours, whose window text the labels take: the two
    // come from one source, so that the text reads on every desktop.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(palette().color(QPalette::Mid), Q_BORDER_THIN_LINE_WIDTH));
    painter.setBrush(palette().color(QPalette::Window));
    // A pen is centred on its path, so without the inset half the line would fall outside the
    // widget and be cut off. A width of 1 moves each side in by 0.5.
    const qreal inset = Q_BORDER_THIN_LINE_WIDTH / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), Q_BORDER_WINDOW_RADIUS,
                            Q_BORDER_WINDOW_RADIUS);
}

} // namespace varnel
