#pragma once

#include "varnel/global.h"

#include <QColor>
#include <QLabel>

namespace varnel {

/// A small rounded badge with a short text (a count, a word), filled with the colour
/// of its level. Style sheets select it as "varnel--QInfoBadge": "color" gives the
/// text colour, and the five level colours are Qt properties set through
/// "qproperty-" declarations.
class VARNEL_EXPORT QInfoBadge : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor informationColor READ getInformationColor WRITE setInformationColor)
    Q_PROPERTY(QColor successColor READ getSuccessColor WRITE setSuccessColor)
    Q_PROPERTY(QColor attentionColor READ getAttentionColor WRITE setAttentionColor)
    Q_PROPERTY(QColor warningColor READ getWarningColor WRITE setWarningColor)
    Q_PROPERTY(QColor errorColor READ getErrorColor WRITE setErrorColor)

public:
    enum class Level { Information, Success, Attention, Warning, Error };
    Q_ENUM(Level)

    explicit QInfoBadge(QWidget *parent = nullptr);
    explicit QInfoBadge(const QString &text, Level level = Level::Attention, QWidget *parent = nullptr);
    ~QInfoBadge() override;

    Level level() const;
    void setLevel(Level level);
    /// The fill of the current level.
    QColor levelColor() const;

    /// @{ The level colours: fixed greys, greens, ambers and reds, the attention
    /// colour the theme's strongest accent (that of the theme in force, after a
    /// switch too), until a style sheet or a caller sets them.
    QColor getInformationColor() const;
    void setInformationColor(const QColor &color);
    QColor getSuccessColor() const;
    void setSuccessColor(const QColor &color);
    QColor getAttentionColor() const;
    void setAttentionColor(const QColor &color);
    QColor getWarningColor() const;
    void setWarningColor(const QColor &color);
    QColor getErrorColor() const;
    void setErrorColor(const QColor &color);
    /// @}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Level _level;
    QColor _informationColor;
    QColor _successColor;
    QColor _attentionColor;
    QColor _warningColor;
    QColor _errorColor;
};

} // namespace varnel
