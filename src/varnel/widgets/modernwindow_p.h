#pragma once

// Internals of the frameless window bases; not part of the library's API.

#include "varnel/global.h"

class QWindow;

namespace varnel::detail {

/// Hands a move of `window` with the pointer to the window system; true when the
/// window system took it over.
using SystemMoveStarter = bool (*)(QWindow *window);

/// Replaces how the title bar starts a system move (QWindow::startSystemMove()
/// unless replaced; null restores it) and returns the starter it replaced, so that a
/// test can stand in for a window system that moves windows.
VARNEL_EXPORT SystemMoveStarter setSystemMoveStarter(SystemMoveStarter starter);

} // namespace varnel::detail
