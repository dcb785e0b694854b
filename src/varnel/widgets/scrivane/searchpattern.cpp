#include "varnel/widgets/scrivane/searchpattern.h"

#include "varnel/widgets/scrivane/substitution.h"

#include <QTextBlock>

namespace varnel::detail {

QString searchPattern(const QString &text, bool matchWords, bool isRegex)
{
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
    return isRegex && text.contains(QLatin1String("\\n"));
}

OccurrenceMatcher::OccurrenceMatcher(const QTextDocument *document, const QString &text, bool matchCase,
                                     bool matchWords, bool isRegex)
    : _document(document)
    , _expression(searchExpression(text, matchCase, matchWords, isRegex))
    , _acrossLines(searchesAcrossLines(text, isRegex))
{ }

std::optional<QStringList> OccurrenceMatcher::groups(int start, int end)
{
    if (!_expression.isValid() || start < 0 || end < start || end >= _document->characterCount())
        return std::nullopt;
    // Matched where the search matched, with the same context before the match: the
    // whole text across lines, else the block's text in which Qt's find reads
    // no-break spaces as spaces. An anchored match at the same place is the match
    // the search found there.
    QString matched;
    QStringView raw;
    int offset = start;
    QString blockText;
    if (_acrossLines) {
        if (!_matchedText) {
            _matchedText = _document->toPlainText();
            _rawText = _document->toRawText();
            _rawText.replace(QChar::ParagraphSeparator, u'\n');
        }
        matched = *_matchedText;
        raw = _rawText;
    } else {
        const QTextBlock block = _document->findBlock(start);
        blockText = block.text();
        matched = blockText;
        matched.replace(QChar::Nbsp, u' ');
        raw = blockText;
        offset = start - block.position();
    }
    const QRegularExpressionMatch match = _expression.match(matched, offset, QRegularExpression::NormalMatch,
                                                            QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch() || match.capturedEnd() - offset != end - start)
        return std::nullopt;
    return capturedTexts(match, raw);
}

} // namespace varnel::detail
