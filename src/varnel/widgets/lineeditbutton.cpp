#include "varnel/widgets/lineeditbutton.h"

#include "varnel/errors.h"

namespace varnel {

LineEditButton::LineEditButton(const QIcon &icon, const QString &objectName)
    : QGadgetkey(QString(), QIcon(), QString(), false, false, {}, {}, objectName)
{
    // The edit around the button shows a text cursor.
    setCursor(Qt::ArrowCursor);
    setIcon(icon);
}

LineEditButton::~LineEditButton() = default;

::QAction *LineEditButton::action() const
{
    return _action;
}

void LineEditButton::setAction(::QAction *action)
{
    if (!action)
        throw TypeError(QStringLiteral("`action` must be an action, not null"));
    _action = action;
    _actionChanged();
    connect(this, &QAbstractButton::clicked, action, &::QAction::trigger);
    connect(action, &::QAction::toggled, this, &QAbstractButton::setChecked);
    connect(action, &::QAction::changed, this, &LineEditButton::_actionChanged);
}

void LineEditButton::_actionChanged()
{
    if (!_action)
        return;
    setIcon(_action->icon());
    setToolTip(_action->toolTip());
    setEnabled(_action->isEnabled());
    setCheckable(_action->isCheckable());
    // After the checkable flag, so that a checkable action's state takes hold.
    setChecked(_action->isChecked());
}

ClearButton::~ClearButton() = default;

// Glyphs in the button's own colours, which read on it under any palette or sheet.
void ClearButton::enterEvent(QEnterEvent *)
{
    _setGlyph(QStringLiteral("closeSmallHovered"));
}

void ClearButton::leaveEvent(QEvent *)
{
    _setGlyph(QStringLiteral("closeSmall"));
}

} // namespace varnel
