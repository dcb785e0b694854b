#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/platform.h"

namespace varnel {

int QScrivane::tabStopWidthSpaces() const
{
    return _tabStopWidthSpaces;
}

void QScrivane::setTabStopWidthSpaces(int width)
{
    _tabStopWidthSpaces = width;
    setTabStopDistance(tabStopWidthSpaces() * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    Q_EMIT tabStopWidthSpacesChanged(width);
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
    // The width is stored unchecked; a width below 1 would divide by zero or loop
    // for ever, so every measure counts it as 1.
    return std::max(1, tabStopWidthSpaces());
}

int QScrivane::_textIndentation(const QString &text) const
{
    const int width = _indentWidth();
    int count = 0;
    for (const QChar c : text) {
        if (c == u' ')
            ++count;
        else if (c == u'\t')
            count += width - count % width;
        else
            break;
    }
    return count;
}

int QScrivane::indentationAtCursor(const QTextCursor &cursor) const
{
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
    const long long tabs = floorDiv(indentation, _indentWidth());
    const long long spaces = floorMod(indentation, _indentWidth());
    return QString(qsizetype(std::max(0LL, tabs)), u'\t') + QString(qsizetype(spaces), u' ');
}

} // namespace varnel
