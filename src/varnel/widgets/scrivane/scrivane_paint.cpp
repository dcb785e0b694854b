#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/gui/glossmarkinterface.h"
#include "varnel/gui/rowtextlayout.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/scrivane/scrivane_p.h"
#include "varnel/widgets/sheetfont_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QScopeGuard>

#include <utility>

namespace varnel {

void QScrivane::setFont(const QFont &font)
{
    // Qt's own change event follows; the steps below run once, here, with the font
    // the editor ends with: a font that sets some attributes only takes the others
    // from the parent, and the extensions would take them from elsewhere.
    _applyingFont = true;
    QPlainTextEdit::setFont(font);
    _applyingFont = false;
    _applyFont(this->font());
}

void QScrivane::_applyFont(const QFont &font)
{
    _appliedFont = font;
    _applyTabStopDistance();
    const QFont held = detail::heldFont(font);
    // Copied: an extension's setFont may not change the list under the walk, nor
    // delete one of the others.
    const QList<QPointer<QCodeExtension>> extensions(_extensionsInRZOrder.begin(),
                                                     _extensionsInRZOrder.end());
    for (const QPointer<QCodeExtension> &extension : extensions) {
        if (extension)
            extension->setFont(held);
    }
    _panelsLayoutManager->layout();
    _panelsLayoutManager->update();
    // The widgets inside the panels and pop-overs are marked by the editor's own sheet,
    // and Qt hands them none of the fonts it gives their parents: they take the font as
    // widgets in a QPlainTextEdit's panels would, once the editor is unmarked again.
    if (_resolvingFont)
        _handDownPending = true;
    else if (detail::takesFontsAsUnstyled(this))
        detail::handFontDown(this);
}

bool QScrivane::_resolveFontAsUnstyled()
{
    // The editor's own style sheet marks it as styled by a sheet, and Qt hands such a
    // widget no font of its parent's (nor the application's, which comes down from
    // the window) unless the parent is styled by a sheet too. A QPlainTextEdit in its
    // place is marked only where an application or parent sheet is in force.
    if (_resolvingFont || !detail::takesFontsAsUnstyled(this))
        return false;
    // Qt resolves the font again, from the attributes set on the editor and its
    // parent's font, as for an unmarked widget; the editor's own sheet still applies
    // on top. A change it makes comes as a change event of its own.
    _resolvingFont = true;
    _fontResolvedAgain = false;
    _handDownPending = false;
    {
        const auto marked = qScopeGuard([this] {
            setAttribute(Qt::WA_StyleSheet, true);
            _resolvingFont = false;
        });
        setAttribute(Qt::WA_StyleSheet, false);
        QEvent resolve(QEvent::ApplicationFontChange);
        QPlainTextEdit::event(&resolve);
    }
    if (std::exchange(_handDownPending, false))
        detail::handFontDown(this);
    return _fontResolvedAgain;
}

void QScrivane::_followFontParent()
{
    if (_fontParent == parentWidget())
        return;
    if (_fontParent)
        _fontParent->removeEventFilter(this);
    _fontParent = parentWidget();
    if (_fontParent)
        _fontParent->installEventFilter(this);
}

bool QScrivane::eventFilter(QObject *watched, QEvent *e)
{
    // The parent's font has changed (its own, or the application's): Qt has handed
    // it to its unmarked children already, and passed the editor by.
    if (watched == _fontParent && e->type() == QEvent::FontChange)
        _resolveFontAsUnstyled();
    return QPlainTextEdit::eventFilter(watched, e);
}

void QScrivane::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) {
        // Qt resolves a marked widget's font apart from its parent's (on setFont(), on
        // a new parent, when it polishes it): the font it gave is replaced, and the
        // change event of the replacement does what follows, once.
        if (_resolvingFont)
            _fontResolvedAgain = true;
        else if (_resolveFontAsUnstyled())
            return;
    }
    QPlainTextEdit::changeEvent(e);
    // A composition under way ends with the editing: a read-only editor shows none.
    if (e->type() == QEvent::ReadOnlyChange && isReadOnly())
        _dropPreedit();
    if (e->type() == QEvent::ParentChange) {
        _followFontParent();
        _resolveFontAsUnstyled();
    }
    // A font from a style sheet, the parent or the application reaches the widget
    // without setFont(). Qt may report one style-sheet font several times; it is
    // passed on once.
    if (e->type() == QEvent::FontChange && _constructed && !_applyingFont && font() != _appliedFont)
        _applyFont(font());
}

void QScrivane::_tellRowsInView()
{
    // Every row up to the viewport's bottom, those a fold hides included: a row in
    // view counted out would not show its new colours.
    const auto [first, end] = _rowsInView();
    if (first == end)
        return;
    if (QGlossmarkInterface *glossmark = document()->glossmark())
        glossmark->_setRowsInView(first, end);
    if (auto *rows = qobject_cast<RowTextLayout *>(document()->documentLayout()))
        rows->setRowsInView(first, end);
}

std::pair<int, int> QScrivane::_rowsInView() const
{
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        return {0, 0};
    const int first = block.blockNumber();
    int end = first + 1;
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const qreal bottom = viewport()->height();
    for (block = detail::firstShownFrom(block); block.isValid() && top <= bottom;
         block = detail::firstShownFrom(block.next())) {
        top += blockBoundingRect(block).height();
        end = block.blockNumber() + 1;
    }
    return {first, end};
}

void QScrivane::paintEvent(QPaintEvent *e)
{
    _tellRowsInView();

    const QCodeScheme &colors = scheme();
    const QTextCursor cursor = QPlainTextEdit::textCursor();
    if (const QTextBlock block = cursor.block(); block.isValid()) {
        QPainter painter(viewport());
        painter.fillRect(_blockViewportRect(block), QColor(colors.caretLineColor()));
    }

    QPlainTextEdit::paintEvent(e);

    QPainter painter(viewport());
    if (_cursorVisible) {
        const QRect caret = cursorRect(cursor);
        painter.fillRect(QRect(caret.left(), caret.top(), _cursorWidth, caret.height()),
                         QColor(colors.normalColor()));
    }
    const QList<QCodePanel *> left = _panelsLayoutManager->leftAreaPanels();
    const QList<QCodePanel *> right = _panelsLayoutManager->rightAreaPanels();
    if (left.isEmpty() && right.isEmpty())
        return;
    QPen pen(QColor(colors.borderColor()));
    pen.setWidth(Q_BORDER_LINE_WIDTH);
    painter.setPen(pen);
    const QRect area = viewport()->rect();
    const int xOffset = Q_BORDER_LINE_WIDTH / 2;
    if (!left.isEmpty())
        painter.drawLine(area.left() + xOffset, area.top(), area.left() + xOffset, area.bottom());
    if (!right.isEmpty()) {
        // An even-width line is centred between two pixel columns, so its centre lies
        // one column further right than an odd-width line's; either way the line's
        // pixels stay inside the viewport.
        const int x = area.right() - xOffset + (Q_BORDER_LINE_WIDTH % 2 == 0 ? 1 : 0);
        painter.drawLine(x, area.top(), x, area.bottom());
    }
}

} // namespace varnel
