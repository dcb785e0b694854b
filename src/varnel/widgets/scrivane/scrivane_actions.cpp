#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/gui/action.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/scrivane/scrivane_p.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QPointer>

#include <utility>

namespace varnel {

void QScrivane::_createActions()
{
    QTheme *theme = QTheme::instance();
    auto make = [this](const char *text, const QIcon &icon, const char *shortcut, const char *what,
                       std::function<void()> handler) {
        auto *action = new QAction(text ? QCoreApplication::translate("", text) : QString(), this);
        action->setIcon(icon);
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        // The editor's shortcuts are its own: two editors in a window never compete.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &::QAction::triggered, this,
                [what, handler = std::move(handler)] { detail::runGuarded(what, handler); });
        return action;
    };
    _undoAction = make("Undo", theme->icon(QStringLiteral("undo")), "Ctrl+Z", "undo", [this] { undo(); });
    _redoAction
        = make("Redo", theme->icon(QStringLiteral("redo")), "Ctrl+Shift+Z", "redo", [this] { redo(); });
    _cutAction = make("Cut", theme->icon(QStringLiteral("cut")), "Ctrl+X", "cut", [this] { cut(); });
    _pasteAction
        = make("Paste", theme->icon(QStringLiteral("paste")), "Ctrl+V", "paste", [this] { paste(); });
    _copyAction = make("Copy", theme->icon(QStringLiteral("copy")), "Ctrl+C", "copy", [this] { copy(); });
    _selectAllAction = make("Select All", QIcon(), "Ctrl+A", "select all", [this] { selectAll(); });
    _toggleCommentAction = make(nullptr, QIcon(), "Ctrl+/", "comment toggling", [this] {
        QPenpoint cursor = textCursor();
        _control->toggleComment(cursor);
    });
    // Fold and unfold act on the document shown when they are triggered, Fold All
    // and Unfold All too: after setDocument they follow the new document. A plain
    // document given through Qt's own setDocument has nothing to fold.
    _foldAction = make("Fold", QIcon(), "Ctrl+-", "folding", [this] {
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

    // The theme's icons follow theme changes, as an editor made under the new theme
    // shows them; an icon that the host gave an action in place of the theme's stays.
    struct ThemeIcon
    {
        QPointer<QAction> action;
        QString name;
        qint64 shown;
    };
    QList<ThemeIcon> themeIcons;
    for (const auto &[action, name] : {std::pair {_undoAction, QStringLiteral("undo")},
                                       {_redoAction, QStringLiteral("redo")},
                                       {_cutAction, QStringLiteral("cut")},
                                       {_pasteAction, QStringLiteral("paste")},
                                       {_copyAction, QStringLiteral("copy")}})
        themeIcons.append({action, name, action->icon().cacheKey()});
    connect(theme, &QTheme::changed, this, [themeIcons]() mutable {
        for (ThemeIcon &icon : themeIcons) {
            if (!icon.action || icon.action->icon().cacheKey() != icon.shown)
                continue;
            icon.action->setIcon(QTheme::instance()->icon(icon.name));
            icon.shown = icon.action->icon().cacheKey();
        }
    });

    addActions({_undoAction, _redoAction, _cutAction, _pasteAction, _copyAction, _selectAllAction,
                _foldAction, _unfoldAction, _foldAllAction, _unfoldAllAction, _toggleCommentAction});
    _undoAction->setEnabled(document()->isUndoAvailable());
    _redoAction->setEnabled(document()->isRedoAvailable());
    connect(this, &QPlainTextEdit::redoAvailable, _redoAction, &::QAction::setEnabled);
    connect(this, &QPlainTextEdit::undoAvailable, _undoAction, &::QAction::setEnabled);
    connect(this, &QPlainTextEdit::copyAvailable, _copyAction, &::QAction::setEnabled);

    _contextMenu = std::make_unique<QOrbilist>();
    _contextMenu->addSections(
        {QStringLiteral("undo-redo"), QStringLiteral("cut-paste-copy"), QStringLiteral("select")});
    _contextMenu->addActions({_undoAction, _redoAction}, QStringLiteral("undo-redo"));
    _contextMenu->addActions({_cutAction, _pasteAction, _copyAction}, QStringLiteral("cut-paste-copy"));
    _contextMenu->addAction(_selectAllAction, QStringLiteral("select"));
}

} // namespace varnel
