#pragma once

#include "varnel/global.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace varnel {

class PopoverFrame;

/// What the editor pop-overs' dismiss filters share: an application-wide event filter,
/// installed from construction until the pop-over or its owner is destroyed,
/// whichever goes first, that never consumes an event and has its subclass close the
/// pop-over when, while it is visible, a mouse button is pressed with the pointer
/// outside it or the application changes state.
class VARNEL_EXPORT PopoverDismissFilter : public QObject
{
    Q_OBJECT

public:
    ~PopoverDismissFilter() override;

    /// Takes the filter off the application; nothing happens when it is not on it
    /// or there is no application any more.
    void removeFilter();

    bool eventFilter(QObject *obj, QEvent *e) override;

protected:
    /// Has no Qt parent: the owner keeps it.
    PopoverDismissFilter(PopoverFrame *popover, QObject *owner);

    /// Closes the pop-over; called only while the pop-over and the owner both live.
    virtual void _dismiss() = 0;

private:
    // Cleared when either goes. Held as their Qt bases: events still arrive while Qt
    // destroys the pop-over's widget part, when it is no PopoverFrame any more.
    QPointer<QWidget> _watchedPopover;
    QPointer<QObject> _owner;
};

} // namespace varnel
