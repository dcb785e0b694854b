/*
 * Shows a row of tabs, held by a strip, in a frameless scroll area that scrolls sideways only.
 * Calls that take an index look the tab up in the strip and pass the work to it, while wheel turns
 * are sent on to a scroll bar. The host may replace or take the scroll area's widget, so each
 * access first checks that the strip is still in place. Without it, count() gives 0,
 * currentIndex() and tabAt() give -1, and access to a tab or adding one throws.
 */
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

// _folimark is null when the parent is of another type.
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
    // setRange(0, 0) emits rangeChanged again; the test for a range that is already empty ends the
    // recursion there.
    connect(vertical, &QScrollBar::rangeChanged, this, [vertical](int min, int max) {
        if (min != 0 || max != 0)
            vertical->setRange(0, 0);
    });
}

QTabBarEx::~QTabBarEx() = default;

void QTabBarEx::setCurrentIndex(int index)
{
    // Without a row there is no tab to make current: -1 stays.
    if (TabStrip *strip = _row())
        strip->setCurrentIndex(index);
}

int QTabBarEx::currentIndex() const
{
    const TabStrip *strip = _row();
    return strip ? strip->currentIndex() : -1;
}

int QTabBarEx::addTab(const QString &text, const QIcon &icon, const QString &namedIcon)
{
    // Fetched first, so that a missing row throws before a tab is built.
    TabStrip *strip = _rowForNewTab();
    auto *tab = new Tab(text, this);
    if (!icon.isNull())
        tab->setIcon(icon);
    // Applied after the plain icon, so the named one wins when both are given. The test also keeps
    // out a null name, which setNamedIcon() refuses with TypeError.
    if (!namedIcon.isEmpty())
        tab->setNamedIcon(namedIcon);
    tab->setToolTipDuration(0);
    strip->addWidget(tab);
    return strip->indexOf(tab);
}

int QTabBarEx::insertTab(int index, const QString &text, const QIcon &icon, const QString &namedIcon)
{
    // An index equal to count() appends: with three tabs, 0 to 3 are valid. Without a row count()
    // is 0, so index 0 passes here and _rowForNewTab() throws instead.
    if (index < 0 || index > count())
        throw IndexError(QStringLiteral("tab insertion index %1 out of range 0..%2").arg(index).arg(count()));
    TabStrip *strip = _rowForNewTab();
    auto *tab = new Tab(text, this);
    if (!icon.isNull())
        tab->setIcon(icon);
    if (!namedIcon.isEmpty())
        tab->setNamedIcon(namedIcon);
    strip->insertWidget(index, tab);
    return strip->indexOf(tab);
}

void QTabBarEx::removeTab(int index)
{
    Tab *tab = _tab(index); // IndexError before anything changes
    // Not null here, as _tab() has already thrown without a row.
    TabStrip *strip = _row();
    strip->_takeOut(tab, false);
    strip->_disposeTab(tab);
}

int QTabBarEx::tabAt(const QPoint &position) const
{
    const TabStrip *strip = _row();
    if (!strip)
        return -1;
    const QPoint inViewport = viewport()->mapFromParent(position);
    // Adds the scroll offset: with the row scrolled by 100 pixels, x = 30 in the viewport is x =
    // 130 in the strip. A point that no tab covers gives -1.
    const QPoint inStrip = strip->mapFrom(viewport(), inViewport);
    for (int i = 0; i < strip->count(); ++i) {
        if (strip->widgetAt(i)->geometry().contains(inStrip))
            return i;
    }
    return -1;
}

int QTabBarEx::count() const
{
    const TabStrip *strip = _row();
    return strip ? strip->count() : 0;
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
    // A bad index is reported before a null text, and either leaves the old tool tip.
    Tab *tab = _tab(index);
    tab->setToolTip(checkedString(text, "text"));
}

QIcon QTabBarEx::tabIcon(int index) const
{
    return _tab(index)->icon();
}

void QTabBarEx::setTabIcon(int index, const QIcon &icon)
{
    // Shows at the tab's next repaint, since Tab::setIcon() schedules none.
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

QSize QTabBarEx::sizeHint() const
{
    const int f = 2 * frameWidth();
    const int h = fontMetrics().height();
    QSize size(f, f);
    if (const QWidget *row = widget())
        size += widgetResizable() ? row->sizeHint() : row->size();
    else
        size += QSize(12 * h, 8 * h);
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        size.rwidth() += verticalScrollBar()->sizeHint().width();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        size.rheight() += horizontalScrollBar()->sizeHint().height();
    // With a font 16 pixels high the cap is 576 by 384, so a row 900 wide and 32 high gives 576 by
    // 32.
    return size.boundedTo(QSize(36 * h, 24 * h));
}

bool QTabBarEx::event(QEvent *event)
{
    // The viewport hands the row's layout requests on to the bar.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::event(event);
}

void QTabBarEx::wheelEvent(QWheelEvent *e)
{
    QPoint pixelDelta = e->pixelDelta();
    QPoint angleDelta = e->angleDelta();
    // Pixel deltas, where the device reports them, decide the direction; otherwise the angle does.
    const QPoint source = pixelDelta.isNull() ? angleDelta : pixelDelta;
    const int dx = source.x();
    const int dy = source.y();
    // Only the stronger axis is kept, in both deltas: (30, -120) becomes (0, -120). A tie keeps
    // the vertical one.
    if (qAbs(dx) > qAbs(dy)) {
        pixelDelta.setY(0);
        angleDelta.setY(0);
    } else {
        pixelDelta.setX(0);
        angleDelta.setX(0);
    }
    // A wheel event's deltas cannot be changed, so a new event carries the reduced ones.
    QWheelEvent wheel(e->position(), e->globalPosition(), pixelDelta, angleDelta, e->buttons(),
                      e->modifiers(), e->phase(), e->inverted(), Qt::MouseEventNotSynthesized,
                      e->pointingDevice());

    const bool shift = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    // Tests the deltas as they came, so (30, -120) goes to the horizontal bar although its x has
    // been cleared.
    if (dx != 0 || (dy != 0 && shift)) {
        QApplication::sendEvent(horizontalScrollBar(), &wheel);
    } else if (dy != 0) {
        // The constructor keeps this range empty, so a plain vertical turn moves the row sideways.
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
    const TabStrip *strip = _row();
    if (!strip)
        throw IndexError(QStringLiteral("no tab at index %1").arg(index));
    // Called for its range check alone; the result is not used.
    strip->widgetAt(index); // IndexError outside 0 .. count() - 1
    Tab *tab = strip->_tabAt(index);
    if (!tab)
        throw IndexError(QStringLiteral("no tab at index %1").arg(index));
    return tab;
}

TabStrip *QTabBarEx::_row() const
{
    // A host's setWidget() deletes the row, its takeWidget() hands it out: only the
    // widget the scroll area holds now is the bar's.
    return _strip && widget() == _strip ? _strip.data() : nullptr;
}

TabStrip *QTabBarEx::_rowForNewTab() const
{
    TabStrip *strip = _row();
    if (!strip)
        throw RuntimeError(
            QStringLiteral("the tab bar has no row of tabs: its widget was replaced or taken"));
    return strip;
}

} // namespace varnel
