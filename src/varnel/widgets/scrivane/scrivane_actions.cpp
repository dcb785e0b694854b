/*
 * Builds the editor's commands as action objects and puts some of them in its context menu. A
 * local factory gives each action its label, icon, shortcut and guarded handler, with the editor
 * as parent. Adding them to the widget lets the key handling find them through actions() and
 * trigger the match itself. Undo, Redo and Copy then follow the text widget's availability
 * signals, and the menu receives the same objects that the shortcuts trigger.
 */
#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/gui/action.h"
#include "varnel/widgets/groundicon_p.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/scrivane/scrivane_p.h"

#include <QCoreApplication>
#include <QKeySequence>

#include <utility>

namespace varnel {

void QScrivane::_createActions()
{
    // The handler keeps only the pointer what, so the string must outlive the action; the literals
    // passed below do.
    auto make = [this](const char *text, const QIcon &icon, const char *shortcut, const char *what,
                       std::function<void()> handler) {
        // A null text leaves the label empty, as for comment toggling, which is reached by key and
        // is not put in the menu.
        auto *action = new QAction(text ? QCoreApplication::translate("", text) : QString(), this);
        action->setIcon(icon);
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        // The editor's shortcuts are its own: two editors in a window never compete.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &::QAction::triggered, this,
                [what, handler = std::move(handler)] { detail::runGuarded(what, handler); });
        return action;
    };
    _undoAction
        = make("Undo", detail::actionGlyph(QStringLiteral("undo")), "Ctrl+Z", "undo", [this] { undo(); });
    _redoAction = make("Redo", detail::actionGlyph(QStringLiteral("redo")), "Ctrl+Shift+Z", "redo",
                       [this] { redo(); });
    _cutAction = make("Cut", detail::actionGlyph(QStringLiteral("cut")), "Ctrl+X", "cut", [this] { cut(); });
    _pasteAction
        = make("Paste", detail::actionGlyph(QStringLiteral("paste")), "Ctrl+V", "paste", [this] { paste(); });
    _copyAction
        = make("Copy", detail::actionGlyph(QStringLiteral("copy")), "Ctrl+C", "copy", [this] { copy(); });
    _selectAllAction = make("Select All", QIcon(), "Ctrl+A", "select all", [this] { selectAll(); });
    _toggleCommentAction = make(nullptr, QIcon(), "Ctrl+/", "comment toggling", [this] {
        QPenpoint cursor = textCursor();
        _control->toggleComment(cursor);
    });
    // Fold and unfold act on the document shown when they are triggered, Fold All
    // and Unfold All too: after setDocument they follow the new document. A plain
    // document given through Qt's own setDocument has nothing to fold.
    _foldAction = make("Fold", QIcon(), "Ctrl+-", "folding", [this] {
        // The block is the one holding the caret's position; with a selection, the anchor's block
        // plays no part.
        if (QTextDocumentEx *shown = document())
            shown->foldRegion(QPlainTextEdit::textCursor().block());
    });
    _unfoldAction = make("Unfold", QIcon(), "Ctrl+=", "unfolding", [this] {
        if (QTextDocumentEx *shown = document())
            shown->unfoldRegion(QPlainTextEdit::textCursor().block());
    });
    _foldAllAction = make("Fold All", QIcon(), "Ctrl+Shift+-", "folding all", [this] {
        if (QTextDocumentEx *shown = document())
            shown->foldAllRegions();
    });
    _unfoldAllAction = make("Unfold All", QIcon(), "Ctrl+Shift+=", "unfolding all", [this] {
        if (QTextDocumentEx *shown = document())
            shown->unfoldAllRegions();
    });

    // detail::actionForKey searches this list and takes the first match, so an action left out
    // would have its key neither claimed in event() nor triggered in keyPressEvent().
    addActions({_undoAction, _redoAction, _cutAction, _pasteAction, _copyAction, _selectAllAction,
                _foldAction, _unfoldAction, _foldAllAction, _unfoldAllAction, _toggleCommentAction});
    // The signals connected below report only later changes, so the present state is read once
    // here. This needs document() to be non-null already, unlike the fold handlers, which test it.
    _undoAction->setEnabled(document()->isUndoAvailable());
    _redoAction->setEnabled(document()->isRedoAvailable());
    connect(this, &QPlainTextEdit::redoAvailable, _redoAction, &::QAction::setEnabled);
    connect(this, &QPlainTextEdit::undoAvailable, _undoAction, &::QAction::setEnabled);
    connect(this, &QPlainTextEdit::copyAvailable, _copyAction, &::QAction::setEnabled);

    // contextMenuEvent() shows nothing while this pointer is null.
    _contextMenu = std::make_unique<QOrbilist>();
    _contextMenu->addSections(
        {QStringLiteral("undo-redo"), QStringLiteral("cut-paste-copy"), QStringLiteral("select")});
    _contextMenu->addActions({_undoAction, _redoAction}, QStringLiteral("undo-redo"));
    _contextMenu->addActions({_cutAction, _pasteAction, _copyAction}, QStringLiteral("cut-paste-copy"));
    _contextMenu->addAction(_selectAllAction, QStringLiteral("select"));
}

} // namespace varnel
