#include "varnel/widgets/scrivane/texteditcontrol.h"

#include "varnel/errors.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/widgets/scrivane/searchpattern.h"
#include "varnel/widgets/scrivane/substitution.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBlock>

#include <algorithm>
#include <utility>

namespace varnel {

namespace {

// The document's text from one position to another, block breaks as line feeds, as
// a cursor's selectedText() gives it. Read from the blocks: each place given to a
// cursor is measured on its row's layout, which for a long row of many format
// ranges costs as much as laying the row out.
QString textBetween(const QTextDocument *document, int from, int to)
{
    if (to < from)
        std::swap(from, to);
    QString text;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from)
            text += u'\n';
        const int start = std::max(0, from - block.position());
        const int end = std::min(block.length() - 1, to - block.position());
        if (end > start)
            text += QStringView(block.text()).mid(start, end - start);
    }
    return text;
}

} // namespace

QTextEditControl::QTextEditControl(QScrivane *editor)
    : QObject(editor)
    , editor(editor)
{ }

QTextEditControl::~QTextEditControl() = default;

void QTextEditControl::announce(int startCharacter, int oldEndCharacter, const QTextPoint &startPoint,
                                const QTextPoint &oldEndPoint, const QString &removedText,
                                const QTextCursor &after)
{
    const QCursorPositions now = editor->positionsOfCursor(after);
    // The added text is read back like the positions: Qt stores each CR LF, lone CR
    // and paragraph separator of the given text as one block break.
    const QString addedText = textBetween(after.document(), startCharacter, now.startCharacter);
    const QTextEditChange change(startCharacter, oldEndCharacter, now.startCharacter, startPoint, oldEndPoint,
                                 now.startPoint, removedText, addedText);
    // Told to the document edited, which need not be the one shown any longer.
    if (auto *document = qobject_cast<QTextDocumentEx *>(after.document()))
        Q_EMIT document->textEditChanged(change);
}

void QTextEditControl::insertText(const QString &text, QPenpoint &cursor,
                                  const std::optional<QTextCharFormat> &format)
{
    // A cursor whose document a listener deleted has nothing left to edit.
    if (cursor.isNull())
        return;
    const QCursorPositions before = editor->positionsOfCursor(cursor);
    const QString removedText = cursor.selectedText();
    QTextCursor &raw = cursor;
    editor->_beforeEdit(raw);
    raw.beginEditBlock();
    if (format)
        raw.insertText(text, *format);
    else
        raw.insertText(text);
    raw.endEditBlock();
    announce(before.startCharacter, before.endCharacter, before.startPoint, before.endPoint, removedText,
             cursor);
}

void QTextEditControl::removeSelectedText(QPenpoint &cursor)
{
    if (cursor.isNull() || !cursor.hasSelection())
        return;
    const QCursorPositions before = editor->positionsOfCursor(cursor);
    const QString removedText = cursor.selectedText();
    QTextCursor &raw = cursor;
    editor->_beforeEdit(raw);
    raw.beginEditBlock();
    raw.removeSelectedText();
    raw.endEditBlock();
    announce(before.startCharacter, before.endCharacter, before.startPoint, before.endPoint, removedText,
             cursor);
}

void QTextEditControl::deletePreviousChar(QPenpoint &cursor)
{
    if (cursor.hasSelection())
        return;
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    removeSelectedText(cursor);
}

void QTextEditControl::deleteNextChar(QPenpoint &cursor)
{
    if (cursor.hasSelection())
        return;
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    removeSelectedText(cursor);
}

void QTextEditControl::replaceSelectedText(const QString &text, QPenpoint &selection,
                                           const std::optional<QString> &pattern)
{
    if (selection.isNull())
        return;
    const QString removedText = selection.selectedText();
    const QCursorPositions before = editor->positionsOfCursor(selection);
    // Substituted before the edit block opens: a bad pattern then leaves no trace.
    const QString addedText = pattern
        ? detail::substitute(QRegularExpression(*pattern, QRegularExpression::UseUnicodePropertiesOption),
                             text, removedText)
        : text;
    QTextCursor &raw = selection;
    editor->_beforeEdit(raw);
    raw.beginEditBlock();
    raw.removeSelectedText();
    raw.insertText(addedText);
    raw.endEditBlock();
    announce(before.startCharacter, before.endCharacter, before.startPoint, before.endPoint, removedText,
             selection);
}

void QTextEditControl::replaceTextAll(const QString &pattern, const QString &text, bool matchCase,
                                      bool matchWords, bool isRegex)
{
    // The occurrences are taken as places, not as live cursors: Qt moves every live
    // cursor of a document at every edit, and never gives back the room of the ones
    // that are gone, so a cursor per occurrence would make this quadratic and every
    // later edit of the document slower. Each place is shifted by what the
    // replacements before it changed, as read back from the document.
    const QList<detail::TextSpan> occurrences = detail::findOccurrenceSpans(
        *editor, pattern, QTextCursor(), QTextCursor(), matchCase, matchWords, isRegex, 0);
    if (occurrences.isEmpty())
        return;

    // A regular expression's replacement is built from the match the search found,
    // with its options and context: a substitution over the occurrence's text alone
    // would miss matches that differ in case or need what lies around them. The
    // matches are read before anything changes; the template is read when the first
    // occurrence is replaced.
    QList<std::optional<QStringList>> groups;
    std::optional<detail::OccurrenceMatcher> matcher;
    std::optional<detail::SubstitutionTemplate> substitution;
    if (isRegex) {
        matcher.emplace(editor->document(), pattern, matchCase, matchWords, isRegex);
        groups.reserve(occurrences.size());
        for (const auto &[start, end] : occurrences)
            groups.append(matcher->groups(start, end));
    }

    // Opened at the caret, so that the undo puts the caret back there.
    QTextCursor working = editor->textCursor();
    working.beginEditBlock();
    const auto closeBlock = qScopeGuard([&working] { working.endEditBlock(); });
    int shift = 0;
    for (qsizetype i = 0; i < occurrences.size(); ++i) {
        working.setPosition(occurrences.at(i).first + shift);
        working.setPosition(occurrences.at(i).second + shift, QTextCursor::KeepAnchor);
        const QString removedText = QPenpoint(working).selectedText();
        QString addedText = text;
        if (isRegex) {
            if (!substitution)
                substitution.emplace(text, matcher->expression());
            addedText = groups.at(i) ? substitution->expand(*groups.at(i)) : removedText;
        }
        const QCursorPositions before = editor->positionsOfCursor(working);
        editor->_beforeEdit(working);
        working.removeSelectedText();
        working.insertText(addedText);
        shift += working.position() - before.endCharacter;
        const int length = working.document()->characterCount();
        announce(before.startCharacter, before.endCharacter, before.startPoint, before.endPoint, removedText,
                 working);
        // The listener deleted the document: nothing is left to replace.
        if (working.isNull())
            return;
        // The places of the occurrences left hold only while nothing else edits; the
        // document is the one the occurrences were found in, shown or not.
        if (working.document()->characterCount() != length)
            throw RuntimeError(QStringLiteral("the text changed while its occurrences were being replaced"));
    }
}

} // namespace varnel
