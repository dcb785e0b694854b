#include "varnel/widgets/sheetfont_p.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>

namespace varnel::detail {

namespace {

// Watches one widget with a sheet of its own and its parent, a child of the widget.
class SheetFontFollower final : public QObject
{
public:
    explicit SheetFontFollower(QWidget *widget)
        : QObject(widget)
        , _widget(widget)
    {
        widget->installEventFilter(this);
        watchParent();
    }

    static bool isFollowed(const QWidget *widget)
    {
        const QObjectList &children = widget->children();
        return std::any_of(children.begin(), children.end(), [](const QObject *child) {
            return dynamic_cast<const SheetFontFollower *>(child);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange) {
            // The parent's font changed (its own or the application's): Qt handed it to
            // its unmarked children and passed the widget by. Or the widget's own font
            // changed: set on it, which the widgets under it miss, or put back by its
            // sheet as it was when first polished (on a new parent, say), which the
            // parent's font must replace.
            if (watched == _parent || (watched == _widget && !_resolving))
                follow();
        } else if (event->type() == QEvent::ParentChange && watched == _widget) {
            watchParent();
            follow();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watchParent()
    {
        QWidget *parent = _widget->parentWidget();
        if (parent == _parent)
            return;
        if (_parent)
            _parent->removeEventFilter(this);
        _parent = parent;
        if (_parent)
            _parent->installEventFilter(this);
    }

    void follow()
    {
        if (!takesFontsAsUnstyled(_widget))
            return;
        {
            // Its own change event comes from here: the walk below is the one it needs.
            const QScopedValueRollback<bool> resolving(_resolving, true);
            resolveFontAsUnstyled(_widget);
        }
        handFontDown(_widget);
    }

    QWidget *const _widget;
    QPointer<QWidget> _parent;
    bool _resolving = false;
};

} // namespace

bool takesFontsAsUnstyled(const QWidget *widget)
{
    if (!widget->testAttribute(Qt::WA_StyleSheet)
        || QCoreApplication::testAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles))
        return false;
    // A window takes the application's font, where an unmarked widget in its place
    // would: the application is its parent then, marked by a sheet of its own or none.
    const QWidget *parent = widget->parentWidget();
    if (widget->isWindow() && !(parent && widget->testAttribute(Qt::WA_WindowPropagation)))
        return qApp->styleSheet().isEmpty();
    return parent && !parent->testAttribute(Qt::WA_StyleSheet);
}

void resolveFontAsUnstyled(QWidget *widget)
{
    // Qt takes the parent's font only where neither the widget nor its parent is
    // marked; unmarked for the moment, the widget is resolved as such a one. What
    // happens on the way may delete either.
    const QPointer<QWidget> self = widget;
    const QPointer<QWidget> parent = widget->parentWidget();
    const bool marked = widget->testAttribute(Qt::WA_StyleSheet);
    const bool parentMarked = parent && parent->testAttribute(Qt::WA_StyleSheet);
    const auto restore = qScopeGuard([&] {
        if (self)
            self->setAttribute(Qt::WA_StyleSheet, marked);
        if (parent)
            parent->setAttribute(Qt::WA_StyleSheet, parentMarked);
    });
    widget->setAttribute(Qt::WA_StyleSheet, false);
    if (parent)
        parent->setAttribute(Qt::WA_StyleSheet, false);
    QEvent resolve(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(widget, &resolve);
}

void handFontDown(QWidget *widget)
{
    // Copied: a change event may add or delete children under the walk.
    QList<QPointer<QWidget>> children;
    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            children.append(static_cast<QWidget *>(child));
    }
    for (const QPointer<QWidget> &child : std::as_const(children)) {
        if (!child)
            continue;
        resolveFontAsUnstyled(child);
        if (child)
            handFontDown(child);
    }
}

void followFontAsUnstyled(QWidget *widget)
{
    if (!SheetFontFollower::isFollowed(widget))
        new SheetFontFollower(widget);
}

} // namespace varnel::detail
