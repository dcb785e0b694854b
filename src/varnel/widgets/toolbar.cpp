#include "varnel/widgets/toolbar.h"

#include "varnel/errors.h"
#include "varnel/gui/action.h"
#include "varnel/gui/applicationpalette_p.h"
#include "varnel/widgets/sheetfont_p.h"
#include "varnel/widgets/tooltip.h"

#include <QChildEvent>
#include <QPointer>
#include <QVariant>
#include <QWidgetAction>

namespace varnel {

namespace {

template<typename T> T *checked(T *item, const char *what)
{
    if (!item)
        throw TypeError(QStringLiteral("%1 must not be null").arg(QLatin1String(what)));
    return item;
}

// The widget action that Qt's addWidget() and insertWidget() make for a widget: one
// of Qt's own class that the bar owns. It deletes its widget with itself and has no
// way to let go of it, so it can only go after the widget.
QWidgetAction *madeForWidget(const ::QToolBar *bar, ::QAction *action)
{
    auto *wrapper = qobject_cast<QWidgetAction *>(action);
    if (!wrapper || wrapper->parent() != bar || wrapper->metaObject() != &QWidgetAction::staticMetaObject)
        return nullptr;
    return wrapper;
}

} // namespace

QToolBar::QToolBar(const QString &title, const QString &objectName)
    : ::QToolBar()
{
    if (!title.isNull())
        setWindowTitle(title);
    if (!objectName.isNull())
        setObjectName(objectName);
    setStyleSheet(QStringLiteral("QToolBar QToolButton { margin: 4px; }"));
    detail::followApplicationPalette(this);
    detail::followFontAsUnstyled(this);
}

QToolBar::~QToolBar() = default;

::QAction *QToolBar::_findByName(const QString &name) const
{
    const QList<::QAction *> entries = actions();
    for (::QAction *entry : entries) {
        if (entry->objectName() == name)
            return entry;
    }
    return nullptr;
}

void QToolBar::_attachToolTipFilter(::QAction *action)
{
    QWidget *button = widgetForAction(action);
    if (!button)
        return;
    auto *filter = new QToolTipFilter(button);
    action->setProperty(TOOL_TIP_FILTER_PROPERTY, QVariant::fromValue(QPointer<QToolTipFilter>(filter)));
    button->installEventFilter(filter);
}

QToolTipFilter *QToolBar::toolTipFilter(const ::QAction *action)
{
    if (!action)
        return nullptr;
    return action->property(TOOL_TIP_FILTER_PROPERTY).value<QPointer<QToolTipFilter>>();
}

::QAction *QToolBar::addItem(QAction *item)
{
    checked(item, "item");
    if (!item->objectName().isEmpty()) {
        if (::QAction *existing = _findByName(item->objectName()))
            return existing;
    }
    addAction(item);
    _attachToolTipFilter(item);
    return item;
}

::QAction *QToolBar::addItem(QWidget *item)
{
    checked(item, "item");
    if (!item->objectName().isEmpty()) {
        if (::QAction *existing = _findByName(item->objectName()))
            return existing;
    }
    ::QAction *entry = addWidget(item);
    entry->setObjectName(item->objectName());
    return entry;
}

::QAction *QToolBar::insertItem(QAction *item, const QObject *before)
{
    checked(item, "item");
    checked(before, "before");
    if (::QAction *anchor = _findByName(before->objectName()))
        insertAction(anchor, item);
    else
        addAction(item);
    _attachToolTipFilter(item);
    return item;
}

::QAction *QToolBar::insertItem(QWidget *item, const QObject *before)
{
    checked(item, "item");
    checked(before, "before");
    if (::QAction *anchor = _findByName(before->objectName()))
        return insertWidget(anchor, item);
    return addWidget(item);
}

void QToolBar::removeWidget(QWidget *widget)
{
    if (!widget)
        return;
    const QList<::QAction *> entries = actions();
    for (::QAction *entry : entries) {
        if (widgetForAction(entry) == widget) {
            removeAction(entry);
            QWidgetAction *wrapper = madeForWidget(this, entry);
            if (wrapper && wrapper->defaultWidget() == widget)
                connect(widget, &QObject::destroyed, wrapper, &QObject::deleteLater);
            return;
        }
    }
}

void QToolBar::childEvent(QChildEvent *event)
{
    ::QToolBar::childEvent(event);
    if (event->type() != QEvent::ChildRemoved)
        return;
    // Qt has taken the item of a deleted widget off the bar, not its widget action.
    // That action may be the one being deleted (its widget goes with it): it is only
    // taken off here and deleted later.
    const QList<::QAction *> entries = actions();
    for (::QAction *entry : entries) {
        QWidgetAction *wrapper = madeForWidget(this, entry);
        if (wrapper && !wrapper->defaultWidget() && !widgetForAction(wrapper)) {
            removeAction(wrapper);
            wrapper->deleteLater();
        }
    }
}

QViewToolBar::~QViewToolBar() = default;

} // namespace varnel
