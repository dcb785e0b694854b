#pragma once

// Internal helpers of the code editor's sources; not part of the library's API.

#include "varnel/gui/textdocument.h"

#include <QFont>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtGlobal>

#include <exception>

class QAction;
class QKeyEvent;

namespace varnel::detail {

/// One undo step around several announced edits, opened on at's document and
/// closed on every way out. Undoing the step puts the caret where at stood when
/// the step opened, as Qt does for the cursor that opens an edit block; at is
/// copied, so it may go on to make the edits.
class EditStep
{
public:
    explicit EditStep(const QTextCursor &at)
        : _cursor(at)
    {
        _cursor.beginEditBlock();
    }
    ~EditStep() { _cursor.endEditBlock(); }
    EditStep(const EditStep &) = delete;
    EditStep &operator=(const EditStep &) = delete;

private:
    QTextCursor _cursor;
};

/// The position of a (line, column) point in document. A column past its line runs
/// on across the line breaks, each counting one unit, as the editor's
/// positionsOfCursor() counts them; the position stops at the document's end.
int positionOfPoint(const QTextDocument *document, const varnel::QTextPoint &point);

/// font with every attribute marked as set, as the editor gives it to its
/// extensions. A font that the editor only inherited is marked as setting nothing,
/// and a widget given it would take its own parent's or the application's instead.
inline QFont heldFont(QFont font)
{
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

/// block, or where a fold hides it, the first block after it that shows (invalid
/// when none does). A run of hidden blocks is passed in one step through the line
/// numbers, which count none of its lines: a view of folded text walks the rows it
/// shows, not the thousands it hides.
QTextBlock firstShownFrom(QTextBlock block);

/// The modifiers that make a key press a chord. The keypad flag only says where the
/// key sits, and the group switch (AltGr under X11) which of the key's characters it
/// typed: neither changes what the key means, as in QKeyEvent::matches().
inline Qt::KeyboardModifiers chordModifiers(Qt::KeyboardModifiers modifiers)
{
    return modifiers & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
}

/// The first of actions whose primary shortcut is the pressed key, or null; with
/// enabledOnly, disabled actions are passed over. A key of the numeric keypad, or
/// one typed with AltGr, also matches the shortcut written without that flag, as in
/// Qt's shortcut map.
::QAction *actionForKey(const QList<::QAction *> &actions, const QKeyEvent *e, bool enabledOnly);

/// Runs work reached from the event loop (an event handler, a slot, a timer): an
/// exception, a listener's or an extension's, must not leave Qt's event handling.
/// Returns whether the work finished.
template<typename F> bool runGuarded(const char *what, F &&work)
{
    try {
        work();
        return true;
    } catch (const std::exception &error) {
        qWarning("varnel: %s failed: %s", what, error.what());
    } catch (...) {
        qWarning("varnel: %s failed", what);
    }
    return false;
}

} // namespace varnel::detail
