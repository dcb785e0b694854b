/*
 * Carries out a dismissal through the completer's own closing path, which hides the pop-over and
 * also empties the proposals.
 */
#include "varnel/widgets/scrivane/extensions/completerdismissfilter.h"

#include "varnel/widgets/scrivane/extensions/completerextension.h"

namespace varnel {

CompleterPopoverDismissFilter::CompleterPopoverDismissFilter(CompleterPopover *popover,
                                                             CompleterExtension *extension)
    : PopoverDismissFilter(popover, extension)
    , popover(popover)
    , extension(extension)
{ }

CompleterPopoverDismissFilter::~CompleterPopoverDismissFilter() = default;

void CompleterPopoverDismissFilter::_dismiss()
{
    // The QPointer reads null once the extension is destroyed; the call then does nothing.
    if (extension)
        extension->_deactivate();
}

} // namespace varnel
