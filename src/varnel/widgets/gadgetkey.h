#pragma once

#include "varnel/global.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/tooltip.h"

#include <QIcon>
#include <QMetaObject>
#include <QToolButton>

#include <functional>

class QMenu;

namespace varnel {

class QOrbilist;

/// The library's tool button: Qt's QToolButton set up in one constructor call, with
/// icons named after the theme that follow theme changes, the library's tool-tip
/// filter, and a setMenu() that also takes the rounded menu and opens it under the
/// button on every click.
///
/// Made without a parent; a layout or the host gives it one. Its popup mode is
/// InstantPopup, so a Qt menu set with setMenu() opens on press.
class VARNEL_EXPORT QGadgetkey : public QToolButton
{
    Q_OBJECT

public:
    /// Texts count only when not empty, the icon only when not null. The check state
    /// is applied before any handler is connected, so construction calls neither
    /// handler, and `checked` needs `checkable`. `triggered` runs on every click
    /// (not on setChecked() or toggle()); `toggled` receives every new check state.
    /// A non-empty `namedIcon` is set with setNamedIcon() and wins over `icon`.
    explicit QGadgetkey(const QString &text = QString(), const QIcon &icon = QIcon(),
                        const QString &tooltip = QString(), bool checkable = false, bool checked = false,
                        std::function<void()> triggered = {}, std::function<void(bool)> toggled = {},
                        const QString &objectName = QString(), const QString &namedIcon = QString());
    ~QGadgetkey() override;

    /// A rounded menu (QOrbilist or a class derived from it) opens, on every click,
    /// with its top-left corner at the button's bottom-left pixel; it replaces the
    /// rounded menu set before, and a Qt menu set before stays. A rounded menu
    /// without a Qt parent is adopted by the button (it stays a pop-up window) so
    /// that it lives at least as long as the button can open it. Any other menu, or
    /// null, goes to QToolButton::setMenu() and leaves the rounded menu in place.
    void setMenu(QMenu *menu);

    /// Sets the theme's icon of that name at once; with `themed`, sets it anew on
    /// every theme change (an empty name is not re-applied), without, stops that.
    /// A null name is refused with TypeError.
    void setNamedIcon(const QString &name, bool themed = true);
    /// The theme icon name last given; null until then.
    QString namedIcon() const;

    /// Internal, for the library's own buttons: shows the theme's glyph of that name in
    /// the colour of what it stands on, read as the button paints (its ButtonText on
    /// the panel the style draws, its WindowText where it draws none), rather than in
    /// the theme's text colour; namedIcon() gives the name, and the theme is no longer
    /// followed. An empty name shows nothing.
    void _setGlyph(const QString &name);

    /// Where the button's tool tip shows.
    void setToolTipPosition(QToolTipPosition pos);
    /// The button's tool-tip filter, installed for the button's whole life.
    QToolTipFilter *toolTipFilter() const;

private:
    void popupMenu(QOrbilist *menu);

    NamedIconBinding _namedIconBinding;
    QToolTipFilter *_toolTipFilter = nullptr;
    QMetaObject::Connection _menuConnection;
};

} // namespace varnel
