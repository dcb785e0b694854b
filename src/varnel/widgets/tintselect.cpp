#include "varnel/widgets/tintselect.h"

#include <QColorDialog>
#include <QPixmap>
#include <QPointer>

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
    // What QColorDialog::getColor() does, with the dialog on the heap: getColor()'s
    // dialog lives on its stack as this button's child, so a host deleting the button
    // while the dialog runs would have it freed twice.
    const QPointer<QTintselect> self(this);
    const QPointer<QColorDialog> dialog = new QColorDialog(this);
    dialog->setOptions(QColorDialog::ShowAlphaChannel);
    dialog->setCurrentColor(_color);
    dialog->exec();
    if (!self || !dialog)
        return;
    // Invalid unless the dialog was accepted.
    const QColor chosen = dialog->selectedColor();
    delete dialog.data();
    if (chosen.isValid())
        setColor(chosen);
}

} // namespace varnel
