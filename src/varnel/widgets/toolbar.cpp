#include "varnel/widgets/toolbar.h"

#include "varnel/errors.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/tooltip.h"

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

} // namespace

QToolBar::QToolBar(const QString &title, const QString &objectName)
    : ::QToolBar()
{
    if (!title.isNull())
        setWindowTitle(title);
    if (!objectName.isNull())
        setObjectName(objectName);
    setStyleSheet(QStringLiteral("QToolBar QToolButton { margin: 4px; }"));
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
            return;
        }
    }
}

QViewToolBar::~QViewToolBar() = default;

} // namespace varnel
