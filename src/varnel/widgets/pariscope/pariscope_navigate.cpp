#include "varnel/widgets/pariscope/pariscope.h"

#include "varnel/gui/action.h"
#include "varnel/gui/penpoint.h"
#include "varnel/widgets/pariscope/textshift.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace varnel {

namespace {

// The bulk nearest to row on one side, the first in list order of those as near.
// The bulks lie down the text in list order: those that end above the row come
// first, the later the nearer, then the others, the later the further.
const QDiffBulk *nearestBulk(const QList<QDiffBulk> &comparison, int row, bool isBase)
{
    const auto startOf = [isBase](const QDiffBulk &bulk) {
        return isBase ? bulk.baseStartBlockNumber : bulk.targetStartBlockNumber;
    };
    const auto endOf = [isBase](const QDiffBulk &bulk) {
        return isBase ? bulk.baseEndBlockNumber : bulk.targetEndBlockNumber;
    };
    const auto distance = [&](const QDiffBulk &bulk) {
        return row < startOf(bulk) ? startOf(bulk) - row : row > endOf(bulk) ? row - endOf(bulk) : 0;
    };
    const auto below = std::partition_point(comparison.cbegin(), comparison.cend(),
                                            [&](const QDiffBulk &bulk) { return endOf(bulk) < row; });
    const QDiffBulk *nearest = nullptr;
    if (below != comparison.cbegin()) {
        const int lastEnd = endOf(*std::prev(below));
        nearest = &*std::partition_point(comparison.cbegin(), below,
                                         [&](const QDiffBulk &bulk) { return endOf(bulk) < lastEnd; });
    }
    if (below != comparison.cend() && (!nearest || distance(*below) < distance(*nearest)))
        nearest = &*below;
    return nearest;
}

} // namespace

bool QPariscope::patch(const QDiffBulk &requested)
{
    // The block may live in the comparison, which a listener to the edits below may
    // replace.
    const QDiffBulk bulk = requested;
    if (!_comparison.contains(bulk))
        return false;
    // The comparison shown may be older than the texts while a newer one is on its
    // way: copy the block to where its text stands now, unless an edit touched it on
    // either side.
    const QString text = _targetScrivane->document()->rawPlainText();
    const TextShift targetShift(_comparedTargetText, text);
    const TextShift baseShift(_comparedBaseText, _baseScrivane->document()->rawPlainText());
    QList<qsizetype> starts;
    for (const QDiff &diff : bulk.diffs) {
        const std::optional<qsizetype> start = targetShift.map(diff.targetStartPos, diff.targetEndPos);
        const qsizetype length = diff.targetEndPos - diff.targetStartPos;
        if (!start || !baseShift.map(diff.baseStartPos, diff.baseEndPos) || length < 0 || *start < 0
            || *start + length > text.size() || QStringView(text).sliced(*start, length) != diff.targetText)
            return false;
        starts << *start;
    }

    QPenpoint cursor = _targetScrivane->textCursor();
    cursor.beginEditBlock();
    // Last first: the earlier ranges keep their positions.
    for (qsizetype i = bulk.diffs.size() - 1; i >= 0; --i) {
        const QDiff &diff = bulk.diffs.at(i);
        cursor.setPosition(int(starts.at(i)));
        cursor.setPosition(int(starts.at(i)) + diff.targetEndPos - diff.targetStartPos,
                           QTextCursor::KeepAnchor);
        _targetScrivane->replaceSelectedText(diff.baseText, cursor);
    }
    cursor.endEditBlock();
    return true;
}

void QPariscope::gotoDiff(const QDiffBulk &bulk)
{
    for (const auto &[editor, blockNumber] : {std::pair {_baseScrivane, bulk.baseStartBlockNumber},
                                              std::pair {_targetScrivane, bulk.targetStartBlockNumber}}) {
        QTextDocumentEx *document = editor->document();
        const QTextBlock block = document->findBlockByNumber(blockNumber);
        if (!block.isValid())
            continue;
        QPenpoint cursor(document);
        cursor.setPosition(block.position());
        editor->setTextCursor(cursor);
        editor->centerCursor();
    }
    _navigationMark = NavigationMark {bulk, _baseScrivane->document(), _baseScrivane->textCursor().position(),
                                      _targetScrivane->document(), _targetScrivane->textCursor().position()};
}

void QPariscope::navigateDiff(bool forward)
{
    const qsizetype count = _comparison.size();
    if (count == 0)
        return;
    // The block the carets stand on, when navigation put them there: the target caret
    // alone cannot tell apart blocks that start on one target line (a deletion that
    // leaves no line there, and the block after it).
    qsizetype current = -1;
    const QPenpoint baseCaret = _baseScrivane->textCursor();
    const QPenpoint targetCaret = _targetScrivane->textCursor();
    if (_navigationMark && _navigationMark->baseDocument == _baseScrivane->document()
        && _navigationMark->targetDocument == _targetScrivane->document()
        && _navigationMark->basePosition == baseCaret.position()
        && _navigationMark->targetPosition == targetCaret.position())
        current = _comparison.indexOf(_navigationMark->bulk);

    if (current < 0) {
        const int line = targetCaret.blockNumber();
        const auto first
            = std::partition_point(_comparison.cbegin(), _comparison.cend(),
                                   [line](const QDiffBulk &b) { return b.targetStartBlockNumber < line; });
        const auto last = std::partition_point(first, _comparison.cend(), [line](const QDiffBulk &b) {
            return b.targetStartBlockNumber == line;
        });
        if (first == last) {
            // No block starts on the caret's line: those after it come next.
            const qsizetype next = first - _comparison.cbegin();
            return gotoDiff(_comparison.at(forward ? next % count : (next + count - 1) % count));
        }
        // The caret stands on one of the blocks that start on its line, the one the
        // base caret is in (or last passed).
        const int baseLine = baseCaret.blockNumber();
        auto on = first;
        for (auto bulk = first; bulk != last; ++bulk) {
            if (bulk->baseStartBlockNumber <= baseLine)
                on = bulk;
        }
        current = on - _comparison.cbegin();
    }
    gotoDiff(_comparison.at(forward ? (current + 1) % count : (current + count - 1) % count));
}

void QPariscope::_onHScroll(int value, bool isBase)
{
    if (!_syncScrollAction->isChecked() || _syncingScroll)
        return;
    QScrollBar *source = (isBase ? _baseScrivane : _targetScrivane)->horizontalScrollBar();
    QScrollBar *target = (isBase ? _targetScrivane : _baseScrivane)->horizontalScrollBar();
    const int sourceMax = source->maximum();
    const int targetMax = target->maximum();
    int targetValue = value;
    if (sourceMax > 0 && targetMax > 0)
        targetValue = int(double(value) / sourceMax * targetMax);
    _syncingScroll = true;
    target->setValue(targetValue);
    _syncingScroll = false;
}

void QPariscope::_onVScroll(int value, bool isBase)
{
    if (!_syncScrollAction->isChecked() || _syncingScroll)
        return;
    const QDiffBulk *anchor = nullptr;
    if (!_comparison.isEmpty()) {
        const QList<QVisibleBlock> blocks = (isBase ? _baseScrivane : _targetScrivane)->visibleBlocks();
        if (!blocks.isEmpty())
            anchor = nearestBulk(_comparison, blocks.at(blocks.size() / 2).block.blockNumber(), isBase);
    }
    int targetValue = value;
    if (anchor) {
        targetValue = isBase ? value - anchor->baseStartBlockNumber + anchor->targetStartBlockNumber
                             : value - anchor->targetStartBlockNumber + anchor->baseStartBlockNumber;
        targetValue = std::max(0, targetValue);
    }
    _syncingScroll = true;
    (isBase ? _targetScrivane : _baseScrivane)->verticalScrollBar()->setValue(targetValue);
    _syncingScroll = false;
}

} // namespace varnel
