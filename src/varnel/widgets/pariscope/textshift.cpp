#include "varnel/widgets/pariscope/textshift.h"

#include <QTextDocument>

#include <algorithm>

namespace varnel {

TextShift::TextShift(QStringView before, QStringView now)
{
    const qsizetype shorter = std::min(before.size(), now.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == now[prefix])
        ++prefix;
    _equal = prefix == before.size() && prefix == now.size();
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    _changedFrom = prefix;
    _changedTo = before.size() - suffix;
    _delta = now.size() - before.size();
    _rowDelta = int(now.sliced(prefix, now.size() - suffix - prefix).count(u'\n')
                    - before.sliced(prefix, _changedTo - prefix).count(u'\n'));
}

bool TextShift::isEqual() const
{
    return _equal;
}

std::optional<qsizetype> TextShift::map(qsizetype start, qsizetype end) const
{
    if (_equal || end < _changedFrom)
        return start;
    if (start > _changedTo)
        return start + _delta;
    return std::nullopt;
}

std::optional<std::pair<QTextBlock, QTextBlock>> TextShift::mapRows(const QTextDocument *document, int first,
                                                                    int last) const
{
    const auto blocks = [document](int from, int to) -> std::optional<std::pair<QTextBlock, QTextBlock>> {
        const QTextBlock start = document->findBlockByNumber(from);
        if (!start.isValid())
            return std::nullopt;
        // Rows past the end end with the text.
        const QTextBlock end = document->findBlockByNumber(to);
        return std::pair(start, end.isValid() ? end : document->lastBlock());
    };
    if (_equal)
        return blocks(first, last);
    // Rows wholly before the change are where they were, their breaks included; a
    // row wholly after it starts after an unchanged break.
    if (const auto before = blocks(first, last);
        before && before->second.position() + before->second.length() <= _changedFrom)
        return before;
    if (const auto after = blocks(first + _rowDelta, last + _rowDelta);
        after && after->first.position() - _delta > _changedTo)
        return after;
    return std::nullopt;
}

int TextShift::formerRow(const QTextDocument *document, int row) const
{
    if (_equal)
        return row;
    const QTextBlock block = document->findBlockByNumber(row);
    if (!block.isValid() || block.position() + block.length() <= _changedFrom)
        return row;
    if (block.position() - _delta > _changedTo)
        return row - _rowDelta;
    return document->findBlock(int(_changedFrom)).blockNumber();
}

} // namespace varnel
