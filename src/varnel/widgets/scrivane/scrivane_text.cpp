#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/widgets/scrivane/scrivane_p.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>

namespace varnel {

namespace { } // namespace

void QScrivane::setPlainText(const QString &text)
{
    _lastCaretBlock = QTextBlock();
    _lastCaretPlace = QTextCursor();
    QPenpoint cursor = textCursor();
    cursor.select(QTextCursor::Document);
    _control->replaceSelectedText(text, cursor);
    cursor.setPosition(0);
    setTextCursor(cursor);
    document()->clearUndoRedoStacks();
}

QString QScrivane::toPlainText() const
{
    return QPlainTextEdit::toPlainText();
}

void QScrivane::setReadOnly(bool ro)
{
    QPlainTextEdit::setReadOnly(ro);
    Q_EMIT readOnlyChanged(ro);
}

void QScrivane::replaceSelectedText(const QString &text, QPenpoint &selection,
                                    const std::optional<QString> &pattern)
{
    _control->replaceSelectedText(text, selection, pattern);
}

void QScrivane::replaceTextAll(const QString &pattern, const QString &text, bool matchCase, bool matchWords,
                               bool isRegex)
{
    _control->replaceTextAll(pattern, text, matchCase, matchWords, isRegex);
}

void QScrivane::inputMethodEvent(QInputMethodEvent *e)
{
    const QPenpoint before = textCursor();
    const bool hadSelection = !before.selectedText().isEmpty();
    const QCursorPositions positions = positionsOfCursor(before);
    const QString removedText = hadSelection ? before.selectedText() : QString();
    QPlainTextEdit::inputMethodEvent(e);
    if (!hadSelection && e->commitString().isEmpty())
        return;
    const QPenpoint after = textCursor();
    const QCursorPositions now = positionsOfCursor(after);
    const QString addedText = hadSelection ? after.selectedText() : e->commitString();
    const QTextEditChange change(positions.startCharacter, positions.endCharacter, now.startCharacter,
                                 positions.startPoint, positions.endPoint, now.startPoint, removedText,
                                 addedText);
    detail::runGuarded("announcing input-method text", [&] { Q_EMIT document()->textEditChanged(change); });
}

void QScrivane::undo()
{
    if (isReadOnly())
        return;
    auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(document());
    QPlainTextEdit::undo();
}

void QScrivane::redo()
{
    if (isReadOnly())
        return;
    auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(document());
    QPlainTextEdit::redo();
}

void QScrivane::paste()
{
    if (isReadOnly())
        return;
    const QString text = QApplication::clipboard()->text();
    QPenpoint cursor = textCursor();
    _control->insertText(text, cursor);
    if (!isCursorInVisibleArea(cursor))
        centerCursor();
}

void QScrivane::cut()
{
    if (isReadOnly())
        return;
    QPenpoint cursor = textCursor();
    if (!cursor.hasSelection()) {
        cursor.movePosition(QTextCursor::StartOfBlock);
        if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor))
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    }
    QApplication::clipboard()->setText(cursor.selectedText());
    _control->removeSelectedText(cursor);
    if (!isCursorInVisibleArea(cursor))
        centerCursor();
}

void QScrivane::clear()
{
    QPenpoint cursor = textCursor();
    cursor.select(QTextCursor::Document);
    _control->removeSelectedText(cursor);
}

} // namespace varnel
