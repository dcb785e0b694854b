#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extension.h"
#include "varnel/widgets/scrivane/extensions/completerdismissfilter.h"
#include "varnel/widgets/scrivane/extensions/completerpopover.h"
#include "varnel/widgets/scrivane/extensions/completionitem.h"
#include "varnel/widgets/scrivane/extensions/completionlistmodel.h"

#include <QList>
#include <QRegularExpression>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace varnel {

/// Code completion in the editor: asks the host for proposals as the user types,
/// shows them below the word being typed, narrows and re-ranks them as typing goes
/// on, and replaces the word at the caret with the one the user picks. The list
/// opens above the word's line where the screen that shows the caret has no room for
/// it below, and is held within that screen sideways; it never covers the line.
///
/// After each key that types a character, with part of a word left of the caret (by
/// the language features' wordPattern) or a trigger character
/// (autoCompletionTriggerCharacters), it emits the editor's completionRequested()
/// with the caret; while the pop-over shows, only trigger characters ask again.
/// The host answers, at once or later, once or more, through the editor's
/// setCompletionItems(), which calls showItems(); each answer replaces the proposals
/// and is placed at the latest request. While the pop-over shows, the completer
/// takes Escape (closes), Enter, Return and Tab while a row is current (commits the
/// row's label in place of the whole word at the caret, one undo step), and Up and
/// Down with any modifiers (moves the current row); every other key reaches the
/// editor. The press of a modifier key alone (Shift, Ctrl, Alt, AltGr, Meta) changes
/// nothing here. The pop-over closes on Escape, a commit, typing that leaves nothing
/// to propose or no word left of the caret, any scroll of the text, a mouse press
/// outside it, any change of the application's state, and when the editor or its
/// window is hidden or closed; an answer that arrives then does not open it.
///
/// Text that reaches the editor without a key press of its own (an input method's
/// commit, a dead key's character, the host's edit) and a caret moved that way
/// narrow or close the proposals as typing would, without asking for new ones; a
/// composition still in progress is no text yet and changes nothing.
///
/// In a read-only editor nothing is requested and a commit only closes the pop-over.
class VARNEL_EXPORT CompleterExtension : public QCodeExtension
{
    Q_OBJECT
    VARNEL_CODE_EXTENSION

public:
    static inline const QString A_NAME = QStringLiteral("completer");
    /// Sees each key before the hover extension (300) does.
    static constexpr int A_Z_ORDER = 301;

    /// The dismiss filter watches the application from here on.
    explicit CompleterExtension(QScrivane *editor);
    ~CompleterExtension() override;

    /// Both do nothing: the pop-over and the connections live as long as the
    /// extension.
    void activate() override;
    void deactivate() override;

    /// The pop-over's list takes the editor's font.
    void setFont(const QFont &font) override;

    /// The host's answer to the latest request. A null item throws TypeError before
    /// anything changes; a list with nothing worth showing closes the pop-over.
    void showItems(const QList<QCodeCompletionItemPtr> &items);

    /// Hiding the editor, or its window, closes the pop-over.
    bool editorEvent(QEvent *event) override;
    bool beforeEditorKeyPressEvent(QKeyEvent *event) override;
    void afterEditorKeyPressEvent(QKeyEvent *event) override;

public:
    // Internal: shared with the dismiss filter and tests. Positions are document
    // positions in UTF-16 units.

    /// The word at the caret's place in its line: the text it covers and where it
    /// starts and ends (end exclusive).
    struct Word
    {
        QString text;
        int start = 0;
        int end = 0;
    };

    /// The part of the word at the caret that lies left of it; empty without one.
    QString _wordOnLeftUnderCursor() const;
    /// The whole word at the caret; without one, the empty text at the caret.
    Word _wordUnderCursor() const;
    /// Hides the pop-over and empties the proposals.
    void _deactivate();
    /// Puts item's label in place of the word at the caret, then closes.
    void _commit(const QCodeCompletionItemPtr &item);
    void _requestCompletion();
    /// Filters the proposals by the word left of the caret when it changed outside
    /// the completer's key hooks, and closes them when nothing is left to propose.
    void _followTextChange();

    std::unique_ptr<CompletionListModel> _model;
    CompleterPopover *_popover = nullptr;
    std::unique_ptr<CompleterPopoverDismissFilter> _dismissFilter;
    int _requestAtPosition = -1;
    /// Set by a before-hook that consumed its key, so the after-hook leaves it alone.
    bool _flag = false;
    /// Set while a double click on the list commits.
    bool _inListDoubleClick = false;
    /// Set from a key's before-hook to its after-hook, which follows the key's
    /// changes itself, and while a commit puts its label in.
    bool _inKeyPress = false;
    bool _committing = false;
    /// The pop-over's size as last placed, and the size it was to have then: while
    /// it keeps the first, the second is the size it is to have (a screen too small
    /// for it cut it, the user did not resize it since).
    QSize _placedSize;
    QSize _wantedSize;

private:
    struct WordMatch
    {
        int blockPosition = 0;
        int column = 0;
        int start = -1;
        int end = -1;
        QString text;
    };
    WordMatch _matchAtCaret() const;
    const QRegularExpression &_wordRegex() const;

    // The features may change under the editor; the pattern is compiled again only
    // when its text does.
    mutable std::optional<QString> _wordPatternSource;
    mutable QRegularExpression _wordRegexCache;
};

} // namespace varnel
