// Helpers shared by the tab widget's tests.
#pragma once

#include "testlimits.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/folimark.h"
#include "varnel/widgets/gadgetkey.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStringList>
#include <QTest>

namespace folimarktesting {

using varnel::QFolimark;
using varnel::QTabBarEx;
using varnel::Tab;
using varnel::TabStrip;

/// The bar's signals as they arrive: "current:2", "clicked:1", "double:0",
/// "close:3", "moved:1,3".
class BarLog : public QStringList
{
public:
    explicit BarLog(QTabBarEx *bar)
    {
        auto log = [this](const char *name) {
            return [this, name](int i) { append(QStringLiteral("%1:%2").arg(QLatin1String(name)).arg(i)); };
        };
        QObject::connect(bar, &QTabBarEx::currentChanged, &_context, log("current"));
        QObject::connect(bar, &QTabBarEx::tabBarClicked, &_context, log("clicked"));
        QObject::connect(bar, &QTabBarEx::tabBarDoubleClicked, &_context, log("double"));
        QObject::connect(bar, &QTabBarEx::tabCloseRequested, &_context, log("close"));
        QObject::connect(bar, &QTabBarEx::tabMoved, &_context, [this](int from, int to) {
            append(QStringLiteral("moved:%1,%2").arg(from).arg(to));
        });
    }

private:
    QObject _context; // ends the connections with the log
};

/// The tab widget's signals: "current:2", "close:1", "context:0".
class FolimarkLog : public QStringList
{
public:
    explicit FolimarkLog(QFolimark *tabs)
    {
        auto log = [this](const char *name) {
            return [this, name](int i) { append(QStringLiteral("%1:%2").arg(QLatin1String(name)).arg(i)); };
        };
        QObject::connect(tabs, &QFolimark::currentChanged, &_context, log("current"));
        QObject::connect(tabs, &QFolimark::tabCloseRequested, &_context, log("close"));
        QObject::connect(tabs, &QFolimark::tabContextMenuRequested, &_context,
                         [this](int i, QContextMenuEvent *) { append(QStringLiteral("context:%1").arg(i)); });
    }

private:
    QObject _context;
};

/// How many connections the theme's changed() has.
inline int themeReceivers()
{
    struct Access : QObject
    {
        using QObject::receivers;
    };
    return (varnel::QTheme::instance()->*(&Access::receivers))(SIGNAL(changed()));
}

inline QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

inline TabStrip *stripOf(QTabBarEx *bar)
{
    return qobject_cast<TabStrip *>(bar->widget());
}

inline QTabBarEx *barOf(QFolimark *tabs)
{
    return tabs->findChild<QTabBarEx *>();
}

inline QStackedWidget *stackOf(QFolimark *tabs)
{
    return tabs->findChild<QStackedWidget *>(QStringLiteral("stack-widget"));
}

inline Tab *tabAt(QTabBarEx *bar, int index)
{
    return qobject_cast<Tab *>(stripOf(bar)->widgetAt(index));
}

inline varnel::QGadgetkey *closeButtonOf(Tab *tab)
{
    return tab->findChild<varnel::QGadgetkey *>(QStringLiteral("close"));
}

inline QWidget *placeHolderOf(TabStrip *strip)
{
    return strip->findChild<QWidget *>(QStringLiteral("place-holder"));
}

/// The strip's row of tabs as laid out: during a sideways drag the placeholder
/// holds the dragged tab's slot there, while indexes keep the pages' order.
inline QLayout *rowOf(TabStrip *strip)
{
    return strip->layout()->itemAt(0)->layout();
}

/// The texts of the tabs in the order shown ("_" for the placeholder).
inline QStringList rowTexts(QTabBarEx *bar)
{
    QStringList texts;
    QLayout *row = rowOf(stripOf(bar));
    for (int i = 0; i < row->count(); ++i) {
        auto *tab = qobject_cast<Tab *>(row->itemAt(i)->widget());
        texts << (tab ? tab->text() : QStringLiteral("_"));
    }
    return texts;
}

/// The indexes of the tabs whose selected flag is on.
inline QList<int> selectedIndexes(QTabBarEx *bar)
{
    QList<int> selected;
    for (int i = 0; i < bar->count(); ++i) {
        if (tabAt(bar, i)->isSelected())
            selected << i;
    }
    return selected;
}

/// The font at the largest pixel size, up to its own, whose tabs (twice as high as
/// their font) leave the strip room above and below them, as the default font's do
/// where DejaVu Sans is the default family, whichever family is.
inline QFont fontOfLowTabs(QFont font)
{
    int pixelSize = QFontInfo(font).pixelSize();
    font.setPixelSize(pixelSize);
    while (pixelSize > 1 && 2 * QFontMetrics(font).height() > TabStrip::MIN_HEIGHT - 5)
        font.setPixelSize(--pixelSize);
    return font;
}

/// Tab texts "A", "B", ... appended with addTab.
inline void addTabs(QTabBarEx *bar, int count)
{
    for (int i = 0; i < count; ++i)
        bar->addTab(QString(QChar(u'A' + i)));
}

/// Pages named "page A", "page B", ... with tabs "A", "B", ...
inline void addPages(QFolimark *tabs, int count, const QString &first = QStringLiteral("A"))
{
    for (int i = 0; i < count; ++i) {
        const QString name = QString(QChar(first.at(0).unicode() + i));
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("page ") + name);
        tabs->addTab(page, name);
    }
}

inline QStringList pageNames(QFolimark *tabs)
{
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << (tabs->widget(i) ? tabs->widget(i)->objectName() : QStringLiteral("-"));
    return names;
}

/// Sends a mouse event of `type` at `pos` (the tab's coordinates) to the tab, so
/// that the strip's filter sees it.
inline void sendMouse(QWidget *tab, QEvent::Type type, const QPoint &pos,
                      Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(type, QPointF(pos), QPointF(tab->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(tab, &event);
}

/// What the strip's filter answers for that event on `obj`.
inline bool filterResult(TabStrip *strip, QObject *obj, QEvent::Type type, const QPoint &pos,
                         Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(type, QPointF(pos), QPointF(pos), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
    return strip->eventFilter(obj, &event);
}

/// Lays the widget out as it would be shown.
inline bool showLaidOut(QWidget *widget)
{
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget, testlimits::waitMs))
        return false;
    QApplication::processEvents();
    return true;
}

} // namespace folimarktesting
