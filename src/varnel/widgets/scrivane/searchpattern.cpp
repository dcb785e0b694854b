/*
 * Builds the expression for a search and, for a match already found, recovers its captured groups
 * from its start and end. The matcher compiles its expression once and then serves many
 * occurrences; a text read for matching across lines is kept between calls, so edits made in
 * between would not be seen.
 */
#include "varnel/widgets/scrivane/searchpattern.h"

#include "varnel/widgets/scrivane/substitution.h"

#include <QTextBlock>

namespace varnel::detail {

QString searchPattern(const QString &text, bool matchWords, bool isRegex)
{
    // Escaping makes a plain search literal: "a.c" becomes "a\.c", whose dot matches nothing but a
    // dot.
    const QString pattern = isRegex ? text : QRegularExpression::escape(text);
    return matchWords ? QStringLiteral("\\b%1\\b").arg(pattern) : pattern;
}

QRegularExpression searchExpression(const QString &text, bool matchCase, bool matchWords, bool isRegex)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(searchPattern(text, matchWords, isRegex), options);
}

bool searchesAcrossLines(const QString &text, bool isRegex)
{
    // Looks for the two characters backslash and n as typed in the pattern, not for a line feed.
    return isRegex && text.contains(QLatin1String("\\n"));
}

QString searchedText(const QTextDocument *document)
{
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

OccurrenceMatcher::OccurrenceMatcher(const QTextDocument *document, const QString &text, bool matchCase,
                                     bool matchWords, bool isRegex)
    : _document(document)
    , _expression(searchExpression(text, matchCase, matchWords, isRegex))
    , _acrossLines(searchesAcrossLines(text, isRegex))
{ }

std::optional<QStringList> OccurrenceMatcher::groups(int start, int end)
{
    // characterCount() includes the final block separator, which is not searchable text, so end
    // must stay below it; an empty document accepts only 0 to 0.
    if (!_expression.isValid() || start < 0 || end < start || end >= _document->characterCount())
        return std::nullopt;
    // Matched where the search matched, with the same context before the match: the
    // whole text across lines, else the block's text. An anchored match at the same
    // place is the match the search found there.
    QString blockText;
    // A pointer, so that the whole text is not copied for each occurrence.
    const QString *text = &blockText;
    int offset = start;
    if (_acrossLines) {
        if (!_wholeText)
            _wholeText = searchedText(_document);
        text = &*_wholeText;
    } else {
        const QTextBlock block = _document->findBlock(start);
        blockText = block.text();
        offset = start - block.position();
    }
    // The offset is passed instead of a shortened text so that look-behinds and word boundaries
    // still see what comes before.
    const QRegularExpressionMatch match = _expression.match(*text, offset, QRegularExpression::NormalMatch,
                                                            QRegularExpression::AnchorAtOffsetMatchOption);
    // Lengths are compared because the match may count from the block's start: in a block at 20,
    // the span 23 to 26 has offset 3 and must end at 6.
    if (!match.hasMatch() || match.capturedEnd() - offset != end - start)
        return std::nullopt;
    return capturedTexts(match, *text);
}

} // namespace varnel::detail
