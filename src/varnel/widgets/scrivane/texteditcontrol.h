#pragma once

#include "varnel/global.h"
#include "varnel/gui/penpoint.h"
#include "varnel/gui/textdocument.h"

#include <QObject>
#include <QString>
#include <QTextCharFormat>

#include <optional>

namespace varnel {

class QScrivane;

/// The gate through which a code editor changes its text.
///
/// Every edit is one edit block on the document followed, once the block is closed,
/// by exactly one textEditChanged() of that document describing it. The cursors are
/// QPenpoints, whose own raw edits are refused; the control applies Qt's QTextCursor
/// edits to them, so raw edits happen only here. Operations take the edit cursor by
/// reference: its position and selection follow the edit. A child of its editor; it
/// keeps no state between calls.
///
/// A listener of an announcement may show another document in the editor: an
/// operation of several edits then makes the rest of them on the document it began
/// on, announced there, and leaves the editor's caret alone. When the listener
/// deleted that document, the operation does nothing more.
class VARNEL_EXPORT QTextEditControl : public QObject
{
    Q_OBJECT

public:
    explicit QTextEditControl(QScrivane *editor);
    ~QTextEditControl() override;

    /// The editor whose document the control edits.
    QScrivane *const editor;

    /// @{ Basic edits.
    /// Replaces the selection (or inserts at the caret) with text, in format when one
    /// is given. An empty text without a selection still announces an empty edit.
    void insertText(const QString &text, QPenpoint &cursor,
                    const std::optional<QTextCharFormat> &format = std::nullopt);
    /// Removes the selection; nothing without one.
    void removeSelectedText(QPenpoint &cursor);
    /// Removes the grapheme before the caret (the block break at a block's start);
    /// nothing with a selection or at the document's start.
    void deletePreviousChar(QPenpoint &cursor);
    /// Removes the grapheme after the caret; nothing with a selection or at the end.
    void deleteNextChar(QPenpoint &cursor);
    /// Replaces the selection by text or, with a pattern, by the substitution of every
    /// match of pattern in the selected text by the template text (\1, \g<1>,
    /// \g<name>, \n and the like). A bad pattern or template throws ValueError before
    /// anything changes.
    void replaceSelectedText(const QString &text, QPenpoint &selection,
                             const std::optional<QString> &pattern = std::nullopt);
    /// @}

    /// @{ Pairs. Each returns whether it handled the typed text; the rules are read
    /// from the editor's features at every call.
    bool closeAutoClosingPair(QPenpoint &cursor, const QString &text);
    bool uncloseAutoClosingPair(QPenpoint &cursor);
    bool closeAutoSurroundingPair(QPenpoint &cursor, const QString &text);
    /// @}

    /// @{ Indentation.
    /// Deletes the blanks before the caret back to the previous tab stop; false when
    /// anything but blanks precedes the caret.
    bool undentHeadingBlanks(QPenpoint &cursor);
    /// With a selection, indent and unindent rewrite the touched lines as one
    /// replacement and select them again, forward.
    void indent(QPenpoint &cursor);
    void unindent(QPenpoint &cursor);
    /// @}

    /// @{ Smart Home and Enter.
    /// Moves the caret to the line's first non-blank, or to column 0 from there.
    void moveHomeOfBlock(QPenpoint &cursor);
    /// Opens a new line indented by the enter rules and brackets; between brackets
    /// the closing one goes to a line of its own (one undo step). The first matching
    /// rule with an unknown action, or an invalid pattern among the rules tried,
    /// throws ValueError before anything changes.
    void smartEnter(QPenpoint &cursor);
    /// @}

    /// Comments out or uncomments the caret's line or the selected lines, the token
    /// going in front of the lines' common indentation.
    void toggleComment(QPenpoint &cursor);

    /// Replaces every occurrence that the editor's search finds, as one undo step,
    /// announcing each replacement while that step is still open. With isRegex each
    /// replacement is text expanded with the groups of the match found there; a bad
    /// template throws ValueError before anything changes.
    void replaceTextAll(const QString &pattern, const QString &text, bool matchCase = false,
                        bool matchWords = false, bool isRegex = false);

private:
    /// Emits textEditChanged() of after's document for an edit that ends where
    /// after's caret is; the added text is read from that document there.
    void announce(int startCharacter, int oldEndCharacter, const QTextPoint &startPoint,
                  const QTextPoint &oldEndPoint, const QString &removedText, const QTextCursor &after);
};

} // namespace varnel
