#include "varnel/widgets/scrivane/scrivane.h"

#include "varnel/widgets/scrivane/scrivane_p.h"

#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/scrollbar.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace varnel {

namespace {

// The enabled extensions, taken once per event before the first hook runs.
QList<QCodeExtension *> enabledExtensions(const QList<QCodeExtension *> &extensions)
{
    QList<QCodeExtension *> enabled;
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
    for (QCodeExtension *extension : enabledExtensions(extensions)) {
        bool handled = false;
        detail::runGuarded("an extension's event hook", [&] { handled = (extension->*hook)(e); });
        if (handled)
            return;
    }
}

} // namespace

bool QScrivane::event(QEvent *e)
{
    offer(_extensionsInRZOrder, e, &QCodeExtension::editorEvent);
    return QPlainTextEdit::event(e);
}

void QScrivane::mousePressEvent(QMouseEvent *e)
{
    QPlainTextEdit::mousePressEvent(e);
    offer(_extensionsInRZOrder, e, &QCodeExtension::editorMousePressEvent);
}

void QScrivane::mouseMoveEvent(QMouseEvent *e)
{
    QPlainTextEdit::mouseMoveEvent(e);
    offer(_extensionsInRZOrder, e, &QCodeExtension::editorMouseMoveEvent);
}

void QScrivane::contextMenuEvent(QContextMenuEvent *e)
{
    if (_contextMenu)
        _contextMenu->show(e->globalPos());
}

QList<QRectF> QScrivane::selectionRegionRects(const QTextCursor &) const
{
    // Placeholder until the symbol links need it.
    throw NotImplementedError(QStringLiteral("selection rectangles are not built yet"));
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
