#pragma once

#include "varnel/global.h"

#include <QTextCursor>

namespace varnel {

/// Qt's QTextCursor::movePosition() for text with hidden (folded) blocks.
///
/// Each of the n steps is Qt's own single step. A step that ends inside hidden
/// blocks goes on to the nearest visible place in its direction: the start of the
/// next visible block, or the end of the previous one (Up and Down keep the
/// cursor's column there). Where no visible block lies in that direction, the step
/// ends on the near side of the hidden run instead. In visible text the result is
/// Qt's.
///
/// Qt's own skipping of hidden blocks (a cursor with visualNavigation(), as Qt's key
/// handling uses) is never run: over an empty hidden line followed by hidden
/// right-to-left text it loops forever.
///
/// Returns whether every step moved the cursor; like Qt, the steps made before a
/// failing one are kept. The cursor's visualNavigation() flag is kept.
VARNEL_EXPORT bool movePositionOverHiddenBlocks(QTextCursor &cursor, QTextCursor::MoveOperation op,
                                                QTextCursor::MoveMode mode = QTextCursor::MoveAnchor,
                                                int n = 1);

/// Whether Qt's single step op from cursor ends inside a hidden block.
VARNEL_EXPORT bool moveEndsInHiddenBlock(const QTextCursor &cursor, QTextCursor::MoveOperation op,
                                         QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);

} // namespace varnel
