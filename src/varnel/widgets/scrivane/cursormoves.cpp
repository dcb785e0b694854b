/*
 * Moves a text cursor past hidden blocks by running Qt's step on a copy and correcting where it
 * lands. If the landing block is hidden, the step looks for a visible block further on, then for
 * one behind. The caller's cursor takes the new position only when a step succeeds, so a failed
 * step leaves it in place and ends the loop.
 */
#include "varnel/widgets/scrivane/cursormoves.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace varnel {

namespace {

bool isVertical(QTextCursor::MoveOperation op)
{
    return op == QTextCursor::Up || op == QTextCursor::Down;
}

QTextBlock visibleFrom(QTextBlock block, bool forward)
{
    while (block.isValid() && !block.isVisible())
        block = forward ? block.next() : block.previous();
    return block;
}

int blockEnd(const QTextBlock &block)
{
    // The length counts the block separator: "ab" at position 10 has length 3, so its end is 12.
    return block.position() + block.length() - 1;
}

// Where a vertical move at column x enters block: on its first line coming from
// above, on its last line coming from below.
int positionAtX(const QTextBlock &block, int x, bool firstLine)
{
    // Qt lays blocks out lazily; asking for the geometry lays this one out.
    if (block.layout()->lineCount() == 0)
        block.document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return block.position();
    const QTextLine line = layout->lineAt(firstLine ? 0 : layout->lineCount() - 1);
    return block.position() + line.xToCursor(std::max(x, 0));
}

// One of Qt's steps on a cursor without visual navigation, carried on past hidden
// blocks.
bool stepOverHiddenBlocks(QTextCursor &cursor, QTextCursor::MoveOperation op, QTextCursor::MoveMode mode)
{
    QTextCursor step = cursor;
    const int from = step.position();
    if (!step.movePosition(op, mode))
        return false;
    const QTextBlock landed = step.block();
    if (landed.isVisible()) {
        cursor = step;
        return true;
    }
    // Taken from the positions, not from op, because Left and Right depend on the text's
    // direction.
    const bool forward = step.position() >= from;
    // Read before setPosition() and put back after it, so repeated Up or Down keeps aiming at the
    // same x.
    const int x = step.verticalMovementX();
    int position = 0;
    if (const QTextBlock ahead = visibleFrom(landed, forward); ahead.isValid()) {
        if (isVertical(op))
            position = positionAtX(ahead, x, forward);
        else
            position = forward ? ahead.position() : blockEnd(ahead);
    } else if (const QTextBlock behind = visibleFrom(landed, !forward); behind.isValid()) {
        position = forward ? blockEnd(behind) : behind.position();
    } else {
        return false; // nothing is visible
    }
    step.setPosition(position, mode);
    if (isVertical(op))
        step.setVerticalMovementX(x);
    // The way back can end at the start: with "ab" at 0 and only hidden text after it, Right from
    // 2 lands on 3 and returns to 2, which counts as no move.
    if (step.position() == cursor.position() && step.anchor() == cursor.anchor())
        return false;
    cursor = step;
    return true;
}

} // namespace

bool movePositionOverHiddenBlocks(QTextCursor &cursor, QTextCursor::MoveOperation op,
                                  QTextCursor::MoveMode mode, int n)
{
    if (cursor.isNull())
        return false;
    switch (op) {
    case QTextCursor::Start:
    case QTextCursor::StartOfLine:
    case QTextCursor::End:
    case QTextCursor::EndOfLine:
        // Repeating these gains nothing, so they run once, even for n of 0 or less; other moves
        // then take no step and return true.
        n = 1;
        break;
    default:
        break;
    }
    const bool visualNavigation = cursor.visualNavigation();
    cursor.setVisualNavigation(false);
    bool moved = true;
    for (; n > 0 && moved; --n)
        moved = stepOverHiddenBlocks(cursor, op, mode);
    cursor.setVisualNavigation(visualNavigation);
    return moved;
}

bool moveEndsInHiddenBlock(const QTextCursor &cursor, QTextCursor::MoveOperation op,
                           QTextCursor::MoveMode mode)
{
    if (cursor.isNull())
        return false;
    // The copy keeps the caller's cursor still; if the step cannot move, the current block is
    // tested.
    QTextCursor probe = cursor;
    probe.setVisualNavigation(false);
    probe.movePosition(op, mode);
    return !probe.block().isVisible();
}

} // namespace varnel
