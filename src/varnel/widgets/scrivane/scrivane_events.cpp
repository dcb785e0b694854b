#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/widgets/scrivane/scrivane_p.h"

#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/scrollbar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace varnel {

namespace {

// The enabled extensions, taken once per event before the first hook runs. A host's
// slot on a signal that a hook emits may delete one of them meanwhile.
QList<QPointer<QCodeExtension>> enabledExtensions(const QList<QCodeExtension *> &extensions)
{
    QList<QPointer<QCodeExtension>> enabled;
    for (QCodeExtension *extension : extensions) {
        if (extension->isEnabled())
            enabled.append(extension);
    }
    return enabled;
}

// Offers the event to the extensions in order until a hook returns true. A hook's
// exception must not leave Qt's event handling; it counts as not handled.
template<typename Event>
void offer(const QList<QCodeExtension *> &extensions, Event *e, bool (QCodeExtension::*hook)(Event *))
{
    for (const QPointer<QCodeExtension> &extension : enabledExtensions(extensions)) {
        if (!extension)
            continue;
        bool handled = false;
        detail::runGuarded("an extension's event hook", [&] { handled = (extension.data()->*hook)(e); });
        if (handled)
            return;
    }
}

// Whether a key event reached the editor from one of its child widgets that has the
// focus, such as a field of the find bar, which left it unused.
bool comesFromAChild(const QScrivane *editor, const QEvent *e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
        return false;
    const QWidget *focus = QApplication::focusWidget();
    return focus && focus != editor && focus != editor->viewport() && editor->isAncestorOf(focus);
}

// Whether the bidi algorithm may show the characters of block (its text) in another
// order than they stand: a right-to-left paragraph, or a character of right-to-left text or an
// explicit direction mark anywhere in it (levels are resolved over the paragraph).
bool mayReorder(const QTextBlock &block, const QString &text)
{
    if (block.textDirection() == Qt::RightToLeft
        || block.layout()->textOption().textDirection() == Qt::RightToLeft)
        return true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (QChar::direction(code)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The horizontal spans, left to right, that the glyphs of characters from to to
// (block offsets) cover on line, where bidi reordering may have split them apart.
QList<std::pair<qreal, qreal>> reorderedSpans(const QTextLine &line, const QString &text, int from, int to)
{
    QList<std::pair<qreal, qreal>> spans;
    for (const QGlyphRun &run : line.glyphRuns(from, to - from))
        spans.append({run.boundingRect().left(), run.boundingRect().right()});
    // Qt gives no glyphs for a tab: it stands at the paragraph's level, between the
    // carets before and after it.
    for (int i = from; i < to; ++i) {
        if (text.at(i) == u'\t') {
            const qreal before = line.cursorToX(i);
            const qreal after = line.cursorToX(i + 1);
            spans.append({std::min(before, after), std::max(before, after)});
        }
    }
    std::sort(spans.begin(), spans.end());
    QList<std::pair<qreal, qreal>> merged;
    for (const auto &span : std::as_const(spans)) {
        // Runs that meet end to end are one stretch of the range.
        if (!merged.isEmpty() && span.first <= merged.last().second + 0.01)
            merged.last().second = std::max(merged.last().second, span.second);
        else
            merged.append(span);
    }
    return merged;
}

} // namespace

bool QScrivane::event(QEvent *e)
{
    // Qt hands a key that a panel's field did not use on to the field's parents. It
    // was not typed into the text: it goes past the editor, as past any container.
    if (comesFromAChild(this, e)) {
        e->ignore();
        return false;
    }
    offer(_extensionsInRZOrder, e, &QCodeExtension::editorEvent);
    const bool result = QPlainTextEdit::event(e);
    // The keys of the editor's actions come to keyPressEvent, where the extensions
    // see them first, also while read-only; Qt's shortcut map would trigger the
    // action directly. The actions are widget-scoped: a second editor in the window
    // never competes for them.
    if (e->type() == QEvent::ShortcutOverride
        && detail::actionForKey(actions(), static_cast<QKeyEvent *>(e), false))
        e->accept();
    // What decides a panel's size has changed: a panel's own layout (a field of the
    // find bar grown with a new style or font) or the style. Qt has laid the scroll
    // bars and the viewport out again; the panels' room follows.
    if (_constructed && (e->type() == QEvent::LayoutRequest || e->type() == QEvent::StyleChange)) {
        _panelsLayoutManager->layout();
        _adjustPerHudsGeometry();
    }
    return result;
}

void QScrivane::mousePressEvent(QMouseEvent *e)
{
    // Qt starts a drag from a press inside the selection; see mouseMoveEvent.
    const QTextCursor selection = QPlainTextEdit::textCursor();
    const int pressed = QPlainTextEdit::cursorForPosition(e->position().toPoint()).position();
    _pressInSelection = e->button() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier)
        && selection.hasSelection() && pressed >= selection.selectionStart()
        && pressed <= selection.selectionEnd();
    QPlainTextEdit::mousePressEvent(e);
    offer(_extensionsInRZOrder, e, &QCodeExtension::editorMousePressEvent);
}

void QScrivane::mouseMoveEvent(QMouseEvent *e)
{
    const QTextCursor selection = QPlainTextEdit::textCursor();
    if (!_pressInSelection || !(e->buttons() & Qt::LeftButton) || !selection.hasSelection()) {
        QPlainTextEdit::mouseMoveEvent(e);
        offer(_extensionsInRZOrder, e, &QCodeExtension::editorMouseMoveEvent);
        return;
    }
    // Qt may run a whole drag in here. When the drag moves the text out of the
    // editor, Qt removes the selection with a raw edit; announce that removal.
    const QCursorPositions positions = positionsOfCursor(selection);
    const QString removedText = QPenpoint(selection).selectedText();
    const int countBefore = characterCount();
    QPointer<QTextDocumentEx> shown = document();
    _dropHandledHere = false;
    QPlainTextEdit::mouseMoveEvent(e);
    const bool removed = shown == document() && !_dropHandledHere
        && !QPlainTextEdit::textCursor().hasSelection()
        && characterCount() == countBefore - (positions.endCharacter - positions.startCharacter);
    if (removed) {
        _pressInSelection = false;
        const QTextEditChange change(positions.startCharacter, positions.endCharacter,
                                     positions.startCharacter, positions.startPoint, positions.endPoint,
                                     positions.startPoint, removedText, QString());
        detail::runGuarded("announcing text dragged away", [&] { Q_EMIT shown->textEditChanged(change); });
    }
    offer(_extensionsInRZOrder, e, &QCodeExtension::editorMouseMoveEvent);
}

void QScrivane::contextMenuEvent(QContextMenuEvent *e)
{
    if (_contextMenu)
        detail::runGuarded("showing the context menu", [&] { _contextMenu->show(e->globalPos()); });
}

QList<QRectF> QScrivane::selectionRegionRects(const QTextCursor &textCursor) const
{
    QList<QRectF> rects;
    if (!textCursor.hasSelection())
        return rects;
    const int selStart = textCursor.selectionStart();
    const int selEnd = textCursor.selectionEnd();
    for (QTextBlock block = QPlainTextEdit::document()->findBlock(selStart); block.isValid();
         block = block.next()) {
        const int blockStart = block.position();
        const int blockEnd = blockStart + block.length();
        // Asking for the geometry first lays out a block that has not been yet.
        const QPointF topLeft = blockBoundingGeometry(block).topLeft();
        const QTextLayout *layout = block.layout();
        const int start = std::max(selStart, blockStart);
        const int end = std::min(selEnd, blockEnd);
        const QString text = start < end ? block.text() : QString();
        // Where the characters keep their order, the carets at the ends bound the range.
        const bool reordered = start < end && mayReorder(block, text);
        for (int i = 0; start < end && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = blockStart + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            const int from = std::max(start, lineStart);
            const int to = std::min(end, lineEnd);
            if (from >= to)
                continue;
            const auto add = [&](qreal x1, qreal x2) {
                rects.append(QRectF(x1, line.y(), x2 - x1, line.height())
                                 .translated(topLeft)
                                 .translated(contentOffset()));
            };
            if (!reordered) {
                add(line.cursorToX(from - blockStart), line.cursorToX(to - blockStart));
                continue;
            }
            for (const auto &[x1, x2] : reorderedSpans(line, text, from - blockStart, to - blockStart))
                add(x1, x2);
        }
        if (blockEnd >= selEnd)
            break;
    }
    return rects;
}

void QScrivane::setScrollEdges(Qt::Edge vScroll, Qt::Edge hScroll, bool autoHide)
{
    // Made first, so that edges it refuses change nothing.
    auto *successor = new QScrollDelegate(this, vScroll, hScroll, autoHide);
    if (QScrollDelegate *old = _scrollDelegate) {
        // A delegate gives the area its own bars back when it goes; its successor
        // keeps them hidden.
        connect(old, &QObject::destroyed, this, [this] {
            if (!_scrollDelegate)
                return;
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        });
        old->deleteLater();
    }
    _scrollDelegate = successor;
}

} // namespace varnel
