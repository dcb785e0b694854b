#pragma once

#include "varnel/errors.h"
#include "varnel/global.h"
#include "varnel/gui/penpoint.h"
#include "varnel/gui/textdecoration.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/extension.h"
#include "varnel/widgets/scrivane/extensions/codedecorator.h"
#include "varnel/widgets/scrivane/extensions/completer.h"
#include "varnel/widgets/scrivane/extensions/countgutter.h"
#include "varnel/widgets/scrivane/extensions/datemargin.h"
#include "varnel/widgets/scrivane/extensions/edgelines.h"
#include "varnel/widgets/scrivane/extensions/hover.h"
#include "varnel/widgets/scrivane/extensions/signjump.h"
#include "varnel/widgets/scrivane/extensions/tuckmarks.h"
#include "varnel/widgets/scrivane/features.h"
#include "varnel/widgets/scrivane/pacemete.h"
#include "varnel/widgets/scrivane/panelslayoutmanager.h"
#include "varnel/widgets/scrivane/scheme.h"
#include "varnel/widgets/scrivane/texteditcontrol.h"

#include <QList>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QTextBlock>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

class QTimer;

namespace varnel {

class QAction;
class QCodeHoverPopover;
class QOrbilist;
class QScrollDelegate;

/// The editor module's error kind for leaving a branch of key handling early. The
/// key handler leaves its branches by returning; the kind stays for hosts that catch
/// the module's errors by kind.
class VARNEL_EXPORT Jump : public Error
{
public:
    using Error::Error;
    ~Jump() override;
};

/// A block in view: its top and bottom in viewport coordinates, and the block.
struct QVisibleBlock
{
    qreal top = 0.0;
    qreal bottom = 0.0;
    QTextBlock block;
};

/// Where a cursor's selection runs: its start and end as document positions and as
/// (block number, column) points, the smaller position first.
struct QCursorPositions
{
    int startCharacter = 0;
    QTextPoint startPoint {0, 0};
    int endCharacter = 0;
    QTextPoint endPoint {0, 0};

    bool operator==(const QCursorPositions &other) const = default;
};

/// A place in the editor's text: a document position, a (block number, column)
/// point with the column in UTF-16 units, or a point of the viewport.
using QCursorPlace = std::variant<int, QTextPoint, QPoint>;

/// The editor's default extension providers, in installation order: the code
/// decorator, line numbers, edge lines, the find bar, the fold panel, the fold
/// ellipses, hover, symbol links, completion and the timestamps. Built once.
VARNEL_EXPORT const QList<QCodeExtensionProvider> &defaultCodeExtensions();

/// The number of non-overlapping matches of pattern in sourceText: literal text
/// unless isRegex, whole words with matchWords, case-insensitive unless matchCase;
/// anchors match at every line. An empty or bad pattern gives 0.
VARNEL_EXPORT int matchCount(const QString &pattern, const QString &sourceText, bool matchCase = false,
                             bool matchWords = false, bool isRegex = false);

/// The code editor: a plain-text editor that draws its own caret and current-line
/// band, makes every change of its text through its QTextEditControl (announced once
/// by the document's textEditChanged()), and hosts extensions and margin panels.
///
/// Several of QPlainTextEdit's non-virtual operations are hidden by the editor's own
/// (textCursor, cursorForPosition, document, setDocument, update, setPlainText,
/// toPlainText, setReadOnly, undo, redo, cut, paste, clear, setFont): calls made on
/// a QScrivane reach them, while Qt's own code keeps calling Qt's. The readOnly and
/// plainText properties reach the editor's setters, and a font that arrives through
/// a style sheet, the parent or the application is applied like one given to
/// setFont(). The editor takes the fonts of its parent and of the application as a
/// QPlainTextEdit in its place does, its own style sheet notwithstanding.
class VARNEL_EXPORT QScrivane : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QString plainText READ toPlainText WRITE setPlainText NOTIFY textChanged USER true)

public:
    /// Shows document, or a new empty QTextDocumentEx owned by the editor; edits by
    /// the rules of features (kept, never copied); installs the extensions in list
    /// order. A null features pointer or provider throws TypeError; a provider's error
    /// or a second extension of one name ("Extension already installed") ends the
    /// construction with that error.
    explicit QScrivane(QTextDocumentEx *document = nullptr,
                       QLanguageFeaturesPtr features = PLAIN_TEXT_FEATURES,
                       const QList<QCodeExtensionProvider> &extensions = defaultCodeExtensions(),
                       QWidget *parent = nullptr);
    explicit QScrivane(QWidget *parent);
    ~QScrivane() override;

    /// @{ Extension host.
    /// Makes the extension, refuses a second one of its name with RuntimeError
    /// "Extension already installed", gives it the editor's font with setFont(),
    /// activates it, hands a panel to the layout and lists it by A_Z_ORDER (highest
    /// first, equal values in installation order).
    void installExtension(const QCodeExtensionProvider &provider);
    /// Deactivates, unlists and deletes later the extension of that name, if any; a
    /// panel is hidden at once and the others take its room.
    void uninstallExtension(const QString &name);
    /// The installed extension of that name, or null.
    QCodeExtension *extension(const QString &name) const;
    /// The installed extension named by T's A_NAME, as a T, or null.
    template<typename T> T *extension() const { return dynamic_cast<T *>(extension(T::A_NAME)); }
    /// The installed extensions in event order.
    const QList<QCodeExtension *> &extensions() const;
    /// @}

    /// @{ Scheme, document, positions and cursors.
    const QCodeScheme &scheme() const;
    /// Keeps a copy of scheme, styles the editor from it and emits schemeChanged().
    void setScheme(const QCodeScheme &scheme);
    /// The blocks in view, top to bottom; folded blocks are left out, the first may
    /// start above the viewport.
    QList<QVisibleBlock> visibleBlocks() const;
    /// The block numbers of the first and last block in view; none when none is.
    std::optional<std::pair<int, int>> visibleBlocksRange() const;
    /// Whether the cursor's whole rectangle lies inside the viewport.
    bool isCursorInVisibleArea(const QTextCursor &cursor) const;
    /// The language features the editor edits by.
    const QLanguageFeatures &features() const;
    /// Shows document, which must be a QTextDocumentEx (TypeError otherwise, null
    /// included); switches performance tracing off first.
    void setDocument(QTextDocument *document);
    QTextDocumentEx *document() const;
    /// The largest document position: the text's length in UTF-16 units, block
    /// breaks counting one.
    int characterCount() const;
    /// A copy of the editor's cursor (no arguments), or a cursor at begin (a
    /// position, clamped; a point, whose column runs on across block breaks; a
    /// viewport point), selecting from there to end when end is given. With no begin
    /// and an end, the selection runs from the editor cursor's anchor.
    QPenpoint textCursor(const std::optional<QCursorPlace> &begin = std::nullopt,
                         const std::optional<QCursorPlace> &end = std::nullopt) const;
    /// The cursor nearest to a point of the viewport.
    QPenpoint cursorForPosition(const QPoint &pos) const;
    /// The positions and points of cursor's selection, read in the cursor's own
    /// document; all zero for a null cursor.
    QCursorPositions positionsOfCursor(const QTextCursor &cursor) const;
    /// @}

    /// @{ Whole text and edit commands. Every change goes through the control.
    QString toPlainText() const;
    /// Qt's read-only switch, then readOnlyChanged(ro) on every call.
    void setReadOnly(bool ro);
    void replaceSelectedText(const QString &text, QPenpoint &selection,
                             const std::optional<QString> &pattern = std::nullopt);
    void replaceTextAll(const QString &pattern, const QString &text, bool matchCase = false,
                        bool matchWords = false, bool isRegex = false);
    /// @}

    /// @{ Search.
    /// Selects the next (or previous) match and returns where it ends, or -1.
    int findText(const QString &text, bool newSearch = false, bool forward = true, bool matchCase = false,
                 bool matchWords = false, bool isRegex = false);
    /// Every match from begin (a null cursor: the document start) while the search
    /// starts before end (null: the document end), at most limits of them (0: all).
    QList<QPenpoint> findOccurrences(const QString &text, const QTextCursor &begin = QTextCursor(),
                                     const QTextCursor &end = QTextCursor(), bool matchCase = false,
                                     bool matchWords = false, bool isRegex = false, int limits = 0);
    /// The number of matches in the document, or before toCursor's position.
    int matchCount(const QString &text, bool matchCase = false, bool matchWords = false, bool isRegex = false,
                   const std::optional<QTextCursor> &toCursor = std::nullopt);
    /// @}

    /// @{ Editing settings and indentation, read through the getters at every use.
    int tabStopWidthSpaces() const;
    /// Stores width, at most 256 (a wider stop serves no text, and every Tab would
    /// write that many spaces), sets Qt's tab stop distance from it and emits
    /// tabStopWidthSpacesChanged with the width stored. Measures treat a width below
    /// 1 as 1.
    void setTabStopWidthSpaces(int width);
    bool isUsingSpacesOverTab() const;
    void setUsingSpacesOverTab(bool enable);
    bool isIntelligentBackspaceEnabled() const;
    void setIntelligentBackspaceEnabled(bool enable);
    bool isAutoClosingEnabled() const;
    void setAutoClosingEnabled(bool enable);
    bool isAutoSurroundingEnabled() const;
    void setAutoSurroundingEnabled(bool enable);
    /// The visual width of the blanks that begin the text from the cursor's block
    /// start to the cursor.
    int indentationAtCursor(const QTextCursor &cursor) const;
    /// The visual width of the leading blanks of block blockno.
    int indentationOfBlock(int blockno) const;
    /// Blanks of that visual width: spaces, or tabs and spaces.
    QString indentation2Text(int indentation) const;
    /// @}

    /// Qt's font, then the tab stop distance, every extension's font and the panel
    /// layout follow it. The extensions are given the font the editor ends with, the
    /// attributes that font leaves unset taken from the parent.
    void setFont(const QFont &font);

    /// @{ Pass-throughs to the code decorator (nothing without one), the hover
    /// extension and the completer (RuntimeError without them).
    /// setCompletionItems() hands the host's answer to the completer's showItems().
    void setDecorations(const QDecorationType &type, const QList<QTextDecoration> &decorations);
    void unsetDecorations(const QDecorationType &type);
    QList<QTextDecoration> decorations(const QDecorationType &type) const;
    QList<QDecorationType> decorationTypes() const;
    QCodeHoverPopover *hoverPopover() const;
    void setCompletionItems(const QList<QCodeCompletionItemPtr> &items);
    /// @}

    /// @{ Performance tracing: the three displays in the viewport's top-right corner.
    /// Switching on times every edit from its key press to the document's
    /// announcement, switches the timing of the document's highlighter and of the
    /// code decorator on and shows their displays; a display whose highlighter or
    /// decorator is missing is left out. Switching off undoes it all. Setting the
    /// same state again does nothing.
    void setPerfTracing(bool enable);
    bool isPerfTracing() const;
    /// @}

    /// The rectangles, in viewport coordinates, that the cursor's selection covers:
    /// one per layout line, or on a line where bidi reordering splits the selected
    /// glyphs apart, one per stretch they cover, left to right.
    QList<QRectF> selectionRegionRects(const QTextCursor &textCursor) const;
    /// Replaces the scroll delegate by one with these edges.
    void setScrollEdges(Qt::Edge vScroll = Qt::RightEdge, Qt::Edge hScroll = Qt::BottomEdge,
                        bool autoHide = true);

    // Qt's geometry helpers, which the panel layout and the extensions use from
    // outside.
    using QPlainTextEdit::blockBoundingGeometry;
    using QPlainTextEdit::blockBoundingRect;
    using QPlainTextEdit::contentOffset;
    using QPlainTextEdit::firstVisibleBlock;
    using QPlainTextEdit::setViewportMargins;
    using QPlainTextEdit::viewportMargins;

    using QWidget::update;

    /// As QPlainTextEdit's, but the caret's and the anchor's rectangles are those of
    /// the caret the editor paints, in the editor's own coordinates: Qt's caret is
    /// drawn 0 pixels wide, and an input method drops a rectangle without width.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;

public Q_SLOTS:
    /// Repaints the editor and asks every panel to repaint.
    void update();
    /// Replaces the whole text through the control (one announcement), puts the caret at 0, empties
    /// the undo history and leaves the document unmodified; works on a read-only editor too.
    void setPlainText(const QString &text);
    /// @{ Nothing on a read-only editor. Undo and redo are announced by the document.
    void undo();
    void redo();
    void cut();
    void paste();
    /// @}
    /// Removes the whole text as one undoable, announced edit.
    void clear();

Q_SIGNALS:
    void schemeChanged();
    void contentScrolled(int dx, int dy);
    void readOnlyChanged(bool readOnly);
    void tabStopWidthSpacesChanged(int width);
    /// Emitted by the hover extension.
    void hoverActivated(const varnel::QPenpoint &cursor, const QPoint &globalPos);
    void hoverDeactivated();
    /// Relayed from the symbol-link extension while it is active.
    void signjumpActivated(const varnel::QPenpoint &cursor);
    /// Emitted by the completer.
    void completionRequested(const varnel::QPenpoint &cursor);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    /// A null cursor is ignored: the caret stays where it was.
    void doSetTextCursor(const QTextCursor &cursor) override;
    /// Pasted, dropped and middle-clicked text goes in through the control.
    void insertFromMimeData(const QMimeData *source) override;

public:
    // Internal: the state below is shared with the library's own extensions, panels
    // and tests. Hosts use the operations above.

    /// An extension deleted without being uninstalled is forgotten as if it had been:
    /// unlisted, and a panel (given while it still is one) taken from the layout,
    /// which gives its room back. Called from their destructors: nothing virtual of
    /// them is called.
    void _forgetExtension(QCodeExtension *extension, QCodePanel *panel = nullptr);

    /// @{ Caret.
    void _blinkCursor();
    void _resetCursorBlink();
    void _updateCaretBlock();
    /// The whole line of block in viewport coordinates, as wide as the contents.
    QRectF _blockViewportRect(const QTextBlock &block) const;
    /// @}
    /// The visual width of the blanks that begin text.
    int _textIndentation(const QString &text) const;
    /// The visual width of the blanks that begin each start of text: element k is
    /// _textIndentation of its first k units, all of them from one walk.
    QList<int> _textIndentations(QStringView text) const;
    /// The tab width that divisions and loops use: tabStopWidthSpaces(), at least 1.
    int _indentWidth() const;
    /// A match of regexp across line breaks, searched over the whole plain text.
    std::optional<QPenpoint> _findMultilinePattern(const QRegularExpression &regexp,
                                                   const QTextCursor &cursor,
                                                   QTextDocument::FindFlags findflag) const;
    /// Whether cursor is on the document shown. A listener of an edit's announcement
    /// may show another document, or delete the one edited: an operation then makes
    /// its remaining edits on the document it began on and puts no caret of that
    /// document in the editor, where it would take the user's typing.
    bool _showsDocumentOf(const QTextCursor &cursor) const;
    /// Moves the text a drag selected to the drop point through the control: two
    /// announced edits, one undo step.
    void _moveText(const QTextCursor &dragged, const QTextCursor &target, const QString &text);
    /// Called by the control just before each edit it makes with cursor. Qt's caret
    /// keeps, for Up and Down, the horizontal place where it was last put, and an edit
    /// made through a copy of the caret only shifts it: when the edit changes the
    /// caret's row in front of the caret, the caret is put anew where it stands once
    /// the document's edit closes (see _onCaretMoved).
    void _beforeEdit(const QTextCursor &cursor);
    void _onPerfTextEditChanged(const varnel::QTextEditChange &change);
    void _adjustPerHudsGeometry();
    /// Tells the document's layout and highlighter the rows in view, as it paints
    /// and as it scrolls (before the paint): the highlighter colours them first,
    /// and a refit of any other row repaints nothing.
    void _tellRowsInView();
    /// The rows [first, end) from the first in view to the viewport's bottom, those a
    /// fold hides included; they are laid out on the way. (0, 0) for an empty view.
    std::pair<int, int> _rowsInView() const;

    QList<QCodeExtension *> _extensionsInRZOrder;
    PanelsLayoutManager *_panelsLayoutManager = nullptr;
    PacemeterPtr _pacemeter;
    bool _perfTracing = false;
    EditorPerfHUD *_editPerfHud = nullptr;
    SyntaxHighlightPerfHUD *_highlightPerfHud = nullptr;
    DecoratePerfHUD *_decoratePerfHud = nullptr;
    QWidget *_perfHudsPane = nullptr;
    QCodeSchemePtr _scheme;
    QTextEditControl *_control = nullptr;
    QLanguageFeaturesPtr _features;
    int _tabStopWidthSpaces = 4;
    static constexpr int _maxTabStopWidthSpaces = 256;
    bool _usingSpacesOverTab = true;
    bool _intelligentBackspace = true;
    bool _autoClosing = true;
    bool _autoSurrounding = true;
    QPointer<QScrollDelegate> _scrollDelegate;
    QAction *_undoAction = nullptr;
    QAction *_redoAction = nullptr;
    QAction *_cutAction = nullptr;
    QAction *_pasteAction = nullptr;
    QAction *_copyAction = nullptr;
    QAction *_selectAllAction = nullptr;
    QAction *_toggleCommentAction = nullptr;
    QAction *_foldAction = nullptr;
    QAction *_unfoldAction = nullptr;
    QAction *_foldAllAction = nullptr;
    QAction *_unfoldAllAction = nullptr;
    std::unique_ptr<QOrbilist> _contextMenu;
    bool _cursorVisible = true;
    int _cursorWidth = 1;
    QTimer *_cursorBlinkTimer = nullptr;
    /// The caret's block at the last caret update; invalid for none.
    QTextBlock _lastCaretBlock;

private:
    void _createActions();
    void _applyFont(const QFont &font);
    /// Has Qt resolve the font as for a QPlainTextEdit here; true when it changed.
    bool _resolveFontAsUnstyled();
    /// Watches the parent's font changes, and those of no former parent.
    void _followFontParent();
    void _applyTabStopDistance();
    void _releaseExtensions();
    bool _dropMovedText(QDropEvent *e);
    /// Takes an input method's composition out of the caret's row, text untouched.
    void _dropPreedit();
    void _onCaretMoved();
    /// Puts the caret where it stands, selection kept, so that Up and Down go from
    /// there; the view stays where it is.
    void _renewCaretColumn();

    // Where _lastCaretBlock was, followed through edits, so that a removed block is
    // never used.
    QTextCursor _lastCaretPlace;
    bool _constructed = false;
    bool _applyingFont = false;
    QFont _appliedFont;
    QPointer<QWidget> _fontParent;
    bool _resolvingFont = false;
    bool _fontResolvedAgain = false;
    // A font applied while the editor was unmarked, to hand down once it is marked again.
    bool _handDownPending = false;
    // A press inside the selection may start a drag; the text it removes when the
    // drag moves the text elsewhere is announced (see mouseMoveEvent).
    bool _pressInSelection = false;
    bool _dropHandledHere = false;
    // An edit noted by _beforeEdit() that has not closed yet changes the caret's row
    // in front of the caret.
    bool _caretRowEdited = false;
    // Such an edit closed while the caret was out of view, where putting it anew would
    // have scrolled: the caret keeps its former column until its next vertical move.
    bool _caretColumnStale = false;
};

} // namespace varnel
