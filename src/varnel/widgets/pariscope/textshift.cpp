#include "varnel/widgets/pariscope/textshift.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace varnel {

namespace {

// The document's text [from, from + count), block breaks as line feeds.
QString readText(const QTextDocument *document, qsizetype from, qsizetype count)
{
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(int(from));
    cursor.setPosition(int(from + count), QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// How many units of before from beforeAt and of the document from nowAt agree, up
// to limit, going forward or (with the positions one past the last unit) back.
// Read in growing pieces: a change is mostly found within the first few units.
qsizetype agreeing(QStringView before, const QTextDocument *now, qsizetype beforeAt, qsizetype nowAt,
                   qsizetype limit, bool forward)
{
    qsizetype done = 0;
    for (qsizetype piece = 64; done < limit; piece = std::min<qsizetype>(piece * 4, 64 * 1024)) {
        const qsizetype count = std::min(piece, limit - done);
        const qsizetype beforeFrom = forward ? beforeAt + done : beforeAt - done - count;
        const qsizetype nowFrom = forward ? nowAt + done : nowAt - done - count;
        const QString text = readText(now, nowFrom, count);
        const QStringView former = before.sliced(beforeFrom, count);
        if (text.size() != count)
            return done;
        qsizetype same = 0;
        if (forward) {
            while (same < count && former[same] == text[same])
                ++same;
        } else {
            while (same < count && former[count - 1 - same] == text[count - 1 - same])
                ++same;
        }
        done += same;
        if (same < count)
            break;
    }
    return done;
}

} // namespace

TextShift::TextShift(qsizetype length, int rows)
    : _beforeLength(length)
    , _beforeRows(rows)
{ }

TextShift::TextShift(QStringView before, QStringView now)
    : _beforeLength(before.size())
    , _beforeRows(int(before.count(u'\n')) + 1)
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

bool TextShift::follow(QStringView before, const QTextDocument *now, int position, int removed, int added)
{
    if (before.size() != _beforeLength || position < 0 || removed < 0 || added < 0)
        return false;
    // Qt's counts take in the final block break when a change reaches the end, which
    // stays where it is; other counts that do not add up are not Qt's for an edit.
    const qsizetype oldLength = _beforeLength + _delta;
    const qsizetype newLength = now->characterCount() - 1;
    qsizetype gone = removed;
    qsizetype come = added;
    if (position + gone == oldLength + 1) {
        if (gone == 0 || come == 0)
            return false;
        --gone;
        --come;
    }
    if (position + gone > oldLength || position + come > newLength || oldLength - gone + come != newLength)
        return false;

    // The former text agrees with the text of now before the change and after it as
    // far as it did before the change.
    const qsizetype suffix = _equal ? oldLength - position - gone
                                    : std::min(_beforeLength - _changedTo, oldLength - position - gone);
    _changedFrom = _equal ? position : std::min<qsizetype>(_changedFrom, position);
    _changedTo = _beforeLength - suffix;
    _delta = newLength - _beforeLength;
    _equal = false;
    trim(before, now);
    _rowDelta = now->blockCount() - _beforeRows;
    return true;
}

void TextShift::trim(QStringView before, const QTextDocument *now)
{
    const qsizetype length = _beforeLength + _delta;
    const qsizetype shorter = std::min(_beforeLength, length);
    qsizetype prefix = _changedFrom;
    qsizetype suffix = _beforeLength - _changedTo;
    prefix += agreeing(before, now, prefix, prefix, shorter - suffix - prefix, true);
    suffix
        += agreeing(before, now, _beforeLength - suffix, length - suffix, shorter - suffix - prefix, false);
    _equal = _beforeLength == length && prefix + suffix == length;
    if (_equal) {
        prefix = length;
        suffix = 0;
    }
    _changedFrom = prefix;
    _changedTo = _beforeLength - suffix;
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
