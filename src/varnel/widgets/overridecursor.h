#pragma once

#include "varnel/global.h"

#include <QtCore/qnamespace.h>
#include <QtGlobal>

namespace varnel {

/// One owner's place on the application's override-cursor stack: it pushes at most
/// one cursor and pops only that one, never a cursor that the host or another widget
/// pushed. Destroying the holder pops its cursor.
///
/// Qt's stack only shows its top, so the holder recognises its entry by shape: a
/// cursor of the same shape pushed over it may be popped in its place, which leaves
/// the same look and the same depth.
class VARNEL_EXPORT OverrideCursorHolder
{
public:
    OverrideCursorHolder() = default;
    ~OverrideCursorHolder();
    Q_DISABLE_COPY_MOVE(OverrideCursorHolder)

    /// Whether this holder's cursor is on the stack, as far as it knows.
    bool isSet() const;
    /// Pushes a cursor of that shape, unless this holder's cursor is on the stack.
    void set(Qt::CursorShape shape);
    /// Pops this holder's cursor, if it pushed one; the cursors of others stay. A
    /// cursor pushed over it by someone else is kept on top.
    void restore();

private:
    bool _set = false;
    Qt::CursorShape _shape = Qt::ArrowCursor;
};

/// Whether the application's current override cursor, whoever pushed it, has shape.
VARNEL_EXPORT bool overrideCursorHasShape(Qt::CursorShape shape);

} // namespace varnel
