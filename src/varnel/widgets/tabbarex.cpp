#include "varnel/widgets/tabbarex.h"

#include "varnel/errors.h"
#include "varnel/widgets/folimark.h"
#include "varnel/widgets/scrollbar.h"
#include "varnel/widgets/tab.h"
#include "varnel/widgets/tabstrip.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <exception>

namespace varnel {

QTabBarEx::QTabBarEx(QWidget *parent)
    : QScrollArea(parent)
    , _folimark(qobject_cast<QFolimark *>(parent))
    , _strip(new TabStrip(this))
{
    setWidgetResizable(true);
    setWidget(_strip);
    setFixedHeight(_strip->height());
    // A child of the bar, in force for the bar's whole life.
    new QScrollDelegate(this, Qt::RightEdge, Qt::TopEdge);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row scrolls sideways only, and a vertical wheel turn scrolls it so. Without
    // a frame the viewport is as high as the strip; should a host's style give the
    // bar a frame all the same, the vertical range stays empty.
    setFrameShape(QFrame::NoFrame);
    QScrollBar *vertical = verticalScrollBar();
    connect(vertical, &QScrollBar::rangeChanged, this, [vertical](int min, int max) {
        if (min != 0 || max != 0)
            vertical->setRange(0, 0);
    });
}

QTabBarEx::~QTabBarEx() = default;

void QTabBarEx::setCurrentIndex(int index)
{
    _strip->setCurrentIndex(index);
}

int QTabBarEx::currentIndex() const
{
    return _strip->currentIndex();
}

int QTabBarEx::addTab(const QString &text, const QIcon &icon, const QString &namedIcon)
{
    auto *tab = new Tab(text, this);
    if (!icon.isNull())
        tab->setIcon(icon);
    if (!namedIcon.isEmpty())
        tab->setNamedIcon(namedIcon);
    tab->setToolTipDuration(0);
    _strip->addWidget(tab);
    return _strip->indexOf(tab);
}

int QTabBarEx::insertTab(int index, const QString &text, const QIcon &icon, const QString &namedIcon)
{
    if (index < 0 || index > count())
        throw IndexError(QStringLiteral("tab insertion index %1 out of range 0..%2").arg(index).arg(count()));
    auto *tab = new Tab(text, this);
    if (!icon.isNull())
        tab->setIcon(icon);
    if (!namedIcon.isEmpty())
        tab->setNamedIcon(namedIcon);
    _strip->insertWidget(index, tab);
    return _strip->indexOf(tab);
}

void QTabBarEx::removeTab(int index)
{
    Tab *tab = _tab(index); // IndexError before anything changes
    _strip->removeWidget(tab);
    _strip->_disposeTab(tab);
}

int QTabBarEx::tabAt(const QPoint &position) const
{
    const QPoint inViewport = viewport()->mapFromParent(position);
    const QPoint inStrip = _strip->mapFrom(viewport(), inViewport);
    for (int i = 0; i < count(); ++i) {
        if (_strip->widgetAt(i)->geometry().contains(inStrip))
            return i;
    }
    return -1;
}

int QTabBarEx::count() const
{
    return _strip->count();
}

QString QTabBarEx::tabText(int index) const
{
    return _tab(index)->text();
}

void QTabBarEx::setTabText(int index, const QString &text)
{
    _tab(index)->setText(text);
}

QString QTabBarEx::tabToolTip(int index) const
{
    return _tab(index)->toolTip();
}

void QTabBarEx::setTabToolTip(int index, const QString &text)
{
    Tab *tab = _tab(index);
    tab->setToolTip(checkedString(text, "text"));
}

QIcon QTabBarEx::tabIcon(int index) const
{
    return _tab(index)->icon();
}

void QTabBarEx::setTabIcon(int index, const QIcon &icon)
{
    _tab(index)->setIcon(icon);
}

void QTabBarEx::setTabNamedIcon(int index, const QString &name, bool themed)
{
    _tab(index)->setNamedIcon(name, themed);
}

void QTabBarEx::setTabCloseable(int index, bool closeable)
{
    _tab(index)->setCloseable(closeable);
}

bool QTabBarEx::isTabCloseable(int index) const
{
    return _tab(index)->isCloseable();
}

void QTabBarEx::wheelEvent(QWheelEvent *e)
{
    QPoint pixelDelta = e->pixelDelta();
    QPoint angleDelta = e->angleDelta();
    const QPoint source = pixelDelta.isNull() ? angleDelta : pixelDelta;
    const int dx = source.x();
    const int dy = source.y();
    if (qAbs(dx) > qAbs(dy)) {
        pixelDelta.setY(0);
        angleDelta.setY(0);
    } else {
        pixelDelta.setX(0);
        angleDelta.setX(0);
    }
    QWheelEvent wheel(e->position(), e->globalPosition(), pixelDelta, angleDelta, e->buttons(),
                      e->modifiers(), e->phase(), e->inverted(), Qt::MouseEventNotSynthesized,
                      e->pointingDevice());

    const bool shift = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    if (dx != 0 || (dy != 0 && shift)) {
        QApplication::sendEvent(horizontalScrollBar(), &wheel);
    } else if (dy != 0) {
        if (verticalScrollBar()->maximum() == 0)
            QApplication::sendEvent(horizontalScrollBar(), e);
        else
            QApplication::sendEvent(verticalScrollBar(), &wheel);
    } else {
        QScrollArea::wheelEvent(e);
    }
}

Tab *QTabBarEx::_tab(int index) const
{
    _strip->widgetAt(index); // IndexError outside 0 .. count() - 1
    Tab *tab = _strip->_tabAt(index);
    if (!tab)
        throw IndexError(QStringLiteral("no tab at index %1").arg(index));
    return tab;
}

} // namespace varnel
