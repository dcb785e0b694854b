/*
 * Stores the editor's typing options and converts between leading blanks and a width in columns.
 * The measuring methods take text from a cursor or a block and pass it character by character
 * through one helper, so that they agree on how far a tab reaches; indentation2Text() goes the
 * other way. The tab width feeds both these measures and the drawn tab stops, while the on/off
 * options are merely stored, without a signal.
 */
#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/platform.h"

#include <algorithm>

namespace varnel {

namespace {

// The visual width once c follows blanks of width count, or -1 when c ends them.
int indentationAfter(int count, QChar c, int width)
{
    if (c == u' ')
        return count + 1;
    // A tab reaches the next multiple of width, not a fixed number of columns: with width 4, count
    // 5 gives 5 + 4 - 1 = 8, and count 8 gives 12. The width must not be 0 here.
    if (c == u'\t')
        return count + width - count % width;
    return -1;
}

} // namespace

int QScrivane::tabStopWidthSpaces() const
{
    return _tabStopWidthSpaces;
}

void QScrivane::setTabStopWidthSpaces(int width)
{
    // The field is set first because _applyTabStopDistance() reads it back. The signal carries the
    // capped value and is sent even when nothing changed.
    _tabStopWidthSpaces = std::min(width, _maxTabStopWidthSpaces);
    _applyTabStopDistance();
    Q_EMIT tabStopWidthSpacesChanged(_tabStopWidthSpaces);
}

// The distance is in pixels of the current font, so it has to be computed again when the font
// changes.
void QScrivane::_applyTabStopDistance()
{
    // In floating point: a width far below 0 times the advance would overflow an int.
    // Qt ignores a negative distance.
    setTabStopDistance(qreal(tabStopWidthSpaces()) * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
}

bool QScrivane::isUsingSpacesOverTab() const
{
    return _usingSpacesOverTab;
}

void QScrivane::setUsingSpacesOverTab(bool enable)
{
    _usingSpacesOverTab = enable;
}

bool QScrivane::isIntelligentBackspaceEnabled() const
{
    return _intelligentBackspace;
}

void QScrivane::setIntelligentBackspaceEnabled(bool enable)
{
    _intelligentBackspace = enable;
}

bool QScrivane::isAutoClosingEnabled() const
{
    return _autoClosing;
}

void QScrivane::setAutoClosingEnabled(bool enable)
{
    _autoClosing = enable;
}

bool QScrivane::isAutoSurroundingEnabled() const
{
    return _autoSurrounding;
}

void QScrivane::setAutoSurroundingEnabled(bool enable)
{
    _autoSurrounding = enable;
}

int QScrivane::_indentWidth() const
{
    // Widths below 1 are stored as given; they would divide by zero or loop for
    // ever, so every measure counts them as 1.
    return std::max(1, tabStopWidthSpaces());
}

int QScrivane::_textIndentation(const QString &text) const
{
    const int width = _indentWidth();
    int count = 0;
    for (const QChar c : text) {
        const int next = indentationAfter(count, c, width);
        if (next < 0)
            break;
        count = next;
    }
    return count;
}

QList<int> QScrivane::_textIndentations(QStringView text) const
{
    const int width = _indentWidth();
    QList<int> counts;
    counts.reserve(text.size() + 1);
    // Entry i is the indentation of the first i characters, hence one entry more than the text
    // has. With width 4, a tab followed by "a b" gives 0, 4, 4, 4, 4: blanks after the first other
    // character no longer count.
    counts.append(0);
    int count = 0;
    bool ended = false;
    for (const QChar c : text) {
        if (!ended) {
            const int next = indentationAfter(count, c, width);
            ended = next < 0;
            count = ended ? count : next;
        }
        counts.append(count);
    }
    return counts;
}

int QScrivane::indentationAtCursor(const QTextCursor &cursor) const
{
    // Moving a copy leaves the caller's cursor where it is. Without a selection, only blanks
    // before the caret count, even if more follow.
    QPenpoint copy(cursor);
    copy.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    return _textIndentation(copy.selectedText());
}

int QScrivane::indentationOfBlock(int blockno) const
{
    QPenpoint cursor = textCursor(QTextPoint {blockno, 0});
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    return _textIndentation(cursor.selectedText());
}

QString QScrivane::indentation2Text(int indentation) const
{
    if (isUsingSpacesOverTab())
        return QString(std::max(0, indentation), u' ');
    // As many tabs as fit, then spaces for the rest: 10 columns at width 4 become 2 tabs and 2
    // spaces.
    const long long tabs = floorDiv(indentation, _indentWidth());
    const long long spaces = floorMod(indentation, _indentWidth());
    return QString(qsizetype(std::max(0LL, tabs)), u'\t') + QString(qsizetype(spaces), u' ');
}

} // namespace varnel
