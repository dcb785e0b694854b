#include "varnel/widgets/scrivane/scrivane.h"
#include "varnel/widgets/scrivane/scrivane_p.h"

#include "varnel/widgets/scrivane/extensions/findreplacepanel.h"
#include "varnel/widgets/scrivane/extensions/pleatbar.h"

#include "varnel/gui/action.h"
#include "varnel/gui/applicationpalette_p.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/scrollbar.h"
#include "varnel/widgets/stylehelpers.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace varnel {

QTextBlock detail::firstShownFrom(QTextBlock block)
{
    while (block.isValid() && !block.isVisible()) {
        const QTextDocument *document = block.document();
        const int line = block.firstLineNumber();
        const QTextBlock next = document->findBlockByLineNumber(line);
        if (next.isValid() && next.blockNumber() > block.blockNumber())
            block = next;
        else if (!next.isValid() && line >= document->lineCount())
            return {};
        else // a block hidden behind the layout's back still counts its lines
            block = block.next();
    }
    return block;
}

Jump::~Jump() = default;

const QList<QCodeExtensionProvider> &defaultCodeExtensions()
{
    // The editor's extensions in installation order, one provider a line.
    // clang-format off
    static const QList<QCodeExtensionProvider> providers = {
        codeExtensionProvider<CodeDecorator>(),
        codeExtensionProvider<LineNumbersPanel>(),
        codeExtensionProvider<EdgeLines>(),
        codeExtensionProvider<FindReplacePanel>(),
        codeExtensionProvider<Pleatbar>(),
        codeExtensionProvider<Tuckmarks>(),
        codeExtensionProvider<HoverExtension>(),
        codeExtensionProvider<SignjumpExtension>(),
        codeExtensionProvider<CompleterExtension>(),
        codeExtensionProvider<Datemargin>(),
    };
    // clang-format on
    return providers;
}

QScrivane::QScrivane(QTextDocumentEx *document, QLanguageFeaturesPtr features,
                     const QList<QCodeExtensionProvider> &extensions, QWidget *parent)
    : QPlainTextEdit(parent)
{
    if (!features)
        throw TypeError(QStringLiteral("an editor needs language features"));

    _extensionsInRZOrder.clear();
    _panelsLayoutManager = new PanelsLayoutManager(this);
    _pacemeter = std::make_shared<Pacemeter>();
    _perfTracing = false;

    _editPerfHud = new EditorPerfHUD(this, _pacemeter);
    _highlightPerfHud = new SyntaxHighlightPerfHUD(this);
    _decoratePerfHud = new DecoratePerfHUD(this);
    _perfHudsPane = new QWidget(this);
    _perfHudsPane->setObjectName(QStringLiteral("PerfHUDsPane"));
    _perfHudsPane->setStyleSheet(QStringLiteral("#PerfHUDsPane { background-color: transparent; }"));
    _perfHudsPane->setAttribute(Qt::WA_TransparentForMouseEvents);
    _perfHudsPane->setAttribute(Qt::WA_TranslucentBackground);
    _perfHudsPane->setLayout(QVBox({_editPerfHud, _highlightPerfHud, _decoratePerfHud}));
    _perfHudsPane->hide();
    for (EditorPerfHUD *hud :
         {static_cast<EditorPerfHUD *>(_editPerfHud), static_cast<EditorPerfHUD *>(_highlightPerfHud),
          static_cast<EditorPerfHUD *>(_decoratePerfHud)})
        connect(hud, &EditorPerfHUD::sizeHintChanged, this, &QScrivane::_adjustPerHudsGeometry);

    setScheme(Q_CODE_LIGHT);
    // The scheme's sheet is the editor's own: the panels under it (the find bar among
    // them) take the application palette only through it.
    detail::followApplicationPalette(this);

    // A document made here belongs to the editor for its whole life. Like the one a
    // QPlainTextEdit makes for itself, it starts with the editor's font (a parent's
    // font may have come already); a document given keeps its own until the font
    // changes, as in a QPlainTextEdit.
    QTextDocumentEx *shown = document;
    if (!shown) {
        shown = new QTextDocumentEx(this);
        shown->setDefaultFont(font());
    }
    setDocument(shown);
    setWordWrapMode(QTextOption::NoWrap);

    _control = new QTextEditControl(this);
    _features = std::move(features);
    _tabStopWidthSpaces = 4;
    _usingSpacesOverTab = true;
    _intelligentBackspace = true;
    _autoClosing = true;
    _autoSurrounding = true;

    // Moves over the text reach the editor without a button held: the viewport is
    // where they arrive.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);

    try {
        for (const QCodeExtensionProvider &provider : extensions)
            installExtension(provider);
    } catch (...) {
        // No destructor runs for a constructor that throws: the extensions without a
        // Qt parent would be lost, and the panels would reach the editor half gone.
        _releaseExtensions();
        throw;
    }

    _scrollDelegate = new QScrollDelegate(this);
    _createActions();

    setCenterOnScroll(true);
    setCursorWidth(0);
    _cursorVisible = true;
    _cursorWidth = 1;
    _cursorBlinkTimer = new QTimer(this);
    connect(_cursorBlinkTimer, &QTimer::timeout, this, &QScrivane::_blinkCursor);
    _cursorBlinkTimer->start(500);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &QScrivane::_onCaretMoved);
    // Told after the caret's moves when an edit block closes: an edit that moved no
    // caret leaves nothing to do.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { _caretRowEdited = false; });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &QScrivane::_resetCursorBlink);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &QScrivane::_updateCaretBlock);
    _lastCaretBlock = QTextBlock();
    _appliedFont = font();
    _constructed = true;
    _followFontParent();
}

QScrivane::QScrivane(QWidget *parent)
    : QScrivane(nullptr, PLAIN_TEXT_FEATURES, defaultCodeExtensions(), parent)
{ }

QScrivane::~QScrivane()
{
    _releaseExtensions();
    // A replaced scroll delegate still waiting for its deletion goes with the editor's
    // children: its end must not reach the editor, half gone by then.
    for (QScrollDelegate *delegate : findChildren<QScrollDelegate *>(Qt::FindDirectChildrenOnly))
        disconnect(delegate, &QObject::destroyed, this, nullptr);
}

void QScrivane::_releaseExtensions()
{
    // Qt hides the widget and its panels before it announces destroyed(): the
    // layout must not react to that with the editor half gone.
    _panelsLayoutManager->destroy();
    // Qt may paint the panels, or tell one that the pointer entered, while the editor
    // is torn down and, past this body, no longer a QScrivane; and an extension's end
    // would tell the editor. They lose it now. The children include panels
    // uninstalled but not yet deleted.
    QList<QCodeExtension *> extensions = _extensionsInRZOrder;
    extensions += findChildren<QCodeExtension *>(Qt::FindDirectChildrenOnly);
    for (QCodeExtension *extension : std::as_const(extensions)) {
        if (extension->editor() == this)
            extension->_forgetEditor();
    }
    // Panels are child widgets and go with the editor; the other extensions have no
    // Qt parent and are the editor's to delete.
    const QList<QCodeExtension *> installed = std::exchange(_extensionsInRZOrder, {});
    for (QCodeExtension *extension : installed) {
        if (extension->parent() != this)
            delete extension;
    }
}

void QScrivane::installExtension(const QCodeExtensionProvider &provider)
{
    if (!provider)
        throw TypeError(QStringLiteral("an extension provider is empty"));
    QCodeExtension *extension = provider(this);
    if (!extension)
        throw TypeError(QStringLiteral("an extension provider returned no extension"));
    const QString name = extension->extensionName();
    for (const QCodeExtension *installed : std::as_const(_extensionsInRZOrder)) {
        if (installed->extensionName() == name) {
            delete extension;
            throw RuntimeError(QStringLiteral("Extension already installed"));
        }
    }
    try {
        // The editor's own style sheet keeps Qt from handing its font to new children,
        // and a font change reaches only the extensions installed by then.
        extension->setFont(detail::heldFont(font()));
        extension->activate();
    } catch (...) {
        delete extension; // never listed: nobody else would delete it
        throw;
    }
    if (auto *panel = qobject_cast<QCodePanel *>(extension)) {
        _panelsLayoutManager->add(panel);
        // Qt shows the children of an editor when the editor is shown; one made later
        // stays hidden, and the layout never places it, unless it is shown here. A
        // panel that hid itself (the find bar) stays hidden.
        if (isVisible() && !panel->testAttribute(Qt::WA_WState_ExplicitShowHide))
            panel->show();
    }
    _extensionsInRZOrder.append(extension);
    std::stable_sort(
        _extensionsInRZOrder.begin(), _extensionsInRZOrder.end(),
        [](const QCodeExtension *a, const QCodeExtension *b) { return a->zOrder() > b->zOrder(); });
}

void QScrivane::uninstallExtension(const QString &name)
{
    QCodeExtension *extension = this->extension(name);
    if (!extension)
        return;
    extension->deactivate();
    if (auto *panel = qobject_cast<QCodePanel *>(extension)) {
        _panelsLayoutManager->remove(panel);
        // Until it is deleted the panel would cover the text, and its room would stay
        // until something else lays the panels out.
        panel->hide();
        _panelsLayoutManager->layout();
        _panelsLayoutManager->update();
    }
    _extensionsInRZOrder.removeOne(extension);
    extension->deleteLater();
}

QCodeExtension *QScrivane::extension(const QString &name) const
{
    for (QCodeExtension *extension : _extensionsInRZOrder) {
        if (extension->extensionName() == name)
            return extension;
    }
    return nullptr;
}

const QList<QCodeExtension *> &QScrivane::extensions() const
{
    return _extensionsInRZOrder;
}

void QScrivane::_forgetExtension(QCodeExtension *extension, QCodePanel *panel)
{
    if (!_extensionsInRZOrder.removeOne(extension))
        return;
    if (panel) {
        _panelsLayoutManager->remove(panel);
        _panelsLayoutManager->layout();
        _panelsLayoutManager->update();
    }
}

void QScrivane::update()
{
    QWidget::update();
    _panelsLayoutManager->update();
}

void QScrivane::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    _panelsLayoutManager->layout();
    _adjustPerHudsGeometry();
}

void QScrivane::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    // A tick that comes before the paint colours the new view already.
    _tellRowsInView();
    Q_EMIT contentScrolled(dx, dy);
}

const QCodeScheme &QScrivane::scheme() const
{
    return *_scheme;
}

void QScrivane::setScheme(const QCodeScheme &scheme)
{
    _scheme = scheme.clone();
    if (objectName().isEmpty())
        setObjectName(QString::number(reinterpret_cast<quintptr>(this)));
    setStyleSheet(QStringLiteral("%1#%2 {background: %3; color: %4;}")
                      .arg(styleSheetClassName(metaObject()), objectName(), _scheme->backgroundColor(),
                           _scheme->normalColor()));
    Q_EMIT schemeChanged();
}

QList<QVisibleBlock> QScrivane::visibleBlocks() const
{
    QList<QVisibleBlock> blocks;
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const int viewBottom = viewport()->height();
    // Hidden blocks take no height.
    for (block = detail::firstShownFrom(block); block.isValid() && top <= viewBottom;
         block = detail::firstShownFrom(block.next())) {
        const qreal bottom = top + blockBoundingRect(block).height();
        blocks.append({top, bottom, block});
        top = bottom;
    }
    return blocks;
}

std::optional<std::pair<int, int>> QScrivane::visibleBlocksRange() const
{
    const QList<QVisibleBlock> blocks = visibleBlocks();
    if (blocks.isEmpty())
        return std::nullopt;
    return std::pair {blocks.first().block.blockNumber(), blocks.last().block.blockNumber()};
}

bool QScrivane::isCursorInVisibleArea(const QTextCursor &cursor) const
{
    return viewport()->rect().contains(cursorRect(cursor));
}

const QLanguageFeatures &QScrivane::features() const
{
    return *_features;
}

void QScrivane::setDocument(QTextDocument *document)
{
    // Only the extended document carries the edit announcements the editor's
    // listeners rely on.
    auto *extended = qobject_cast<QTextDocumentEx *>(document);
    if (!extended)
        throw TypeError();
    setPerfTracing(false);
    // The handle would name a block of the document that goes.
    _lastCaretBlock = QTextBlock();
    _lastCaretPlace = QTextCursor();
    QPlainTextEdit::setDocument(extended);
    // Qt keeps drawing the decorations of the former document, at their positions, over
    // the new text.
    if (CodeDecorator *decorator = extension<CodeDecorator>())
        decorator->decorate();
}

QTextDocumentEx *QScrivane::document() const
{
    return qobject_cast<QTextDocumentEx *>(QPlainTextEdit::document());
}

int QScrivane::characterCount() const
{
    return QPlainTextEdit::document()->characterCount() - 1;
}

QPenpoint QScrivane::textCursor(const std::optional<QCursorPlace> &begin,
                                const std::optional<QCursorPlace> &end) const
{
    QTextCursor cursor = QPlainTextEdit::textCursor();
    // The copy of a caret that still keeps its column from before an edit starts from
    // where the caret stands, as the caret's next vertical move will.
    if (_caretColumnStale && !begin && !end)
        cursor.setPosition(cursor.position(), QTextCursor::KeepAnchor);
    if (begin) {
        if (const int *position = std::get_if<int>(&*begin)) {
            cursor.setPosition(std::clamp(*position, 0, characterCount()));
        } else if (const QTextPoint *point = std::get_if<QTextPoint>(&*begin)) {
            cursor.setPosition(detail::positionOfPoint(QPlainTextEdit::document(), *point));
        } else {
            cursor = QPlainTextEdit::cursorForPosition(std::get<QPoint>(*begin));
        }
    }
    if (end)
        cursor.setPosition(textCursor(*end).position(), QTextCursor::KeepAnchor);
    return QPenpoint(cursor);
}

int detail::positionOfPoint(const QTextDocument *document, const QTextPoint &point)
{
    const int end = document->characterCount() - 1;
    const QTextBlock block = document->findBlockByNumber(point.first);
    const int start = block.isValid() ? block.position() : end;
    // Compared before it is added: a column near INT_MAX must not wrap round.
    return point.second >= end - start ? end : start + std::max(point.second, 0);
}

QPenpoint QScrivane::cursorForPosition(const QPoint &pos) const
{
    return QPenpoint(QPlainTextEdit::cursorForPosition(pos));
}

QCursorPositions QScrivane::positionsOfCursor(const QTextCursor &cursor) const
{
    // Qt reads a null cursor's document through a null pointer.
    if (cursor.isNull())
        return {};
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // An edit goes on in its own document after a listener showed another one.
    const QTextDocument *document = cursor.document() ? cursor.document() : QPlainTextEdit::document();
    // Columns are offsets in the block: Qt's columnNumber() counts from the layout
    // line, which is stale while an edit block that groups several edits is open.
    const QTextBlock startBlock = document->findBlock(start);
    const QTextPoint startPoint {startBlock.blockNumber(), start - startBlock.position()};
    if (end == start)
        return {start, startPoint, end, startPoint};
    const QTextBlock endBlock = document->findBlock(end);
    return {start, startPoint, end, {endBlock.blockNumber(), end - endBlock.position()}};
}

bool QScrivane::_showsDocumentOf(const QTextCursor &cursor) const
{
    return !cursor.isNull() && cursor.document() == QPlainTextEdit::document();
}

QRectF QScrivane::_blockViewportRect(const QTextBlock &block) const
{
    const QRectF g = blockBoundingGeometry(block).translated(contentOffset());
    return QRectF(0.0, g.top(), contentsRect().width(), g.height());
}

void QScrivane::_blinkCursor()
{
    _cursorBlinkTimer->setInterval(500);
    _cursorVisible = !_cursorVisible;
    // The caret is painted with the viewport; repaint its rectangle so that it
    // visibly blinks.
    const QRect caret = QPlainTextEdit::cursorRect();
    viewport()->update(QRect(caret.left(), caret.top(), _cursorWidth, caret.height()).adjusted(-1, 0, 1, 0));
}

void QScrivane::_resetCursorBlink()
{
    _cursorVisible = true;
    _cursorBlinkTimer->start(500);
}

void QScrivane::doSetTextCursor(const QTextCursor &cursor)
{
    // Qt would keep a null cursor as the caret, with no block to paint and no place
    // for the user's typing.
    if (cursor.isNull())
        return;
    _caretColumnStale = false;
    QPlainTextEdit::doSetTextCursor(cursor);
}

void QScrivane::_beforeEdit(const QTextCursor &cursor)
{
    if (!_showsDocumentOf(cursor))
        return;
    const QTextCursor caret = QPlainTextEdit::textCursor();
    if (cursor.selectionStart() <= caret.position() && cursor.selectionEnd() >= caret.block().position())
        _caretRowEdited = true;
}

void QScrivane::_onCaretMoved()
{
    // Qt tells of a caret that edits moved once the document's outermost edit block
    // closes and its layout has followed them.
    if (!std::exchange(_caretRowEdited, false))
        return;
    if (isVisible() && isCursorInVisibleArea(QPlainTextEdit::textCursor()))
        _renewCaretColumn();
    else
        _caretColumnStale = true;
}

void QScrivane::_renewCaretColumn()
{
    QTextCursor caret = QPlainTextEdit::textCursor();
    caret.setPosition(caret.position(), QTextCursor::KeepAnchor);
    // Qt scrolls a caret it is given into view.
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    QPlainTextEdit::setTextCursor(caret);
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void QScrivane::_updateCaretBlock()
{
    const QTextBlock block = textCursor().block();
    const QRect newRect = _blockViewportRect(block).toRect();
    // The old line is found through a live cursor: the stored handle may name a
    // block that an edit has removed since.
    if (_lastCaretBlock.isValid() && !_lastCaretPlace.isNull()
        && _lastCaretPlace.document() == QPlainTextEdit::document())
        viewport()->update(_blockViewportRect(_lastCaretPlace.block()).toRect());
    viewport()->update(newRect);
    _lastCaretBlock = block;
    _lastCaretPlace = QTextCursor(block);
}

} // namespace varnel
