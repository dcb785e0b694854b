#pragma once

#include "varnel/global.h"
#include "varnel/gui/theme.h"

#include <QFrame>
#include <QIcon>
#include <QString>

class QLabel;

namespace varnel {

class QGadgetkey;

/// Internal to the tab widget: `value` itself, or TypeError naming `argument` when
/// it is a null QString (no value where a string is required).
const QString &checkedString(const QString &value, const char *argument);

/// One tab of QFolimark: its text centred in a label, its icon painted at the
/// leading edge (the left, or the right under right to left), a small close button
/// ("close") at the trailing end, whose theme glyphs take the button's own colours
/// (they read on it whatever the palette, sheet or theme), and, while
/// selected, an underline in the palette's highlight colour.
///
/// A tab knows nothing of indexes or pages; the strip around it selects it and
/// listens to closeRequest(). Its height is fixed at twice its font's height, its
/// icon square is as high as the font and its underline a quarter of that, rounded
/// down; they follow the tab's font whenever it changes. Style sheets select it as
/// "varnel--Tab".
class VARNEL_EXPORT Tab : public QFrame
{
    Q_OBJECT

public:
    /// A null `text` throws TypeError; the empty text is fine.
    explicit Tab(const QString &text, QWidget *parent = nullptr);
    ~Tab() override;

    /// Shows at the tab's next repaint: setting an icon schedules none.
    void setIcon(const QIcon &icon);
    QIcon icon() const;

    /// Sets the theme's icon of that name at once; with `themed`, sets it anew on
    /// every theme change (an empty name is not re-applied), without, stops that.
    /// An icon given later with setIcon() lasts until the next theme change. A null
    /// name throws TypeError before anything changes.
    void setNamedIcon(const QString &name, bool themed = true);

    QString text() const;
    /// A null `text` throws TypeError and keeps the old text.
    void setText(const QString &text);

    /// Stores the state, gives the close button its idle icon ("closeSmall" when
    /// selected, none otherwise) and repaints, even when the state is unchanged.
    void setSelected(bool selected);
    bool isSelected() const;

    /// Shows and enables, or hides and disables, the close button, then resizes the
    /// tab to its contents.
    void setCloseable(bool closable);
    bool isCloseable() const;

    /// Watches the close button only, for its hover icon; consumes nothing.
    bool eventFilter(QObject *obj, QEvent *event) override;

Q_SIGNALS:
    /// The close button was clicked. The tab stays; closing it is the listener's.
    void closeRequest();

protected:
    /// Puts back the close button's idle icon, which its own Leave does not always
    /// reach when the pointer crosses into another window.
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *event) override;
    /// The height, icon square and underline follow a font change; the icon square
    /// moves to the leading edge when the layout direction changes.
    void changeEvent(QEvent *event) override;

private:
    friend class TabStrip;

    // Whether the tab already shows what setSelected(selected) would leave: that
    // state, and its close button's idle icon.
    bool _showsSelection(bool selected) const;
    // Takes the height, icon square, underline and margins from the tab's font.
    void _measureFont();
    void _placeIconSquare();
    /// Shows the theme's icon of that name on the close button, in the button's own
    /// colours; none for the null name.
    void _setCloseIcon(const QString &name);

    int _iconSize;
    int _bottomBarWidth;
    bool _selected = false;
    QIcon _icon;
    QLabel *_label;
    QGadgetkey *_closeButton;
    NamedIconBinding _namedIconBinding;
};

} // namespace varnel
