#pragma once

#include "varnel/global.h"

#include <QLabel>

namespace varnel {

/// A one-line label that paints its text shortened with an ellipsis when it does
/// not fit, and carries its full text as its tool tip, shown by the library's
/// tool-tip filter.
///
/// Its minimum width is (length() + 3) average character widths of the font the
/// label has when setLength() (or the constructor) runs; later font changes leave it
/// as it was. The size hint stays Qt's, so layouts can shrink the label down to the
/// minimum while asking for the whole text.
///
/// setText(), alignment() and setAlignment() hide QLabel's functions: the tool tip
/// follows only texts set through this class, and painting reads only this class's
/// alignment, never QLabel's own. No frame, background or pixmap is painted.
class VARNEL_EXPORT QClipcaption : public QLabel
{
    Q_OBJECT

public:
    explicit QClipcaption(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    explicit QClipcaption(const QString &text, QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~QClipcaption() override;

    /// The character count from which the minimum width is computed; 10 at first.
    int length() const;
    /// Where the ellipsis goes; Qt::ElideRight at first.
    Qt::TextElideMode elideMode() const;
    /// The alignment of the painted text; left and vertically centred at first.
    Qt::Alignment alignment() const;

    /// Sets the minimum width from `length` (a negative result counts as 0).
    void setLength(int length);
    void setElideMode(Qt::TextElideMode mode);
    /// Leaves QLabel's own alignment untouched.
    void setAlignment(Qt::Alignment alignment);

public Q_SLOTS:
    /// Sets the text and the tool tip to `text`; the minimum width is left alone.
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    /// The minimum width follows the font: room for `length` characters of it.
    void changeEvent(QEvent *event) override;

private:
    void _init();
    int _minWidth() const;

    Qt::TextElideMode _elideMode = Qt::ElideRight;
    int _length = 10;
    Qt::Alignment _alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace varnel
