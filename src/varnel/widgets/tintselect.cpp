#include "varnel/widgets/tintselect.h"

#include <QColorDialog>
#include <QPixmap>

namespace varnel {

QTintselect::QTintselect()
    : QGadgetkey()
{
    connect(this, &QToolButton::clicked, this, [this](bool) { openDialog(); });
}

QTintselect::~QTintselect() = default;

QColor QTintselect::color() const
{
    return _color;
}

void QTintselect::setColor(const QColor &color)
{
    if (color == _color)
        return;
    _color = color;
    Q_EMIT colorChanged(_color);
    QPixmap swatch(iconSize());
    swatch.fill(_color);
    setIcon(QIcon(swatch));
}

void QTintselect::openDialog()
{
    const QColor chosen = QColorDialog::getColor(_color, this, QString(), QColorDialog::ShowAlphaChannel);
    if (chosen.isValid())
        setColor(chosen);
}

} // namespace varnel
