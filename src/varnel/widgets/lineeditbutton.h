#pragma once

#include "varnel/global.h"
#include "varnel/widgets/gadgetkey.h"

#include <QAction>
#include <QIcon>
#include <QPointer>
#include <QString>

class QEnterEvent;
class QEvent;

namespace varnel {

/// A small tool button inside a QFieldrix that stands for one action: it shows the
/// action's icon and tool tip (never its text), follows its enabled and checked
/// state, and triggers it when clicked. Style sheets select it as
/// "varnel--LineEditButton" (which also reaches ClearButton).
class VARNEL_EXPORT LineEditButton : public QGadgetkey
{
    Q_OBJECT

public:
    /// Made without a parent; the edit's layout gives it one. An empty `objectName`
    /// leaves the object name unset. The pointer over the button is an arrow.
    explicit LineEditButton(const QIcon &icon, const QString &objectName = QString());
    ~LineEditButton() override;

    /// The action bound last, or null (also once it is destroyed).
    ::QAction *action() const;

    /// Binds the button to the action and shows its state at once. Binding another
    /// action later adds to the first binding instead of replacing it: a click then
    /// triggers both, either one's toggled() sets the check state, and either one's
    /// changed() copies the state of the action bound last. Null is refused with
    /// TypeError.
    void setAction(::QAction *action);

protected:
    /// Copies icon, tool tip, enabled, checkable and checked (in this order) from the
    /// action bound last; does nothing when there is none.
    void _actionChanged();

private:
    QPointer<::QAction> _action;
};

/// The clear button of a QFieldrix: a LineEditButton bound to no action that shows the
/// theme icon "closeSmallHovered" while the pointer is over it and "closeSmall"
/// otherwise, both in the button's own text colour (QGadgetkey::_setGlyph()), from the
/// first enter or leave on (until then, the icon it was made with). Style sheets
/// select it as "varnel--ClearButton".
class VARNEL_EXPORT ClearButton : public LineEditButton
{
    Q_OBJECT

public:
    using LineEditButton::LineEditButton;
    ~ClearButton() override;

protected:
    /// Swap the icon only; the tool button's own hover handling is left out on purpose.
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

} // namespace varnel
