#pragma once

#include "varnel/global.h"

#include <QObject>
#include <QPointer>

namespace varnel {

class HoverExtension;
class QCodeHoverPopover;

/// Ends the hover of its extension when, while the pop-over is visible, a mouse
/// button is pressed outside it or the application changes state. An application-wide
/// event filter that never consumes an event; installed from construction until the
/// pop-over or the extension is destroyed, whichever goes first.
class VARNEL_EXPORT HoverPopoverDismissFilter : public QObject
{
    Q_OBJECT

public:
    /// Has no Qt parent: the extension owns it.
    HoverPopoverDismissFilter(QCodeHoverPopover *popover, HoverExtension *hover);
    ~HoverPopoverDismissFilter() override;

    /// Takes the filter off the application; nothing happens when it is not on it
    /// or there is no application any more.
    void removeFilter();

    bool eventFilter(QObject *obj, QEvent *e) override;

    // Cleared when either goes, so that the filter never reaches a half-destroyed one.
    QPointer<QCodeHoverPopover> popover;
    QPointer<HoverExtension> extension;
};

} // namespace varnel
