/*
 * Binds the shared dismiss filter to hover: the base class decides when to dismiss, and the
 * override here returns the still living extension to idle.
 */
#include "varnel/widgets/scrivane/extensions/hoverdismissfilter.h"

#include "varnel/widgets/scrivane/extensions/hover.h"

namespace varnel {

HoverPopoverDismissFilter::HoverPopoverDismissFilter(QCodeHoverPopover *popover, HoverExtension *hover)
    : PopoverDismissFilter(popover, hover)
    , popover(popover)
    , extension(hover)
{ }

HoverPopoverDismissFilter::~HoverPopoverDismissFilter() = default;

void HoverPopoverDismissFilter::_dismiss()
{
    if (extension)
        extension->_enterHoverIdleState();
}

} // namespace varnel
