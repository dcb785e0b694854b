#include "varnel/widgets/pariscope/pariscope.h"

#include "varnel/gui/action.h"
#include "varnel/gui/penpoint.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QScrollBar>
#include <QTimer>

namespace varnel {

bool QPariscope::patch(const QDiffBulk &requested)
{
    // The block may live in the comparison, which a refresh replaces: the pending one
    // below, or one a listener runs from an announcement of the edits.
    const QDiffBulk bulk = requested;
    // The comparison lags the text by up to one timer interval: bring it up to date,
    // then copy only a bulk that is still true of the target text.
    if (_throttleTimer->isActive()) {
        _throttleTimer->stop();
        refresh();
    }
    if (!_comparison.contains(bulk))
        return false;
    QTextDocumentEx *document = _targetScrivane->document();
    const QString text = document->rawPlainText();
    for (const QDiff &diff : bulk.diffs) {
        if (diff.targetStartPos < 0 || diff.targetEndPos < diff.targetStartPos
            || diff.targetEndPos > text.size()
            || QStringView(text).sliced(diff.targetStartPos, diff.targetEndPos - diff.targetStartPos)
                != diff.targetText)
            return false;
    }

    QPenpoint cursor = _targetScrivane->textCursor();
    cursor.beginEditBlock();
    // Last first: the earlier ranges keep their positions.
    for (auto diff = bulk.diffs.crbegin(); diff != bulk.diffs.crend(); ++diff) {
        cursor.setPosition(diff->targetStartPos);
        cursor.setPosition(diff->targetEndPos, QTextCursor::KeepAnchor);
        _targetScrivane->replaceSelectedText(diff->baseText, cursor);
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
}

void QPariscope::navigateDiff(bool forward)
{
    if (_comparison.isEmpty())
        return;
    const int current = _targetScrivane->textCursor().blockNumber();
    if (forward) {
        for (const QDiffBulk &bulk : std::as_const(_comparison)) {
            if (bulk.targetStartBlockNumber > current)
                return gotoDiff(bulk);
        }
        return gotoDiff(_comparison.first());
    }
    for (auto bulk = _comparison.crbegin(); bulk != _comparison.crend(); ++bulk) {
        if (bulk->targetStartBlockNumber < current)
            return gotoDiff(*bulk);
    }
    gotoDiff(_comparison.last());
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
        if (!blocks.isEmpty()) {
            const int middle = blocks.at(blocks.size() / 2).block.blockNumber();
            int minDistance = 1000000000;
            for (const QDiffBulk &bulk : std::as_const(_comparison)) {
                const int start = isBase ? bulk.baseStartBlockNumber : bulk.targetStartBlockNumber;
                const int end = isBase ? bulk.baseEndBlockNumber : bulk.targetEndBlockNumber;
                const int distance = middle < start ? start - middle : middle > end ? middle - end : 0;
                if (distance < minDistance) {
                    minDistance = distance;
                    anchor = &bulk;
                }
            }
        }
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
