#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extensions/popoverdismissfilter.h"

#include <QPointer>

namespace varnel {

class CompleterExtension;
class CompleterPopover;

/// Closes the completion pop-over of its extension when, while it is visible, a mouse
/// button is pressed with the pointer outside it or the application changes state. An
/// application-wide event filter that never consumes an event; installed from
/// construction until the pop-over or the extension is destroyed, whichever goes first.
class VARNEL_EXPORT CompleterPopoverDismissFilter : public PopoverDismissFilter
{
    Q_OBJECT

public:
    /// Has no Qt parent: the extension owns it.
    CompleterPopoverDismissFilter(CompleterPopover *popover, CompleterExtension *extension);
    ~CompleterPopoverDismissFilter() override;

    QPointer<CompleterPopover> popover;
    QPointer<CompleterExtension> extension;

protected:
    void _dismiss() override;
};

} // namespace varnel
