#include "varnel/widgets/folimark.h"

#include "varnel/errors.h"
#include "varnel/widgets/layout.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace varnel {

QFolimark::QFolimark(QWidget *parent)
    : QWidget(parent)
    , _stackedWidget(new QStackedWidget)
    , _tabBar(new QTabBarEx(this))
{
    _stackedWidget->setObjectName(QStringLiteral("stack-widget"));

    // The page stack first, so that a host's slot on currentChanged() finds the
    // new page shown.
    connect(_tabBar, &QTabBarEx::currentChanged, _stackedWidget, &QStackedWidget::setCurrentIndex);
    connect(_tabBar, &QTabBarEx::currentChanged, this, &QFolimark::currentChanged);
    connect(_tabBar, &QTabBarEx::tabCloseRequested, this, &QFolimark::tabCloseRequested);
    connect(_tabBar, &QTabBarEx::tabMoved, this, &QFolimark::_moveWidget);
    // A page can leave the page stack without this widget's doing: deleted, given
    // another parent, added to another tab widget.
    connect(_stackedWidget, &QStackedWidget::widgetRemoved, this, &QFolimark::_pageRemoved);

    _leftCornerWidget = new QWidget;
    _leftCornerWidget->setObjectName(QStringLiteral("corner-widget"));
    _leftCornerLayout = QHBox({}, QBoxMargins(Q_MARGIN_MEDIUM, 0, Q_MARGIN_MEDIUM, 0));
    _leftCornerWidget->setLayout(_leftCornerLayout);

    _rightCornerLayout = QHBox({}, QBoxMargins(Q_MARGIN_MEDIUM, 0, Q_MARGIN_MEDIUM, 0));
    _rightCornerWidget = new QWidget;
    _rightCornerWidget->setObjectName(QStringLiteral("corner-widget"));
    _rightCornerWidget->setLayout(_rightCornerLayout);

    // No margins: the row and the pages reach the widget's edges, as in Qt's own
    // tab widget.
    _tabBarLayout = QHBox({_leftCornerWidget, _tabBar, _rightCornerWidget}, 0, 0);
    setLayout(QVBox({_tabBarLayout, _stackedWidget}, 0, 0));
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::TabWidget));

    _leftCornerWidget->hide();
    _rightCornerWidget->hide();
}

QFolimark::~QFolimark()
{
    // The pages go after the bar, with the children.
    disconnect(_stackedWidget, nullptr, this, nullptr);
}

int QFolimark::addTab(QWidget *widget, const QString &label, const QIcon &icon, const QString &namedIcon)
{
    _checkPage(widget);
    checkedString(label, "label");
    _takeOutAgainAdded(widget);
    const int i = _stackedWidget->addWidget(widget);
    const int tab = _tabBar->addTab(label, icon, namedIcon);
    VARNEL_ASSERT(tab == i, QString());
    _showCurrentPage();
    _tabBar->setTabCloseable(i, _tabsClosable);
    return i;
}

int QFolimark::insertTab(int index, QWidget *widget, const QString &label, const QIcon &icon,
                         const QString &namedIcon)
{
    VARNEL_ASSERT(0 <= index && index <= count(), QString());
    _checkPage(widget);
    checkedString(label, "label");
    _takeOutAgainAdded(widget);
    const int i = _stackedWidget->insertWidget(qMin(index, count()), widget);
    const int tab = _tabBar->insertTab(i, label, icon, namedIcon);
    VARNEL_ASSERT(tab == i, QString());
    _showCurrentPage();
    _tabBar->setTabCloseable(i, _tabsClosable);
    return i;
}

void QFolimark::removeTab(int index)
{
    VARNEL_ASSERT(0 <= index && index < count(), QString());
    _takePageOut(_stackedWidget->widget(index));
    _tabBar->removeTab(index);
}

int QFolimark::count() const
{
    return _tabBar->count();
}

void QFolimark::clear()
{
    while (count() > 0)
        removeTab(count() - 1);
}

QWidget *QFolimark::widget(int index) const
{
    return _stackedWidget->widget(index);
}

int QFolimark::currentIndex() const
{
    return _tabBar->currentIndex();
}

void QFolimark::setCurrentIndex(int index)
{
    _tabBar->setCurrentIndex(index);
    // Not `index`: a host's slot on currentChanged() may have moved the tabs since.
    _showCurrentPage();
}

void QFolimark::setCurrentWidget(QWidget *widget)
{
    if (!widget || _stackedWidget->indexOf(widget) < 0)
        return;
    _stackedWidget->setCurrentWidget(widget);
    _tabBar->setCurrentIndex(_stackedWidget->currentIndex());
}

QString QFolimark::tabText(int index) const
{
    return _tabBar->tabText(index);
}

void QFolimark::setTabText(int index, const QString &text)
{
    _tabBar->setTabText(index, text);
}

QString QFolimark::tabToolTip(int index) const
{
    return _tabBar->tabToolTip(index);
}

void QFolimark::setTabToolTip(int index, const QString &text)
{
    _tabBar->setTabToolTip(index, text);
}

QIcon QFolimark::tabIcon(int index) const
{
    return _tabBar->tabIcon(index);
}

void QFolimark::setTabIcon(int index, const QIcon &icon)
{
    _tabBar->setTabIcon(index, icon);
}

void QFolimark::setTabNamedIcon(int index, const QString &name, bool themed)
{
    _tabBar->setTabNamedIcon(index, name, themed);
}

void QFolimark::setCornerWidget(QWidget *widget, Qt::Corner corner)
{
    QHBoxLayout *layout = nullptr;
    QWidget *container = nullptr;
    if (corner == Qt::TopRightCorner) {
        layout = _rightCornerLayout;
        container = _rightCornerWidget;
    } else if (corner == Qt::TopLeftCorner) {
        layout = _leftCornerLayout;
        container = _leftCornerWidget;
    }
    if (layout) {
        if (layout->count() > 0) {
            QLayoutItem *item = layout->takeAt(0);
            QWidget *replaced = item->widget();
            delete item;
            // Out of the layout it would still be painted, over the new one.
            if (replaced && replaced != widget)
                replaced->hide();
        }
        if (widget) {
            // A widget that an earlier replacement hid comes back.
            const bool hiddenHere = widget->parentWidget() == container && widget->isHidden();
            layout->addWidget(widget);
            if (hiddenHere)
                widget->show();
            container->setVisible(true);
        } else {
            container->hide();
        }
    }
    adjustSize();
}

bool QFolimark::tabsClosable() const
{
    return _tabsClosable;
}

void QFolimark::setTabsClosable(bool closable)
{
    _tabsClosable = closable;
    for (int i = 0; i < count(); ++i)
        _tabBar->setTabCloseable(i, _tabsClosable);
}

void QFolimark::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = _tabBar->tabAt(_tabBar->mapFromGlobal(event->globalPos()));
    if (index == -1)
        return QWidget::contextMenuEvent(event);
    try {
        // The host's slots on currentChanged() may close or move tabs; the request
        // names the clicked tab where it stands afterwards, or nothing once it is gone.
        const QPointer<QWidget> page = _stackedWidget->widget(index);
        setCurrentIndex(index);
        const int clicked = page ? _stackedWidget->indexOf(page) : -1;
        if (clicked >= 0)
            Q_EMIT tabContextMenuRequested(clicked, event);
    } catch (const std::exception &error) {
        qWarning("varnel: a tab's context-menu request failed: %s", error.what());
    }
    event->accept();
}

void QFolimark::_moveWidget(int fromIndex, int toIndex)
{
    QWidget *page = _stackedWidget->widget(fromIndex);
    if (!page)
        return;
    _takePageOut(page);
    // Past the end (a drop past the last tab reports the tab count) appends.
    _stackedWidget->insertWidget(toIndex, page);
    _showCurrentPage();
}

void QFolimark::_showCurrentPage()
{
    // Without a current tab the page stack keeps the page it shows.
    const int current = _tabBar->currentIndex();
    if (current >= 0)
        _stackedWidget->setCurrentIndex(current);
}

void QFolimark::_takePageOut(QWidget *page)
{
    const QScopedValueRollback<bool> own(_takingPageOut, true);
    _stackedWidget->removeWidget(page);
}

void QFolimark::_takeOutAgainAdded(QWidget *page)
{
    // As Qt's tab widget does: the page moves, under its new label.
    const int index = _stackedWidget->indexOf(page);
    if (index < 0)
        return;
    const QPointer<QWidget> guard(page);
    removeTab(index);
    if (!guard)
        throw RuntimeError(QStringLiteral("the page was deleted while it moved"));
}

void QFolimark::_pageRemoved(int index)
{
    if (_takingPageOut || index < 0 || index >= _tabBar->count())
        return;
    // Reached from a deletion or a child event: nothing may escape.
    try {
        _tabBar->removeTab(index);
        _showCurrentPage();
    } catch (const std::exception &error) {
        qWarning("varnel: removing the tab of a page that left failed: %s", error.what());
    }
}

bool QFolimark::_holdsWithinPages(const QWidget *page) const
{
    return page && (page == this || page->isAncestorOf(this));
}

void QFolimark::_checkPage(QWidget *widget) const
{
    if (!widget)
        throw TypeError(QStringLiteral("widget must be a QWidget, not null"));
    // Qt's re-parenting would recurse without end.
    if (_holdsWithinPages(widget))
        throw ValueError(QStringLiteral("a tab widget cannot be a page of itself"));
}

} // namespace varnel
