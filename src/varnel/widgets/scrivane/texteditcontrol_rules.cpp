#include "varnel/widgets/scrivane/texteditcontrol.h"

#include "varnel/errors.h"
#include "varnel/gui/blank.h"
#include "varnel/widgets/scrivane/cursormoves.h"
#include "varnel/widgets/scrivane/scrivane.h"
#include "varnel/widgets/scrivane/scrivane_p.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>

#include <algorithm>
#include <climits>

namespace varnel {

namespace {

// The rules as they stand now; the pointer is held for the whole call, so a
// listener that swaps the editor's features cannot pull them away mid-edit.
QLanguageFeaturesPtr currentFeatures(const QScrivane *editor)
{
    static const QLanguageFeaturesPtr none = std::make_shared<const QLanguageFeatures>();
    return editor->_features ? editor->_features : none;
}

// The offset inside the block in UTF-16 units. Qt's columnNumber() counts from
// the start of the layout line, which a line separator inside a block moves.
int blockColumn(const QTextCursor &cursor)
{
    return cursor.position() - cursor.block().position();
}

// Moves the caret by a count of UTF-16 units, not by graphemes, stopping at the
// edges of the cursor's document, which need not be the one shown any longer.
void moveByUnits(QTextCursor &cursor, int units, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor)
{
    if (const QTextDocument *document = cursor.document())
        cursor.setPosition(std::clamp(cursor.position() + units, 0, document->characterCount() - 1), mode);
}

// A cursor at begin, selecting up to end when given, in the document of `on`: after
// a listener of an announcement showed another document, an operation still edits
// the one it began on. Null when that document is gone.
QPenpoint cursorAtPoints(const QTextCursor &on, const QTextPoint &begin,
                         const std::optional<QTextPoint> &end = std::nullopt)
{
    QPenpoint cursor(on);
    if (const QTextDocument *document = cursor.document()) {
        cursor.setPosition(detail::positionOfPoint(document, begin));
        if (end)
            cursor.setPosition(detail::positionOfPoint(document, *end), QTextCursor::KeepAnchor);
    }
    return cursor;
}

// The text from the cursor to the start (or end) of its block, keeping the anchor.
QString lineSide(const QPenpoint &cursor, QTextCursor::MoveOperation side)
{
    QPenpoint copy(cursor);
    copy.movePosition(side, QTextCursor::KeepAnchor);
    return copy.selectedText();
}

bool startsWithComment(const QString &line, const QString &lineComment)
{
    return QStringView(line).mid(leadingBlankLength(line)).startsWith(lineComment);
}

// The character column of line at which the visual width of its leading spaces
// and tabs first reaches indentation: in front of the first non-blank when the
// line is indented by exactly that much, however its tabs and spaces mix.
int columnOfIndentation(const QScrivane *editor, const QString &line, int indentation)
{
    int column = 0;
    while (column < line.size() && (line.at(column) == u' ' || line.at(column) == u'\t')
           && editor->_textIndentation(line.left(column)) < indentation) {
        ++column;
    }
    return column;
}

} // namespace

bool QTextEditControl::closeAutoClosingPair(QPenpoint &cursor, const QString &text)
{
    const QLanguageFeaturesPtr features = currentFeatures(editor);
    const QAutoClosingPair *chosen = nullptr;
    for (const QAutoClosingPair &rule : features->autoClosingPairs) {
        if (text == rule.close) {
            QPenpoint behind(cursor);
            moveByUnits(behind, -qcharCount(rule.open), QTextCursor::KeepAnchor);
            QPenpoint ahead(cursor);
            moveByUnits(ahead, qcharCount(rule.close), QTextCursor::KeepAnchor);
            if (ahead.selectedText() == rule.close && behind.selectedText() == rule.open) {
                moveByUnits(cursor, qcharCount(rule.close));
                editor->setTextCursor(cursor);
                return true;
            }
        }
        if (text == rule.open) {
            chosen = &rule;
            break;
        }
    }
    if (!chosen)
        return false;

    QPenpoint ahead(cursor);
    const bool notEnd = ahead.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QString closers
        = features->autoCloseBefore.isEmpty() ? QStringLiteral(" \n\t") : features->autoCloseBefore;
    if (notEnd && !closers.contains(ahead.selectedText()))
        return false;

    const QString close = chosen->close;
    insertText(chosen->open + close, cursor);
    moveByUnits(cursor, -qcharCount(close));
    if (editor->_showsDocumentOf(cursor))
        editor->setTextCursor(cursor);
    return true;
}

bool QTextEditControl::uncloseAutoClosingPair(QPenpoint &cursor)
{
    const QLanguageFeaturesPtr features = currentFeatures(editor);
    const int caret = cursor.position();
    for (const QAutoClosingPair &rule : features->autoClosingPairs) {
        const QString pair = rule.open + rule.close;
        // An empty pair would "remove" nothing and still swallow the Backspace.
        if (pair.isEmpty() || caret < qcharCount(rule.open))
            continue;
        QPenpoint range(cursor);
        range.setPosition(caret - qcharCount(rule.open));
        moveByUnits(range, qcharCount(pair), QTextCursor::KeepAnchor);
        if (range.selectedText() == pair) {
            // Undone, the pair comes back around the caret, not after it.
            const detail::EditStep step(cursor);
            removeSelectedText(range);
            return true;
        }
    }
    return false;
}

bool QTextEditControl::closeAutoSurroundingPair(QPenpoint &cursor, const QString &text)
{
    const QLanguageFeaturesPtr features = currentFeatures(editor);
    const auto &pairs = features->surroundingPairs;
    const auto pair
        = std::find_if(pairs.cbegin(), pairs.cend(), [&](const auto &p) { return p.first == text; });
    if (pair == pairs.cend())
        return false;

    const QString open = pair->first;
    const QString close = pair->second;
    const QString selectedText = cursor.selectedText();
    const bool leftToRight = cursor.anchor() < cursor.position();
    insertText(open + selectedText + close, cursor);

    // Reselect the former text by UTF-16 units, so that a character outside the
    // Basic Multilingual Plane is neither split nor lost.
    const int innerEnd = cursor.position() - qcharCount(close);
    const int innerStart = innerEnd - qcharCount(selectedText);
    cursor.setPosition(leftToRight ? innerStart : innerEnd);
    cursor.setPosition(leftToRight ? innerEnd : innerStart, QTextCursor::KeepAnchor);
    if (editor->_showsDocumentOf(cursor))
        editor->setTextCursor(cursor);
    return true;
}

bool QTextEditControl::undentHeadingBlanks(QPenpoint &cursor)
{
    const QString head = lineSide(cursor, QTextCursor::StartOfBlock);
    if (head.isEmpty() || !isBlankText(head))
        return false;

    const int width = editor->_indentWidth();
    QPenpoint removal(cursor);
    removal.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    // The widths before every column up to where the removal starts, from one walk
    // over its block: measuring the line again at each step back made a wide tab
    // stop quadratic. Width 0 at the block's start is a multiple of any width, so
    // the removal never leaves that block.
    const QTextBlock block = removal.document()->findBlock(removal.selectionStart());
    const QList<int> widths = editor->_textIndentations(
        QStringView(block.text()).left(removal.selectionStart() - block.position()));
    if (!cursor.hasSelection()) {
        // Back over blanks, each a character of its own, to the previous tab stop,
        // in one move: every move of a cursor measures the line up to it.
        qsizetype column = widths.size() - 1;
        while (widths.at(column) % width != 0)
            --column;
        removal.setPosition(block.position() + int(column), QTextCursor::KeepAnchor);
    } else {
        while (widths.value(removal.selectionStart() - block.position()) % width != 0) {
            if (!removal.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor))
                break;
        }
    }
    removeSelectedText(removal);
    return true;
}

namespace {

// The selection's start and end as (line, column), and the cursor selecting its
// whole lines up to the last one's end, its block break left out.
struct LineRange
{
    int startLineno = 0;
    int startColumn = 0;
    int endLineno = 0;
    int endColumn = 0;
    QPenpoint lines;
};

LineRange selectedLines(const QScrivane *editor, const QPenpoint &cursor)
{
    const QPenpoint start = editor->textCursor(cursor.selectionStart());
    const QPenpoint end = editor->textCursor(cursor.selectionEnd());
    LineRange range {start.blockNumber(), blockColumn(start), end.blockNumber(), blockColumn(end), cursor};
    range.lines.setPosition(start.block().position());
    range.lines.setPosition(end.block().position() + end.block().length() - 1, QTextCursor::KeepAnchor);
    return range;
}

} // namespace

void QTextEditControl::indent(QPenpoint &cursor)
{
    const int width = editor->_indentWidth();
    const bool spaces = editor->isUsingSpacesOverTab();
    QPenpoint selection;
    {
        const detail::EditStep step(cursor);
        if (!cursor.hasSelection()) {
            const int indentation = editor->indentationAtCursor(cursor);
            insertText(spaces ? QString((indentation / width + 1) * width - indentation, u' ')
                              : QStringLiteral("\t"),
                       cursor);
            return;
        }

        LineRange range = selectedLines(editor, cursor);
        const QString prefix = spaces ? QString(width, u' ') : QStringLiteral("\t");
        QStringList lines;
        for (QTextBlock line = range.lines.document()->findBlockByNumber(range.startLineno);
             line.isValid() && line.blockNumber() <= range.endLineno; line = line.next()) {
            lines.append(prefix + line.text());
        }
        replaceSelectedText(lines.join(u'\n'), range.lines);
        const int shift = qcharCount(prefix);
        selection = cursorAtPoints(range.lines, {range.startLineno, range.startColumn + shift},
                                   QTextPoint {range.endLineno, range.endColumn + shift});
    }
    if (editor->_showsDocumentOf(selection))
        editor->setTextCursor(selection);
}

void QTextEditControl::unindent(QPenpoint &cursor)
{
    const int width = editor->_indentWidth();
    QPenpoint selection;
    {
        const detail::EditStep step(cursor);
        if (!cursor.hasSelection()) {
            cursor.movePosition(QTextCursor::StartOfBlock);
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            const QString first = cursor.selectedText();
            if (first == u"\t") {
                removeSelectedText(cursor);
            } else if (first == u" ") {
                for (int i = 1; i < width; ++i) {
                    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                    if (!cursor.selectedText().endsWith(u' ')) {
                        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
                        break;
                    }
                }
                removeSelectedText(cursor);
            }
            return;
        }

        LineRange range = selectedLines(editor, cursor);
        QStringList lines;
        int startDeleted = 0;
        int endDeleted = 0;
        for (QTextBlock line = range.lines.document()->findBlockByNumber(range.startLineno);
             line.isValid() && line.blockNumber() <= range.endLineno; line = line.next()) {
            const QString text = line.text();
            int deleteLen = 0;
            if (text.startsWith(u'\t')) {
                deleteLen = 1;
            } else {
                while (deleteLen < std::min<qsizetype>(width, text.size()) && text.at(deleteLen) == u' ')
                    ++deleteLen;
            }
            if (line.blockNumber() == range.startLineno)
                startDeleted = deleteLen;
            if (line.blockNumber() == range.endLineno)
                endDeleted = deleteLen;
            lines.append(text.mid(deleteLen));
        }
        replaceSelectedText(lines.join(u'\n'), range.lines);
        selection
            = cursorAtPoints(range.lines, {range.startLineno, std::max(0, range.startColumn - startDeleted)},
                             QTextPoint {range.endLineno, std::max(0, range.endColumn - endDeleted)});
    }
    if (editor->_showsDocumentOf(selection))
        editor->setTextCursor(selection);
}

void QTextEditControl::moveHomeOfBlock(QPenpoint &cursor)
{
    const int origin = blockColumn(cursor);
    cursor.movePosition(QTextCursor::StartOfBlock);
    if (!cursor.atBlockEnd()) {
        // Grapheme by grapheme up to the first one that holds a non-blank.
        while (cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor)) {
            if (!isBlankText(cursor.selectedText())) {
                cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
                break;
            }
            if (cursor.atBlockEnd())
                break;
        }
        cursor.clearSelection();
        if (blockColumn(cursor) == origin)
            cursor.movePosition(QTextCursor::StartOfBlock);
    }
    editor->setTextCursor(cursor);
}

void QTextEditControl::smartEnter(QPenpoint &cursor)
{
    const QString head = lineSide(cursor, QTextCursor::StartOfBlock);
    if (isBlankText(head)) {
        insertText(u'\n' + head, cursor);
        return;
    }

    // Everything is decided before the first edit, so a bad rule changes nothing.
    const QLanguageFeaturesPtr features = currentFeatures(editor);
    const QString tail = lineSide(cursor, QTextCursor::EndOfBlock);
    const int width = editor->_indentWidth();
    int indentation = editor->indentationOfBlock(cursor.blockNumber());
    bool indentOutdent = false;

    for (const QOnEnterRule &rule : features->onEnterRules) {
        if (!rule.beforeText.isValid()) {
            throw ValueError(QStringLiteral("invalid enter rule pattern '%1': %2")
                                 .arg(rule.beforeText.pattern(), rule.beforeText.errorString()));
        }
        if (!rule.beforeText
                 .match(head, 0, QRegularExpression::NormalMatch,
                        QRegularExpression::AnchorAtOffsetMatchOption)
                 .hasMatch()) {
            continue;
        }
        const QString &action = rule.action.indent;
        if (action == u"indent") {
            indentation += width;
        } else if (action == u"outdent") {
            indentation -= width;
        } else if (action == u"indentOutdent") {
            indentOutdent = true;
        } else if (action != u"none") {
            throw ValueError(
                QStringLiteral("'indent' must be one of 'none', 'indent', 'outdent', 'indentOutdent'."));
        }
        break;
    }

    // The whole bracket text is escaped: a bracket such as "begin" must not turn
    // into a word boundary followed by "egin".
    const QString blanks = blankCharacterClass() + u'*';
    for (const auto &[open, close] : features->brackets) {
        if (open.isEmpty())
            continue;
        const QRegularExpression opening(QStringLiteral("^.*") + QRegularExpression::escape(open) + blanks
                                             + u'$',
                                         QRegularExpression::UseUnicodePropertiesOption);
        if (!opening.match(head).hasMatch())
            continue;
        indentation += width;
        const QRegularExpression closing(u'^' + blanks + QRegularExpression::escape(close)
                                             + QStringLiteral(".*$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
        if (!close.isEmpty() && closing.match(tail).hasMatch())
            indentOutdent = true;
        break;
    }

    {
        const detail::EditStep step(cursor);
        insertText(u'\n' + editor->indentation2Text(indentation), cursor);
        if (indentOutdent) {
            insertText(u'\n' + editor->indentation2Text(indentation - width), cursor);
            cursor.movePosition(QTextCursor::PreviousBlock);
            cursor.movePosition(QTextCursor::EndOfBlock);
        }
    }
    if (editor->_showsDocumentOf(cursor))
        editor->setTextCursor(cursor);
}

void QTextEditControl::toggleComment(QPenpoint &cursor)
{
    const QString lineComment = currentFeatures(editor)->comments.lineComment;
    if (lineComment.isEmpty())
        return;
    const QString token = lineComment + u' ';

    // Removes the token that begins the line's text after its blanks, with the
    // one space after it when there is one.
    auto uncomment = [&](int lineno, const QString &text) {
        const int start = int(leadingBlankLength(text));
        const int end = QStringView(text).mid(start).startsWith(token) ? start + qcharCount(token)
                                                                       : start + qcharCount(lineComment);
        QPenpoint range = cursorAtPoints(cursor, {lineno, start}, QTextPoint {lineno, end});
        removeSelectedText(range);
    };
    auto comment = [&](int lineno, const QString &text, int indentation) {
        QPenpoint at = cursorAtPoints(cursor, {lineno, columnOfIndentation(editor, text, indentation)});
        insertText(token, at);
    };

    if (!cursor.hasSelection()) {
        const QTextBlock line = cursor.block();
        const QString text = line.text();
        {
            // Undone, the caret goes back to where it stood, not to the token.
            const detail::EditStep step(cursor);
            if (startsWithComment(text, lineComment))
                uncomment(line.blockNumber(), text);
            else
                comment(line.blockNumber(), text, editor->indentationOfBlock(line.blockNumber()));
        }
        // The next line shown: below a folded header the hidden lines are passed over.
        movePositionOverHiddenBlocks(cursor, QTextCursor::Down);
        // The move kept the column the caret had before the edit; Up and Down go on
        // from where the caret now stands.
        cursor.setPosition(cursor.position());
        if (editor->_showsDocumentOf(cursor))
            editor->setTextCursor(cursor);
        return;
    }

    const int startLine = editor->textCursor(cursor.selectionStart()).blockNumber();
    const int endLine = editor->textCursor(cursor.selectionEnd()).blockNumber();
    // Read before the first edit: the texts decide, and the insertions do not
    // change which lines are blank.
    QList<std::pair<int, QString>> lines;
    bool isComment = true;
    int commonIndentation = INT_MAX;
    for (QTextBlock line = cursor.document()->findBlockByNumber(startLine);
         line.isValid() && line.blockNumber() <= endLine; line = line.next()) {
        const QString text = line.text();
        if (isBlankText(text))
            continue;
        lines.append({line.blockNumber(), text});
        isComment = isComment && startsWithComment(text, lineComment);
        commonIndentation = std::min(commonIndentation, editor->indentationOfBlock(line.blockNumber()));
    }

    const detail::EditStep step(cursor);
    for (const auto &[lineno, text] : lines) {
        if (isComment)
            uncomment(lineno, text);
        else
            comment(lineno, text, commonIndentation);
    }
}

} // namespace varnel
