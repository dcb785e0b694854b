#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/widgets/scrivane/cursormoves.h"
#include "varnel/widgets/scrivane/scrivane_p.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTextLayout>

namespace varnel {

namespace detail {

::QAction *actionForKey(const QList<::QAction *> &actions, const QKeyEvent *e, bool enabledOnly)
{
    const QKeyCombination pressed = e->keyCombination();
    auto find = [&](const QKeySequence &keys) -> ::QAction * {
        for (::QAction *action : actions) {
            if (action->shortcut() == keys && (!enabledOnly || action->isEnabled()))
                return action;
        }
        return nullptr;
    };
    if (::QAction *action = find(QKeySequence(pressed)))
        return action;
    const Qt::KeyboardModifiers chord = chordModifiers(pressed.keyboardModifiers());
    if (chord == pressed.keyboardModifiers())
        return nullptr;
    return find(QKeySequence(QKeyCombination(chord, pressed.key())));
}

} // namespace detail

namespace {

// The modifiers that the key tests compare: keypad digits type and keypad Enter is
// Return; a character typed with AltGr is typed, and a key pressed while AltGr is
// still held from one is that key.
Qt::KeyboardModifiers modifiersOf(const QKeyEvent *e)
{
    return detail::chordModifiers(e->modifiers());
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// Offers a key press to the enabled extensions and, on every way out of the editor's
// own handling, tells those it offered the key to, last first. An error of a
// before-hook leaves the constructor, so then nobody is told.
class [[nodiscard]] EventBubbling
{
public:
    EventBubbling(const QList<QCodeExtension *> &extensions, QKeyEvent *event)
        : _event(event)
    {
        // A hook may lead a host's slot to delete an extension later in the order.
        QList<QPointer<QCodeExtension>> enabled;
        for (QCodeExtension *extension : extensions) {
            if (extension->isEnabled())
                enabled.append(extension);
        }
        for (const QPointer<QCodeExtension> &extension : std::as_const(enabled)) {
            if (!extension)
                continue;
            _blocked = extension->beforeEditorKeyPressEvent(event);
            _reverseBubbling.append(extension);
            if (_blocked)
                break;
        }
    }

    EventBubbling(const EventBubbling &) = delete;
    EventBubbling &operator=(const EventBubbling &) = delete;

    // Left by an error of the editor's handling: the hooks run, and an error of
    // theirs must not replace the one on its way out.
    ~EventBubbling()
    {
        if (!_finished)
            detail::runGuarded("an extension's after-key hook", [this] { finish(); });
    }

    bool blocked() const { return _blocked; }

    // An error of a hook skips the remaining ones and passes on.
    void finish()
    {
        _finished = true;
        while (!_reverseBubbling.isEmpty()) {
            const QPointer<QCodeExtension> extension = _reverseBubbling.takeLast();
            if (extension)
                extension->afterEditorKeyPressEvent(_event);
        }
    }

private:
    QKeyEvent *_event;
    QList<QPointer<QCodeExtension>> _reverseBubbling;
    bool _blocked = false;
    bool _finished = false;
};

enum class KeyOutcome {
    Done, // handled, or nothing to do
    Edited, // the control changed the text or moved the caret
    QtMove, // an arrow key, for Qt's own cursor movement
};

// Ctrl+Backspace: the line of the caret's position goes with its line break, and the
// caret stays on the line that followed it.
void deleteCaretLine(QScrivane &editor)
{
    QPenpoint cursor = editor.textCursor();
    QPenpoint dcursor = editor.textCursor();
    // On the last line the move fails and the caret keeps its place, selection too.
    movePositionOverHiddenBlocks(dcursor, QTextCursor::Down);
    editor.setTextCursor(dcursor);
    cursor.movePosition(QTextCursor::StartOfBlock);
    if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor))
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor._control->removeSelectedText(cursor);
}

KeyOutcome backspace(QScrivane &editor, Qt::KeyboardModifiers modifiers)
{
    QTextEditControl &control = *editor._control;
    if (modifiers == Qt::ControlModifier) {
        deleteCaretLine(editor);
        return KeyOutcome::Edited;
    }
    if (editor.textCursor().hasSelection()) {
        QPenpoint caret = editor.textCursor();
        control.removeSelectedText(caret);
        return KeyOutcome::Edited;
    }
    if (editor.isIntelligentBackspaceEnabled()) {
        if (QPenpoint caret = editor.textCursor(); control.undentHeadingBlanks(caret))
            return KeyOutcome::Edited;
        if (QPenpoint caret = editor.textCursor(); control.uncloseAutoClosingPair(caret))
            return KeyOutcome::Edited;
    }
    QPenpoint caret = editor.textCursor();
    control.deletePreviousChar(caret);
    return KeyOutcome::Edited;
}

KeyOutcome deleteKey(QScrivane &editor, Qt::KeyboardModifiers modifiers)
{
    QPenpoint caret = editor.textCursor();
    if (caret.hasSelection())
        editor._control->removeSelectedText(caret);
    else if (modifiers == Qt::NoModifier)
        editor._control->deleteNextChar(caret);
    else
        return KeyOutcome::Done;
    return KeyOutcome::Edited;
}

KeyOutcome returnKey(QScrivane &editor, Qt::KeyboardModifiers modifiers)
{
    QPenpoint caret = editor.textCursor();
    if (modifiers == Qt::ShiftModifier)
        caret.movePosition(QTextCursor::EndOfBlock); // the new line opens below, the line stays whole
    else if (modifiers != Qt::NoModifier)
        return KeyOutcome::Done;
    editor._control->smartEnter(caret);
    return KeyOutcome::Edited;
}

KeyOutcome homeKey(QScrivane &editor, Qt::KeyboardModifiers modifiers)
{
    if (modifiers == Qt::NoModifier) {
        QPenpoint caret = editor.textCursor();
        editor._control->moveHomeOfBlock(caret);
        return KeyOutcome::Edited;
    }
    if (modifiers != Qt::ShiftModifier)
        return KeyOutcome::Done;
    // The selection keeps its anchor and reaches to the smart start of the line.
    const int start = editor.textCursor().anchor();
    QPenpoint caret = editor.textCursor();
    editor._control->moveHomeOfBlock(caret);
    const int end = editor.textCursor().position();
    editor.setTextCursor(editor.textCursor(start, end));
    return KeyOutcome::Edited;
}

KeyOutcome typeText(QScrivane &editor, const QString &text)
{
    QTextEditControl &control = *editor._control;
    if (editor.textCursor().hasSelection()) {
        if (editor.isAutoSurroundingEnabled()) {
            if (QPenpoint caret = editor.textCursor(); control.closeAutoSurroundingPair(caret, text))
                return KeyOutcome::Edited;
        }
    } else if (editor.isAutoClosingEnabled()) {
        if (QPenpoint caret = editor.textCursor(); control.closeAutoClosingPair(caret, text))
            return KeyOutcome::Edited;
    }
    QPenpoint caret = editor.textCursor();
    control.insertText(text, caret);
    return KeyOutcome::Edited;
}

// The editor's own handling of a key that no extension consumed: the first step
// whose test holds decides.
KeyOutcome decide(QScrivane &editor, QKeyEvent *e)
{
    if (::QAction *action = detail::actionForKey(editor.actions(), e, true)) {
        action->trigger();
        return KeyOutcome::Done;
    }
    if (editor.isReadOnly())
        return KeyOutcome::Done;
    const Qt::KeyboardModifiers modifiers = modifiersOf(e);
    switch (e->key()) {
    case Qt::Key_Escape:
        return KeyOutcome::Done;
    case Qt::Key_Backspace:
        return backspace(editor, modifiers);
    case Qt::Key_Delete:
        return deleteKey(editor, modifiers);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return returnKey(editor, modifiers);
    case Qt::Key_Backtab:
        if (modifiers == Qt::ShiftModifier) {
            QPenpoint caret = editor.textCursor();
            editor._control->unindent(caret);
            return KeyOutcome::Edited;
        }
        break;
    case Qt::Key_Tab:
        if (modifiers == Qt::NoModifier) {
            QPenpoint caret = editor.textCursor();
            editor._control->indent(caret);
            return KeyOutcome::Edited;
        }
        break;
    case Qt::Key_Home:
        return homeKey(editor, modifiers);
    default:
        break;
    }
    if (!e->text().isEmpty() && (modifiers == Qt::ShiftModifier || modifiers == Qt::NoModifier))
        return typeText(editor, e->text());
    if (isArrowKey(e->key()))
        return KeyOutcome::QtMove;
    return KeyOutcome::Done;
}

// The cursor move that Qt's text control makes for a key, read as Qt reads it.
std::optional<std::pair<QTextCursor::MoveOperation, QTextCursor::MoveMode>>
qtCursorMove(const QKeyEvent *e, const QTextCursor &caret)
{
    using C = QTextCursor;
    using K = QKeySequence;
    struct Binding
    {
        K::StandardKey key;
        C::MoveOperation op;
        C::MoveMode mode;
    };
    static constexpr Binding bindings[] = {
        {K::MoveToNextChar, C::Right, C::MoveAnchor},
        {K::MoveToPreviousChar, C::Left, C::MoveAnchor},
        {K::SelectNextChar, C::Right, C::KeepAnchor},
        {K::SelectPreviousChar, C::Left, C::KeepAnchor},
        {K::SelectNextWord, C::WordRight, C::KeepAnchor},
        {K::SelectPreviousWord, C::WordLeft, C::KeepAnchor},
        {K::SelectStartOfLine, C::StartOfLine, C::KeepAnchor},
        {K::SelectEndOfLine, C::EndOfLine, C::KeepAnchor},
        {K::SelectStartOfBlock, C::StartOfBlock, C::KeepAnchor},
        {K::SelectEndOfBlock, C::EndOfBlock, C::KeepAnchor},
        {K::SelectStartOfDocument, C::Start, C::KeepAnchor},
        {K::SelectEndOfDocument, C::End, C::KeepAnchor},
        {K::SelectPreviousLine, C::Up, C::KeepAnchor},
        {K::SelectNextLine, C::Down, C::KeepAnchor},
        {K::MoveToNextWord, C::WordRight, C::MoveAnchor},
        {K::MoveToPreviousWord, C::WordLeft, C::MoveAnchor},
        {K::MoveToEndOfBlock, C::EndOfBlock, C::MoveAnchor},
        {K::MoveToStartOfBlock, C::StartOfBlock, C::MoveAnchor},
        {K::MoveToNextLine, C::Down, C::MoveAnchor},
        {K::MoveToPreviousLine, C::Up, C::MoveAnchor},
        {K::MoveToStartOfLine, C::StartOfLine, C::MoveAnchor},
        {K::MoveToEndOfLine, C::EndOfLine, C::MoveAnchor},
        {K::MoveToStartOfDocument, C::Start, C::MoveAnchor},
        {K::MoveToEndOfDocument, C::End, C::MoveAnchor},
    };
    for (const Binding &binding : bindings) {
        if (!e->matches(binding.key))
            continue;
        C::MoveOperation op = binding.op;
        // Selecting up from the first line or down from the last reaches the text's
        // start or end.
        if (binding.mode == C::KeepAnchor && (op == C::Up || op == C::Down)) {
            const QTextBlock block = caret.block();
            const QTextLine line = block.layout()->lineForTextPosition(caret.positionInBlock());
            if (line.isValid()) {
                if (op == C::Up && !block.previous().isValid() && line.lineNumber() == 0)
                    op = C::Start;
                else if (op == C::Down && !block.next().isValid()
                         && line.lineNumber() == block.layout()->lineCount() - 1)
                    op = C::End;
            }
        }
        return std::pair {op, binding.mode};
    }
    return std::nullopt;
}

} // namespace

void QScrivane::keyPressEvent(QKeyEvent *e)
{
    detail::runGuarded("handling a key press", [&] {
        if (_perfTracing) {
            _pacemeter->begin(QStringLiteral("editor.edit"),
                              QKeySequence(e->keyCombination()).toString(QKeySequence::NativeText));
        }
        EventBubbling bubbling(_extensionsInRZOrder, e);
        const KeyOutcome outcome = bubbling.blocked() ? KeyOutcome::Done : decide(*this, e);
        if (outcome == KeyOutcome::Edited) {
            ensureCursorVisible();
        } else if (outcome == KeyOutcome::QtMove) {
            if (_caretColumnStale)
                _renewCaretColumn();
            // Qt's own skipping of folded text can loop forever; a move that would end
            // in hidden blocks is made here instead.
            QTextCursor caret = QPlainTextEdit::textCursor();
            const auto move = qtCursorMove(e, caret);
            if (move && moveEndsInHiddenBlock(caret, move->first, move->second)) {
                movePositionOverHiddenBlocks(caret, move->first, move->second);
                setTextCursor(caret);
                ensureCursorVisible();
            } else {
                QPlainTextEdit::keyPressEvent(e);
            }
        }
        bubbling.finish();
    });
}

} // namespace varnel
