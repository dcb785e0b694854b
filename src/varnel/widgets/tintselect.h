#pragma once

#include "varnel/global.h"
#include "varnel/widgets/gadgetkey.h"

#include <QColor>

namespace varnel {

/// A colour-choosing tool button: shows the current colour as a swatch icon and,
/// when clicked, opens Qt's modal colour dialog (alpha channel included). Without a
/// colour (the start) it shows no icon. Made without a parent.
class VARNEL_EXPORT QTintselect : public QGadgetkey
{
    Q_OBJECT

public:
    QTintselect();
    ~QTintselect() override;

    /// The current colour; invalid until the first change.
    QColor color() const;
    /// Does nothing when `color` equals the current colour. Otherwise stores it,
    /// emits colorChanged() and then draws the swatch at the current icon size
    /// (an invalid colour, too, is such a change).
    void setColor(const QColor &color);

    /// Runs Qt's colour dialog, modal, starting from the current colour; a colour
    /// chosen there is set with setColor(), a cancel changes nothing.
    void openDialog();

Q_SIGNALS:
    void colorChanged(const QColor &color);

private:
    QColor _color;
};

} // namespace varnel
