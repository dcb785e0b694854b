/*
 * Builds a tool button that delegates most of its work: named icons pass through a binding that
 * calls back into setIcon(), tool tips through an event filter. Plain menus go to Qt, while a
 * rounded one hangs on the button's own clicked() signal. One stored connection stands for the
 * current rounded menu.
 */
#include "varnel/widgets/gadgetkey.h"

#include "varnel/widgets/buttonsetup.h"
#include "varnel/widgets/groundicon_p.h"
#include "varnel/widgets/orbilist.h"

#include <QPointer>

#include <exception>

namespace varnel {

QGadgetkey::QGadgetkey(const QString &text, const QIcon &icon, const QString &tooltip, bool checkable,
                       bool checked, std::function<void()> triggered, std::function<void(bool)> toggled,
                       const QString &objectName, const QString &namedIcon)
    : QToolButton()
    , _namedIconBinding(this, [this](const QIcon &icon) { setIcon(icon); })
{
    if (!objectName.isEmpty())
        setObjectName(objectName);
    setPopupMode(QToolButton::InstantPopup);
    setUpButton(this, {text, icon, tooltip, checkable, checked, std::move(triggered), std::move(toggled)});
    if (!namedIcon.isEmpty())
        setNamedIcon(namedIcon);
    _toolTipFilter = new QToolTipFilter(this);
    installEventFilter(_toolTipFilter);
}

QGadgetkey::~QGadgetkey() = default;

void QGadgetkey::setMenu(QMenu *menu)
{
    auto *rounded = qobject_cast<QOrbilist *>(menu);
    if (!rounded) {
        QToolButton::setMenu(menu);
        return;
    }
    // The one-argument setParent() would clear the window flags and embed the menu in the button.
    if (!rounded->parent())
        rounded->setParent(this, rounded->windowFlags());
    // Otherwise a rounded menu set earlier would still open on each click too.
    disconnect(_menuConnection);
    // A menu with another parent may die first; the QPointer then turns null and popupMenu()
    // returns.
    _menuConnection = connect(this, &QToolButton::clicked, this,
                              [this, guarded = QPointer<QOrbilist>(rounded)] { popupMenu(guarded); });
}

void QGadgetkey::popupMenu(QOrbilist *menu)
{
    if (!menu)
        return;
    // Called from a slot, and exceptions must not cross Qt's signal delivery.
    try {
        // bottomLeft() is the last pixel row inside: y = 23 for a height of 24.
        menu->popup(mapToGlobal(rect().bottomLeft()));
    } catch (const std::exception &error) {
        qWarning("varnel: opening a button's menu failed: %s", error.what());
    }
}

void QGadgetkey::setNamedIcon(const QString &name, bool themed)
{
    _namedIconBinding.setNamedIcon(name, themed);
}

void QGadgetkey::_setGlyph(const QString &name)
{
    _namedIconBinding._showNamed(name, detail::groundIcon(name, this, detail::IconGround::Button));
}

QString QGadgetkey::namedIcon() const
{
    return _namedIconBinding.namedIcon();
}

void QGadgetkey::setToolTipPosition(QToolTipPosition pos)
{
    _toolTipFilter->setPosition(pos);
}

QToolTipFilter *QGadgetkey::toolTipFilter() const
{
    return _toolTipFilter;
}

} // namespace varnel
