#pragma once

#include "varnel/global.h"

#include <QColor>
#include <QWidget>

namespace varnel {

/// The thumb of a drawn scroll bar: a rounded bar across the widget's shorter side.
/// Style sheets select it as "varnel--QScrollBarHandle" and set its colour through
/// "qproperty-handleColor".
class VARNEL_EXPORT QScrollBarHandle : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor handleColor READ getHandleColor WRITE setHandleColor)

public:
    explicit QScrollBarHandle(QWidget *parent = nullptr);
    ~QScrollBarHandle() override;

    /// The strong background of the theme in force (after a switch too) until a style
    /// sheet or a caller sets it.
    QColor getHandleColor() const;
    void setHandleColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _handleColor;
};

/// The track behind a scroll bar's thumb, drawn like the thumb. Style sheets select it
/// as "varnel--QScrollBarGroove" and set its colour through "qproperty-grooveColor".
class VARNEL_EXPORT QScrollBarGroove : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor grooveColor READ getGrooveColor WRITE setGrooveColor)

public:
    explicit QScrollBarGroove(QWidget *parent = nullptr);
    ~QScrollBarGroove() override;

    /// The faint background of the theme in force (after a switch too) until a style
    /// sheet or a caller sets it.
    QColor getGrooveColor() const;
    void setGrooveColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _grooveColor;
};

} // namespace varnel
