#include "varnel/widgets/scrivane/extensions/hoverdismissfilter.h"

#include "varnel/widgets/scrivane/extensions/hover.h"
#include "varnel/widgets/scrivane/scrivane_p.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>

namespace varnel {

HoverPopoverDismissFilter::HoverPopoverDismissFilter(QCodeHoverPopover *popover, HoverExtension *hover)
    : QObject(nullptr)
    , popover(popover)
    , extension(hover)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (popover)
        connect(popover, &QObject::destroyed, this, &HoverPopoverDismissFilter::removeFilter);
    if (hover)
        connect(hover, &QObject::destroyed, this, &HoverPopoverDismissFilter::removeFilter);
}

HoverPopoverDismissFilter::~HoverPopoverDismissFilter()
{
    removeFilter();
}

void HoverPopoverDismissFilter::removeFilter()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool HoverPopoverDismissFilter::eventFilter(QObject *, QEvent *e)
{
    // Every event of the application passes here: the type is tested first.
    const QEvent::Type type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::ApplicationStateChange)
        return false;
    if (!popover || !extension || !popover->isVisible())
        return false;
    if (type == QEvent::MouseButtonPress && popover->geometry().contains(QCursor::pos()))
        return false;
    detail::runGuarded("ending a hover", [this] { extension->_enterHoverIdleState(); });
    return false;
}

} // namespace varnel
