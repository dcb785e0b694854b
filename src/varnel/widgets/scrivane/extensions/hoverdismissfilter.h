#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extensions/popoverdismissfilter.h"

#include <QPointer>

namespace varnel {

class HoverExtension;
class QCodeHoverPopover;

/// Ends the hover of its extension when, while the pop-over is visible, a mouse
/// button is pressed outside it or the application changes state. An application-wide
/// event filter that never consumes an event; installed from construction until the
/// pop-over or the extension is destroyed, whichever goes first.
class VARNEL_EXPORT HoverPopoverDismissFilter : public PopoverDismissFilter
{
    Q_OBJECT

public:
    /// Has no Qt parent: the extension owns it.
    HoverPopoverDismissFilter(QCodeHoverPopover *popover, HoverExtension *hover);
    ~HoverPopoverDismissFilter() override;

    QPointer<QCodeHoverPopover> popover;
    QPointer<HoverExtension> extension;

protected:
    void _dismiss() override;
};

} // namespace varnel
