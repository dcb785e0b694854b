#pragma once

#include "varnel/global.h"

#include <QColor>
#include <QFrame>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QRect>

class QLabel;
class QTimer;

namespace varnel {

/// Where a tool tip shows relative to its widget. Top and Bottom centre the tip on
/// the widget horizontally, Left and Right vertically; the corner positions put the
/// tip above or below the widget, aligned with the widget's left or right edge.
enum class QToolTipPosition { Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

/// The library's tool-tip window: a frameless, translucent window whose child
/// "tooltip-container" draws a rounded frame around a label with the text and, when
/// given, a second label with a shortcut. Style sheets select it as
/// "varnel--QToolTip"; without a rule for the container it paints itself in the
/// theme's colours.
class VARNEL_EXPORT QToolTip : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(
        QColor shortcutTextColorEnabled READ getShortcutTextColorEnabled WRITE setShortcutTextColorEnabled)
    Q_PROPERTY(
        QColor shortcutTextColorDisabled READ getShortcutTextColorDisabled WRITE setShortcutTextColorDisabled)

public:
    explicit QToolTip(QWidget *parent = nullptr);
    ~QToolTip() override;

    QString text() const;
    void setText(const QString &text);

    /// The shortcut shown after the text (none when empty), in the enabled or the
    /// disabled shortcut colour.
    QKeySequence shortcut() const;
    void setShortcut(const QKeySequence &shortcut, bool enabled = true);

    /// Colours of the shortcut text; the theme's faint text colours until set.
    QColor getShortcutTextColorEnabled() const;
    void setShortcutTextColorEnabled(const QColor &color);
    QColor getShortcutTextColorDisabled() const;
    void setShortcutTextColorDisabled(const QColor &color);

    /// The frame that holds the labels ("tooltip-container").
    QFrame *container() const;

private:
    void _updateColors();

    QFrame *_container;
    QLabel *_label;
    QLabel *_shortcutLabel;
    QKeySequence _shortcut;
    bool _shortcutEnabled = true;
    // The theme's text colour, last given to _label.
    QColor _textColor;
    QColor _shortcutTextColorEnabled;
    QColor _shortcutTextColorDisabled;
};

/// An event filter that shows its widget's tool tip (Qt's toolTip()) in a
/// QToolTip window at a chosen side of the widget, in place of Qt's own tool tip.
///
/// Made with the widget as its parent, so it lives exactly as long as the widget;
/// the widget installs it with installEventFilter(). It acts only on events of
/// that widget: a ToolTip event shows the tip (an empty text shows nothing) and is
/// always consumed; leaving the widget, a press, a key, a wheel turn, hiding or
/// disabling the widget hide it. A positive toolTipDuration() of the widget hides
/// the tip after that many milliseconds; otherwise it stays until one of those.
/// A tool button bound to an action with a shortcut shows the shortcut too.
class VARNEL_EXPORT QToolTipFilter : public QObject
{
    Q_OBJECT

public:
    /// Throws TypeError when `parent` is null.
    explicit QToolTipFilter(QWidget *parent, QToolTipPosition position = QToolTipPosition::Top);
    ~QToolTipFilter() override;

    /// The widget whose tool tip the filter shows.
    QWidget *widget() const;

    QToolTipPosition position() const;
    /// Takes effect at the next showing.
    void setPosition(QToolTipPosition position);

    /// Shows the widget's tool tip now, as a ToolTip event would; hides it when the
    /// widget has no tool-tip text.
    void showToolTip();
    void hideToolTip();
    bool isToolTipVisible() const;

    /// The tool-tip window, made at the first showing; null before.
    QToolTip *toolTip() const;

    /// The top-left corner of a tip of size `tipSize` placed at `position` beside
    /// `widgetRect`, `gap` pixels away from it, before it is kept on the screen.
    /// Coordinates beyond the int range are held at its ends.
    static QPoint placement(const QRect &widgetRect, const QSize &tipSize, QToolTipPosition position,
                            int gap);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QToolTip> _toolTip;
    QToolTipPosition _position;
    QTimer *_hideTimer;
};

} // namespace varnel
