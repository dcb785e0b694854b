#pragma once

#include "varnel/global.h"

#include <QFrame>
#include <QToolButton>

class QLabel;

namespace varnel {

/// The small square button that closes a panel, drawn as a cross in the button's
/// text colour over whatever background the style gives it. Style sheets select it
/// as "varnel--CloseButton".
class VARNEL_EXPORT CloseButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CloseButton(QWidget *parent = nullptr);
    ~CloseButton() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// A panel that reports the state of a running task: a title, a line of content and
/// a close button. The host places it over its window and changes its texts as the
/// task goes on. Style sheets select it as "varnel--QStateToolTip" (frame and fill),
/// its labels as "varnel--QStateToolTip QLabel" and its button as
/// "varnel--QStateToolTip varnel--CloseButton"; without a rule for it, it draws a
/// rounded panel in its palette's window colour, framed in its mid colour, under
/// labels in its window text colour.
class VARNEL_EXPORT QStateToolTip : public QFrame
{
    Q_OBJECT

public:
    explicit QStateToolTip(QWidget *parent = nullptr);
    QStateToolTip(const QString &title, const QString &content, QWidget *parent = nullptr);
    ~QStateToolTip() override;

    QString title() const;
    void setTitle(const QString &title);
    QString content() const;
    void setContent(const QString &content);

    CloseButton *closeButton() const;

Q_SIGNALS:
    /// Emitted when the close button hides the panel.
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_titleLabel;
    QLabel *_contentLabel;
    CloseButton *_closeButton;
};

} // namespace varnel
