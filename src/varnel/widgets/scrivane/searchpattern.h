#pragma once

// Internal to the code editor: how a search text and its options become the
// expression the editor searches with, and finding that search's match again at an
// occurrence so that a replacement can be built from its groups.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <utility>

namespace varnel {
class QScrivane;
}

namespace varnel::detail {

/// Where a match lies: its start and its end, as document positions.
using TextSpan = std::pair<int, int>;

/// The pattern of a search text: escaped unless isRegex, between two word-boundary
/// assertions (without a group) with matchWords.
QString searchPattern(const QString &text, bool matchWords, bool isRegex);

/// The expression of the editor's searches: Unicode properties on, case-insensitive
/// unless matchCase.
QRegularExpression searchExpression(const QString &text, bool matchCase, bool matchWords, bool isRegex);

/// Whether the editor searches the whole plain text rather than block by block, so
/// that a match may cross line breaks: a regular expression holding the escape \n.
bool searchesAcrossLines(const QString &text, bool isRegex);

/// The text the editor's searches and counts read: the document's text with each
/// block break a line feed and every other character as stored (a no-break space and
/// a line separator stay themselves), so that its positions are document positions.
QString searchedText(const QTextDocument *document);

/// The matches of the editor's findOccurrences(), as places rather than cursors:
/// many cursors on a document slow every later edit of it.
QList<TextSpan> findOccurrenceSpans(const QScrivane &editor, const QString &text, const QTextCursor &begin,
                                    const QTextCursor &end, bool matchCase, bool matchWords, bool isRegex,
                                    int limits);

/// Finds again, at an occurrence that the editor's search found, the match the search
/// found there. Reads the document as it is when asked; ask before changing it.
class OccurrenceMatcher
{
public:
    OccurrenceMatcher(const QTextDocument *document, const QString &text, bool matchCase, bool matchWords,
                      bool isRegex);

    const QRegularExpression &expression() const { return _expression; }

    /// The captured texts of the match, group 0 first and unset groups null, taken
    /// from the document's own characters; none when the search's expression does
    /// not match exactly from start to end.
    std::optional<QStringList> groups(int start, int end);

private:
    const QTextDocument *_document;
    QRegularExpression _expression;
    bool _acrossLines;
    // The whole text as the searches read it; read once, on first need.
    std::optional<QString> _wholeText;
};

} // namespace varnel::detail
