// Dragging a tab out of its strip and dropping it on a strip of the same or of
// another tab widget.

#include "varnel/widgets/folimark.h"
#include "varnel/widgets/tab.h"
#include "varnel/widgets/tabbarex.h"
#include "varnel/widgets/tabstrip.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPointer>
#include <QStackedWidget>
#include <QVariantMap>

#include <exception>
#include <utility>

namespace varnel {

namespace {

// The drag record lives in the application object while a drag runs; the MIME
// data only marks the drag as a tab's.
const char *const DRAG_RECORD_PROPERTY = "xvarnel_dragged_tab";
const QString TAB_MIME_TYPE = QStringLiteral("application/x-xvarnel-tab");
const QString SOURCE_STRIP_KEY = QStringLiteral("source_strip");
const QString WIDGET_KEY = QStringLiteral("widget");
const QString FROM_INDEX_KEY = QStringLiteral("from_index");

bool carriesTab(const QMimeData *mime)
{
    return mime && mime->hasFormat(TAB_MIME_TYPE);
}

// The record holds guarded pointers: a strip or tab deleted while the drag runs
// reads back as null.
QVariant guarded(QObject *object)
{
    return QVariant::fromValue(QPointer<QObject>(object));
}

template<typename T> T *guardedValue(const QVariantMap &record, const QString &key)
{
    return qobject_cast<T *>(record.value(key).value<QPointer<QObject>>().data());
}

} // namespace

bool TabStrip::_startDrag()
{
    Tab *tab = _pressedTab;
    auto *app = QCoreApplication::instance();
    if (!tab || !app || _layout->indexOf(tab) < 0)
        return false;
    _pressedTabIndex = _layout->indexOf(tab);

    QVariantMap record;
    record.insert(SOURCE_STRIP_KEY, guarded(this));
    record.insert(WIDGET_KEY, guarded(tab));
    record.insert(FROM_INDEX_KEY, _pressedTabIndex);
    app->setProperty(DRAG_RECORD_PROPERTY, record);

    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(TAB_MIME_TYPE, QByteArrayLiteral("tab"));
    drag->setMimeData(mime);
    drag->setPixmap(tab->grab());
    drag->setHotSpot(_pressedPosInTab);

    const QPointer<TabStrip> self(this);
    _runningDrag = drag;
    const Qt::DropAction action = drag->exec(Qt::MoveAction);

    app->setProperty(DRAG_RECORD_PROPERTY, QVariant());
    // The host may have deleted the strip's tab widget meanwhile (see ~TabStrip).
    if (!self)
        return false;
    _runningDrag = nullptr;
    // The drop may have taken the dragged tab away; its mouse event has still to
    // return, so it goes only once control is back in the event loop.
    for (const QPointer<Tab> &dropped : std::exchange(_droppedTabs, {})) {
        if (dropped)
            dropped->deleteLater();
    }
    return action == Qt::MoveAction;
}

void TabStrip::_disposeTab(Tab *tab)
{
    if (!tab)
        return;
    if (_runningDrag)
        _droppedTabs << tab;
    else
        tab->deleteLater();
}

void TabStrip::dragEnterEvent(QDragEnterEvent *event)
{
    if (carriesTab(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TabStrip::dragMoveEvent(QDragMoveEvent *event)
{
    if (carriesTab(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TabStrip::dropEvent(QDropEvent *event)
{
    try {
        _drop(event);
    } catch (const std::exception &error) {
        qWarning("varnel: dropping a tab failed: %s", error.what());
        event->ignore();
    }
}

void TabStrip::_drop(QDropEvent *event)
{
    auto *app = QCoreApplication::instance();
    if (!carriesTab(event->mimeData()) || !app)
        return event->ignore();
    // Without a record the drag comes from another program or another process.
    const QVariantMap record = app->property(DRAG_RECORD_PROPERTY).toMap();
    if (record.isEmpty())
        return event->ignore();
    TabStrip *srcStrip = guardedValue<TabStrip>(record, SOURCE_STRIP_KEY);
    Tab *srcTab = guardedValue<Tab>(record, WIDGET_KEY);
    const int fromIndex = record.value(FROM_INDEX_KEY, -1).toInt();
    // The record must still describe a tab of its strip, at its index.
    if (!srcStrip || !srcTab || fromIndex < 0 || srcStrip->_layout->indexOf(srcTab) != fromIndex)
        return event->ignore();

    const QPoint point = event->position().toPoint();
    int insertIndex = count();
    for (int i = 0; i < count(); ++i) {
        QWidget *widget = widgetAt(i);
        if (widget && widget->geometry().contains(point)) {
            insertIndex = i;
            break;
        }
    }

    if (srcStrip == this) {
        // The host may have made another tab current while the drag ran.
        Tab *current = _tabAt(_currentIndex);
        _layout->removeWidget(srcTab);
        _layout->insertWidget(qMin(insertIndex, _layout->count()), srcTab);
        adjustSize();
        // The move first, so that the page stack has followed it before
        // currentChanged() reaches the host.
        _announceMove(fromIndex, insertIndex, _layout->indexOf(srcTab), current);
    } else {
        const QTabBarEx *srcBar = srcStrip->_bar();
        const QTabBarEx *thisBar = _bar();
        QFolimark *srcFolimark = srcBar ? srcBar->_folimark : nullptr;
        QFolimark *thisFolimark = thisBar ? thisBar->_folimark : nullptr;
        // A strip outside a tab widget has no pages to give or to take.
        if (!srcFolimark || !thisFolimark)
            return event->ignore();
        QWidget *page = srcFolimark->widget(fromIndex);
        // A tab widget inside the dragged page cannot take the page in.
        if (!page || thisFolimark->_holdsWithinPages(page))
            return event->ignore();
        const QString text = srcTab->text();
        const QIcon icon = srcTab->icon();
        // The tab leaves with its page, so that the host's slots, which run on the
        // way, never find a tab without its page on either side.
        const QPointer<QWidget> moving(page);
        const QPointer<QFolimark> target(thisFolimark);
        srcFolimark->removeTab(fromIndex);
        if (!moving || !target || target->_holdsWithinPages(moving))
            return event->ignore();
        const int at = qMin(insertIndex, target->count());
        target->insertTab(at, moving, text, icon);
        if (target)
            target->setCurrentIndex(at);
    }
    event->acceptProposedAction();
}

} // namespace varnel
