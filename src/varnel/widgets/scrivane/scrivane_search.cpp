#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/widgets/scrivane/searchpattern.h"

#include <QRegularExpression>

#include <algorithm>

namespace varnel {

namespace {

// What one search of the editor runs with.
struct Search
{
    QRegularExpression expression;
    QTextDocument::FindFlags flags;
    bool acrossLines = false;
};

Search makeSearch(const QString &text, bool matchCase, bool matchWords, bool isRegex, bool forward)
{
    Search search;
    search.expression = detail::searchExpression(text, matchCase, matchWords, isRegex);
    if (matchCase)
        search.flags |= QTextDocument::FindCaseSensitively;
    if (!forward)
        search.flags |= QTextDocument::FindBackward;
    search.acrossLines = detail::searchesAcrossLines(text, isRegex);
    return search;
}

// A match within one block, block by block from the cursor's selection end (its
// start searching backward), as Qt's find runs, but over the blocks' text as stored:
// Qt's find reads a no-break space as a space, which the counts and the search
// across lines do not.
std::optional<detail::TextSpan> matchInBlocks(const QTextDocument *document, const Search &search,
                                              int position)
{
    const bool backward = search.flags & QTextDocument::FindBackward;
    if (position < 0)
        return std::nullopt;
    QTextBlock block = document->findBlock(position);
    int offset = position - block.position();
    QRegularExpressionMatch match;
    while (block.isValid()) {
        const QString text = block.text();
        const qsizetype at = backward ? text.lastIndexOf(search.expression, offset, &match)
                                      : text.indexOf(search.expression, offset, &match);
        if (at >= 0)
            return detail::TextSpan {block.position() + int(at), block.position() + int(match.capturedEnd())};
        block = backward ? block.previous() : block.next();
        offset = backward ? block.length() - 1 : 0;
    }
    return std::nullopt;
}

std::optional<QPenpoint> findInBlocks(const QTextDocument *document, const Search &search,
                                      const QTextCursor &from)
{
    // Backward, the character just before the cursor is the first one searched.
    const bool backward = search.flags & QTextDocument::FindBackward;
    const std::optional<detail::TextSpan> span
        = matchInBlocks(document, search, backward ? from.selectionStart() - 1 : from.selectionEnd());
    if (!span)
        return std::nullopt;
    QPenpoint found(document->findBlock(span->first));
    found.setPosition(span->first);
    found.setPosition(span->second, QTextCursor::KeepAnchor);
    return found;
}

// One search from the cursor: across lines over the whole text, else within one block.
std::optional<QPenpoint> searchOnce(const QScrivane &editor, const Search &search, const QTextCursor &from)
{
    if (search.acrossLines)
        return editor._findMultilinePattern(search.expression, from, search.flags);
    return findInBlocks(editor.QPlainTextEdit::document(), search, from);
}

} // namespace

int matchCount(const QString &pattern, const QString &sourceText, bool matchCase, bool matchWords,
               bool isRegex)
{
    if (pattern.isEmpty())
        return 0;
    QRegularExpression::PatternOptions options
        = QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression regexp(detail::searchPattern(pattern, matchWords, isRegex), options);
    if (!regexp.isValid())
        return 0;
    int count = 0;
    for (auto it = regexp.globalMatch(sourceText); it.hasNext(); it.next())
        ++count;
    return count;
}

int QScrivane::findText(const QString &text, bool newSearch, bool forward, bool matchCase, bool matchWords,
                        bool isRegex)
{
    // An empty text would match everywhere without selecting anything.
    if (text.isEmpty())
        return -1;
    QPenpoint cursor = textCursor();
    const std::optional<std::pair<int, int>> currentVisibleRegion = visibleBlocksRange();
    const Search search = makeSearch(text, matchCase, matchWords, isRegex, forward);
    if (!search.expression.isValid())
        return -1;

    // From the cursor, then from the next word, then wrapping around.
    QList<QTextCursor::MoveOperation> moves {QTextCursor::NoMove};
    if (forward)
        moves << QTextCursor::NextWord << QTextCursor::Start;
    else
        moves << QTextCursor::End;
    // A changed search text finds a match at the current place again.
    if (forward && newSearch) {
        if (!cursor.selectedText().isEmpty())
            cursor.setPosition(cursor.selectionStart());
        else
            cursor.movePosition(QTextCursor::PreviousWord);
    }

    for (const QTextCursor::MoveOperation move : std::as_const(moves)) {
        if (move != QTextCursor::NoMove)
            cursor.movePosition(move);
        const std::optional<QPenpoint> found = searchOnce(*this, search, cursor);
        if (!found)
            continue;
        setTextCursor(*found);
        if (visibleBlocksRange() != currentVisibleRegion)
            centerCursor();
        return found->position();
    }
    return -1;
}

namespace detail {

QList<TextSpan> findOccurrenceSpans(const QScrivane &editor, const QString &text, const QTextCursor &begin,
                                    const QTextCursor &end, bool matchCase, bool matchWords, bool isRegex,
                                    int limits)
{
    QTextDocument *document = editor.QPlainTextEdit::document();
    if (limits < 0)
        throw ValueError(QStringLiteral("limits must not be negative"));
    if ((!begin.isNull() && begin.document() != document) || (!end.isNull() && end.document() != document))
        throw ValueError(QStringLiteral("the search bounds must be cursors on the editor's document"));

    QList<TextSpan> occurrences;
    if (text.isEmpty())
        return occurrences;
    const Search search = makeSearch(text, matchCase, matchWords, isRegex, true);
    if (!search.expression.isValid())
        return occurrences;

    QTextCursor from = begin;
    if (from.isNull()) {
        from = QTextCursor(document);
        from.movePosition(QTextCursor::Start);
    }
    QTextCursor until = end;
    if (until.isNull()) {
        until = QTextCursor(document);
        until.movePosition(QTextCursor::End);
    }
    const int endPosition = until.position();
    if (!search.acrossLines) {
        // Places only: a cursor placed on a match would lay out its block.
        int position = from.selectionEnd();
        for (int at = from.position(); at < endPosition; at = position) {
            const std::optional<TextSpan> found = matchInBlocks(document, search, position);
            if (!found)
                break;
            occurrences.append(*found);
            position = found->second;
            if (found->first == found->second) {
                QTextCursor next(document);
                next.setPosition(position);
                if (!next.movePosition(QTextCursor::NextCharacter))
                    break;
                position = next.position();
            }
            if (limits && occurrences.size() >= limits)
                break;
        }
        return occurrences;
    }
    while (from.position() < endPosition) {
        const std::optional<QPenpoint> found = searchOnce(editor, search, from);
        if (!found)
            break;
        occurrences.append({found->anchor(), found->position()});
        from = *found;
        // After an empty match the next search would find it again: it starts one
        // place further, and ends at the end of the text.
        if (!found->hasSelection() && !from.movePosition(QTextCursor::NextCharacter))
            break;
        if (limits && occurrences.size() >= limits)
            break;
    }
    return occurrences;
}

} // namespace detail

QList<QPenpoint> QScrivane::findOccurrences(const QString &text, const QTextCursor &begin,
                                            const QTextCursor &end, bool matchCase, bool matchWords,
                                            bool isRegex, int limits)
{
    QList<QPenpoint> occurrences;
    for (const auto &[anchor, position] :
         detail::findOccurrenceSpans(*this, text, begin, end, matchCase, matchWords, isRegex, limits)) {
        QPenpoint occurrence(QPlainTextEdit::document());
        occurrence.setPosition(anchor);
        occurrence.setPosition(position, QTextCursor::KeepAnchor);
        occurrences.append(occurrence);
    }
    return occurrences;
}

int QScrivane::matchCount(const QString &text, bool matchCase, bool matchWords, bool isRegex,
                          const std::optional<QTextCursor> &toCursor)
{
    // The text as the searches read it, so that the count before a match is its rank.
    QTextDocument *document = QPlainTextEdit::document();
    if (toCursor && (toCursor->isNull() || toCursor->document() != document))
        throw ValueError(QStringLiteral("toCursor must be a cursor on the editor's document"));
    QString source = detail::searchedText(document);
    if (toCursor)
        source.truncate(toCursor->position());
    return varnel::matchCount(text, source, matchCase, matchWords, isRegex);
}

std::optional<QPenpoint> QScrivane::_findMultilinePattern(const QRegularExpression &regexp,
                                                          const QTextCursor &cursor,
                                                          QTextDocument::FindFlags findflag) const
{
    // Only the pattern is taken over; its options come from the flags. An expression
    // that already has them is used as it is, compiled once.
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!(findflag & QTextDocument::FindCaseSensitively))
        options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression expression
        = regexp.patternOptions() == options ? regexp : QRegularExpression(regexp.pattern(), options);
    if (!expression.isValid())
        return std::nullopt;

    // Positions in the text are document positions: each block break is one line
    // feed. Line separators and no-break spaces stay what they are.
    const QString text = detail::searchedText(QPlainTextEdit::document());
    QRegularExpressionMatch match;
    if (findflag & QTextDocument::FindBackward) {
        // The text after the selection's start is not seen: a match must end before it.
        const QString before = text.left(std::clamp<qsizetype>(cursor.selectionStart(), 0, text.size()));
        for (auto it = expression.globalMatch(before); it.hasNext();)
            match = it.next();
        if (!match.hasMatch())
            return std::nullopt;
    } else {
        match = expression.match(text, std::clamp<qsizetype>(cursor.selectionEnd(), 0, text.size()));
        if (!match.hasMatch())
            return std::nullopt;
    }
    QPenpoint found = textCursor();
    found.setPosition(int(match.capturedStart()));
    found.setPosition(int(match.capturedEnd()), QTextCursor::KeepAnchor);
    return found;
}

} // namespace varnel
