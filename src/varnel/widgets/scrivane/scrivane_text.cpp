#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/widgets/scrivane/scrivane_p.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace varnel {

using detail::EditStep;

void QScrivane::setPlainText(const QString &text)
{
    _lastCaretBlock = QTextBlock();
    _lastCaretPlace = QTextCursor();
    QPenpoint cursor = textCursor();
    cursor.select(QTextCursor::Document);
    // A listener of the announcement may show another document, and even delete this
    // one.
    const QPointer<QTextDocumentEx> shown = document();
    {
        // Loaded as Qt's own setPlainText loads, without undo records: the history
        // is cleared below, but Qt's undo stack would keep the room of a record per
        // line (over 100 bytes a line).
        const bool undoable = shown->isUndoRedoEnabled();
        shown->setUndoRedoEnabled(false);
        // As in Qt's load, the document starts over unchanged without telling; the
        // load then tells of its change, and its end of the text unchanged.
        if (shown->isModified()) {
            const QSignalBlocker quiet(shown.data());
            shown->setModified(false);
        }
        const auto restore = qScopeGuard([&shown, undoable] {
            if (shown)
                shown->setUndoRedoEnabled(undoable);
        });
        _control->replaceSelectedText(text, cursor);
    }
    // A text just loaded is unchanged, as after Qt's setPlainText. Loaded without undo
    // records, it would otherwise count as a change that no undo takes back.
    if (shown)
        shown->setModified(false);
    // Then the editor stays as the listener left it: the caret made here would put
    // typing into a document no longer shown, and the history is the other one's.
    if (!_showsDocumentOf(cursor))
        return;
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
    // A read-only editor takes no text from an input method, as it takes no typed
    // key: Qt's handler would insert the commit, and a new composition would remove
    // the selection first.
    if (isReadOnly()) {
        _dropPreedit();
        e->ignore();
        return;
    }
    // Text that an input method replaces around the caret lies outside the selection
    // and the caret: the document compares and announces what changed.
    if (e->replacementLength() > 0 || (e->replacementStart() != 0 && !e->commitString().isEmpty())) {
        auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(document());
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    const QPenpoint before = textCursor();
    const QString removedText = before.selectedText();
    const bool hadSelection = !removedText.isEmpty();
    const QCursorPositions positions = positionsOfCursor(before);
    const int countBefore = characterCount();
    QPlainTextEdit::inputMethodEvent(e);
    // A composition lives in the layout until it is committed.
    if (!hadSelection && e->commitString().isEmpty())
        return;
    // Where the inserted text ends, and what it is, is read back from the document:
    // over a selection the commit replaces it, the caret may have been moved by the
    // event, and line breaks are stored as block breaks.
    const int newEnd = positions.endCharacter + characterCount() - countBefore;
    const QTextPoint newEndPoint = positionsOfCursor(textCursor(newEnd)).startPoint;
    const QString addedText = textCursor(positions.startCharacter, newEnd).selectedText();
    const QTextEditChange change(positions.startCharacter, positions.endCharacter, newEnd,
                                 positions.startPoint, positions.endPoint, newEndPoint, removedText,
                                 addedText);
    detail::runGuarded("announcing input-method text", [&] { Q_EMIT document()->textEditChanged(change); });
}

void QScrivane::_dropPreedit()
{
    // A composition begun before the editor became read-only would otherwise stay
    // drawn in the text for good. Only the layout holds it: the text is untouched.
    const QTextBlock block = textCursor().block();
    QTextLayout *layout = block.layout();
    if (!layout || layout->preeditAreaText().isEmpty())
        return;
    const int preStart = layout->preeditAreaPosition();
    const int preEnd = preStart + int(layout->preeditAreaText().size());
    QList<QTextLayout::FormatRange> kept = layout->formats();
    // The input method's formats go with its text; the highlighter's stay.
    kept.removeIf([=](const QTextLayout::FormatRange &range) {
        return preStart <= range.start && range.start < preEnd;
    });
    layout->setPreeditArea(-1, QString());
    layout->setFormats(kept);
    document()->markContentsDirty(block.position(), block.length());
    updateMicroFocus();
}

QVariant QScrivane::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return inputMethodQuery(query, QVariant());
}

QVariant QScrivane::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const
{
    // An input method places its windows in the coordinates of the widget it asks;
    // Qt's text control works in the viewport's, which the frame and the margin
    // panels move.
    const QPoint origin = viewport()->pos();
    switch (argument.typeId()) {
    case QMetaType::QPointF:
        argument = argument.toPointF() - origin;
        break;
    case QMetaType::QPoint:
        argument = argument.toPoint() - origin;
        break;
    case QMetaType::QRectF:
        argument = argument.toRectF().translated(-origin);
        break;
    case QMetaType::QRect:
        argument = argument.toRect().translated(-origin);
        break;
    default:
        break;
    }
    const QVariant value = QPlainTextEdit::inputMethodQuery(query, argument);
    if ((query != Qt::ImCursorRectangle && query != Qt::ImAnchorRectangle) || !value.canConvert<QRectF>())
        return value;
    // Qt's caret is 0 pixels wide so that only the painted one shows; a rectangle
    // without width counts as none, and the input method would not know where the
    // caret is.
    QRectF rect = value.toRectF();
    rect.setWidth(std::max(rect.width(), qreal(_cursorWidth)));
    return rect.translated(origin);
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
    if (_showsDocumentOf(cursor) && !isCursorInVisibleArea(cursor))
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
    if (_showsDocumentOf(cursor) && !isCursorInVisibleArea(cursor))
        centerCursor();
}

void QScrivane::clear()
{
    QPenpoint cursor = textCursor();
    cursor.select(QTextCursor::Document);
    _control->removeSelectedText(cursor);
}

void QScrivane::insertFromMimeData(const QMimeData *source)
{
    // Qt pastes, drops and inserts the middle-clicked selection through here, on the
    // editor's cursor; the control makes the change so that it is announced.
    if (!source || isReadOnly() || !source->hasText())
        return;
    detail::runGuarded("inserting dropped or pasted text", [&] {
        QPenpoint cursor = textCursor();
        _control->insertText(source->text(), cursor);
        ensureCursorVisible();
    });
}

void QScrivane::dropEvent(QDropEvent *e)
{
    if (_dropMovedText(e))
        return;
    QPlainTextEdit::dropEvent(e);
}

// A drag that moves text inside the editor: Qt would remove the dragged text with a
// raw edit. Here the control moves it (see _moveText). Returns false for every
// other drop, which Qt handles through insertFromMimeData().
bool QScrivane::_dropMovedText(QDropEvent *e)
{
    if (e->source() != viewport() || e->dropAction() != Qt::MoveAction || isReadOnly()
        || !e->mimeData()->hasText())
        return false;
    const QTextCursor target = QPlainTextEdit::cursorForPosition(e->position().toPoint());
    // Qt's drop ends the drag state and the drop caret it shows meanwhile.
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);
    // The drag source sees a copy: it must not remove the text a second time.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    _dropHandledHere = true;
    detail::runGuarded("moving dragged text",
                       [&] { _moveText(QPlainTextEdit::textCursor(), target, e->mimeData()->text()); });
    return true;
}

void QScrivane::_moveText(const QTextCursor &dragged, const QTextCursor &target, const QString &text)
{
    // Dropped onto itself, the text stays where it is.
    if (!dragged.hasSelection()
        || (target.position() >= dragged.selectionStart() && target.position() <= dragged.selectionEnd()))
        return;
    QPenpoint destination(target);
    {
        // Undone, the caret goes back to the drop point, as after a move in Qt.
        const EditStep step(target);
        QPenpoint source(dragged);
        _control->removeSelectedText(source);
        _control->insertText(text, destination);
    }
    if (_showsDocumentOf(destination))
        setTextCursor(destination);
}

} // namespace varnel
