/*
 * Watches the whole application's events and asks the subclass to dismiss the pop-over on an
 * outside press or a change of application state. Construction installs the filter, and the
 * destruction of the pop-over, the owner or the filter itself takes it off; eventFilter() returns
 * false on every path, so events go on to their receivers.
 */
#include "varnel/widgets/scrivane/extensions/popoverdismissfilter.h"

#include "varnel/widgets/scrivane/extensions/popoverframe.h"
#include "varnel/widgets/scrivane/scrivane_p.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>

namespace varnel {

PopoverDismissFilter::PopoverDismissFilter(PopoverFrame *popover, QObject *owner)
    : QObject(nullptr)
    , _watchedPopover(popover)
    , _owner(owner)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (popover)
        connect(popover, &QObject::destroyed, this, &PopoverDismissFilter::removeFilter);
    if (owner)
        connect(owner, &QObject::destroyed, this, &PopoverDismissFilter::removeFilter);
}

PopoverDismissFilter::~PopoverDismissFilter()
{
    removeFilter();
}

void PopoverDismissFilter::removeFilter()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool PopoverDismissFilter::eventFilter(QObject *, QEvent *e)
{
    // Every event of the application passes here: the type is tested first, and the
    // pointer is read only for a press while the pop-over is visible.
    const QEvent::Type type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::ApplicationStateChange)
        return false;
    const QWidget *popover = _watchedPopover;
    if (!popover || !_owner || !popover->isVisible())
        return false;
    // The pop-over is a window, so its geometry is in screen coordinates like the cursor's
    // position. A state change skips this test and dismisses wherever the pointer is.
    if (type == QEvent::MouseButtonPress && popover->geometry().contains(QCursor::pos()))
        return false;
    detail::runGuarded("closing a pop-over", [this] { _dismiss(); });
    return false;
}

} // namespace varnel
