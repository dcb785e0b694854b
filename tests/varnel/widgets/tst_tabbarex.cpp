// The tab bar once a host has used the scroll area's own calls on it: its row of
// tabs replaced, taken out or deleted; and the tabs, their row and the tab widget
// after a change of font or style while shown.

#include "folimarktesting.h"
#include "roomystyle.h"

#include "testlimits.h"
#include "varnel/errors.h"
#include "varnel/widgets/folimark.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/livrey.h"

#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace varnel;
using namespace folimarktesting;

namespace {

QIcon solidIcon(const QColor &color)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A window with the tab widget and Qt's beside it, each with the same tabs: one with
// an icon, the current one, one without a close button. Sizes come from `em`.
struct TabsWindow
{
    QWidget window;
    QFolimark *tabs = new QFolimark(&window);
    QTabWidget *qtTabs = new QTabWidget(&window);

    void build(int em)
    {
        qtTabs->setTabsClosable(true);
        qtTabs->addTab(new QWidget, solidIcon(Qt::red), QStringLiteral("Alpha"));
        qtTabs->addTab(new QWidget, QStringLiteral("Beta"));
        qtTabs->addTab(new QWidget, QStringLiteral("Gamma"));
        qtTabs->setCurrentIndex(1);
        tabs->addTab(new QWidget, QStringLiteral("Alpha"), solidIcon(Qt::red));
        tabs->addTab(new QWidget, QStringLiteral("Beta"));
        tabs->addTab(new QWidget, QStringLiteral("Gamma"));
        tabs->setCurrentIndex(1);
        barOf(tabs)->setTabCloseable(2, false);
        // Placed, not laid out: neither widget's size hint moves the other.
        tabs->setGeometry(0, 0, 30 * em, 12 * em);
        qtTabs->setGeometry(31 * em, 0, 30 * em, 12 * em);
        window.resize(61 * em, 12 * em);
    }
};

// Where the tab paints a colour of its own: the bounding box of the pixels of `color`.
QRect areaOf(const QImage &image, const QColor &color)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

class TestTabBarEx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutItsRowTheBarIsEmpty_data();
    void withoutItsRowTheBarIsEmpty();
    void rowPutBackServesAgain();
    void takenRowOutlivesItsBar();
    void tabWidgetWithoutItsRow();
    void fontOrStyleChangeEndsAsFresh_data();
    void fontOrStyleChangeEndsAsFresh();
};

void TestTabBarEx::withoutItsRowTheBarIsEmpty_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("replaced by setWidget()") << "replaced";
    QTest::newRow("taken by takeWidget()") << "taken";
    QTest::newRow("taken, then deleted") << "taken and deleted";
    QTest::newRow("deleted by the host") << "deleted";
}

// What QScrollArea does with its widget, the bar does with its row; afterwards every
// call behaves as on a bar without tabs, and adding a tab, which needs the row,
// throws.
void TestTabBarEx::withoutItsRowTheBarIsEmpty()
{
    QFETCH(QString, how);
    QTabBarEx bar;
    addTabs(&bar, 3);
    bar.setCurrentIndex(1);
    QPointer<TabStrip> strip = stripOf(&bar);
    BarLog log(&bar);

    std::unique_ptr<QWidget> taken;
    if (how == QLatin1String("replaced")) {
        auto *label = new QLabel(QStringLiteral("label"));
        bar.setWidget(label);
        QCOMPARE(bar.widget(), label);
        QVERIFY(!strip); // deleted, as QScrollArea deletes the widget it replaces
    } else if (how.startsWith(QLatin1String("taken"))) {
        taken.reset(bar.takeWidget());
        // Handed back without a parent, as QScrollArea hands back its widget.
        QCOMPARE(taken.get(), strip.data());
        QVERIFY(!taken->parent());
        if (how.endsWith(QLatin1String("deleted")))
            taken.reset();
        QVERIFY(!bar.widget());
    } else {
        delete strip.data();
        QVERIFY(!bar.widget());
    }

    const int children = int(bar.findChildren<QObject *>().size());
    QCOMPARE(bar.count(), 0);
    QCOMPARE(bar.currentIndex(), -1);
    QCOMPARE(bar.tabAt(QPoint(5, 10)), -1);
    bar.setCurrentIndex(0);
    QCOMPARE(bar.currentIndex(), -1);
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.tabText(0));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.setTabText(0, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.tabToolTip(0));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.setTabToolTip(0, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.tabIcon(0));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.setTabIcon(0, QIcon()));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.setTabNamedIcon(0, QStringLiteral("copy")));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.setTabCloseable(0, false));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.isTabCloseable(0));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.removeTab(0));
    QVERIFY_THROWS_EXCEPTION(IndexError, bar.insertTab(1, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, bar.insertTab(0, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, bar.addTab(QStringLiteral("x")));
    // A refused tab is not left behind as the bar's child.
    QCOMPARE(int(bar.findChildren<QObject *>().size()), children);
    QCOMPARE(log, QStringList());

    // The taken row keeps its tabs, and no longer speaks for the bar.
    if (taken) {
        QCOMPARE(strip->count(), 3);
        strip->setCurrentIndex(2);
        const std::unique_ptr<QWidget> removed(strip->widgetAt(0));
        strip->removeAt(0);
        QCOMPARE(strip->currentIndex(), 1);
        QCOMPARE(log, QStringList());
        QCOMPARE(bar.count(), 0);
    }
}

// A row taken out and set back is the bar's row again, tabs and current tab included.
void TestTabBarEx::rowPutBackServesAgain()
{
    QTabBarEx bar;
    addTabs(&bar, 3);
    bar.setCurrentIndex(2);
    QWidget *strip = bar.takeWidget();
    QCOMPARE(bar.count(), 0);
    bar.setWidget(strip);
    BarLog log(&bar);
    QCOMPARE(bar.count(), 3);
    QCOMPARE(bar.currentIndex(), 2);
    QCOMPARE(bar.tabText(1), QStringLiteral("B"));
    QCOMPARE(bar.addTab(QStringLiteral("D")), 3);
    bar.setCurrentIndex(0);
    QCOMPARE(log, QStringList {"current:0"});
}

// The row a host took out outlives the bar: it works on, emitting nothing.
void TestTabBarEx::takenRowOutlivesItsBar()
{
    auto bar = std::make_unique<QTabBarEx>();
    addTabs(bar.get(), 2);
    std::unique_ptr<TabStrip> strip(qobject_cast<TabStrip *>(bar->takeWidget()));
    QVERIFY(strip);
    bar.reset();
    strip->setCurrentIndex(1);
    QCOMPARE(strip->currentIndex(), 1);
    auto *tab = new Tab(QStringLiteral("C"));
    strip->insertWidget(0, tab);
    QCOMPARE(strip->count(), 3);
    QCOMPARE(strip->currentIndex(), 2);
    const std::unique_ptr<QWidget> removed(strip->widgetAt(2));
    strip->removeAt(2);
    QCOMPARE(strip->currentIndex(), 1);
    Q_EMIT tab->closeRequest();
}

// A tab widget whose bar lost its row neither crashes nor reports tabs it cannot
// show.
void TestTabBarEx::tabWidgetWithoutItsRow()
{
    QFolimark tabs;
    addPages(&tabs, 2);
    FolimarkLog log(&tabs);
    barOf(&tabs)->setWidget(new QLabel);
    QCOMPARE(tabs.count(), 0);
    QCOMPARE(tabs.currentIndex(), -1);
    tabs.setCurrentIndex(1);
    QVERIFY_THROWS_EXCEPTION(IndexError, tabs.tabText(0));
    tabs.setTabsClosable(false);
    QCOMPARE(log, QStringList());
}

void TestTabBarEx::fontOrStyleChangeEndsAsFresh_data()
{
    // "application font", "tab widget font", "tab font" (the current tab's alone) or "style"
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("fromPoints");
    QTest::addColumn<int>("toPoints");
    QTest::addColumn<QString>("toFamily"); // empty: the family stays
    QTest::addColumn<bool>("sheet"); // the application sheet, built again from the new font
    for (const bool sheet : {false, true}) {
        const char *with = sheet ? ", sheet rebuilt" : "";
        QTest::addRow("larger%s", with) << "application font" << 9 << 14 << QString() << sheet;
        QTest::addRow("smaller%s", with) << "application font" << 14 << 8 << QString() << sheet;
        QTest::addRow("serif%s", with) << "application font" << 9 << 9 << "serif" << sheet;
        QTest::addRow("on the tab widget%s", with) << "tab widget font" << 9 << 14 << QString() << sheet;
        QTest::addRow("on one tab%s", with) << "tab font" << 9 << 14 << QString() << sheet;
        QTest::addRow("roomier style%s", with) << "style" << 9 << 9 << QString() << sheet;
    }
}

// A change of font or style while the tabs are shown ends as tabs built afterwards:
// their height, icon square, underline and margins from the tab's own font, the row
// and the bar as high as the tallest tab, the pages below them; Qt's tab widget
// beside them follows as well.
void TestTabBarEx::fontOrStyleChangeEndsAsFresh()
{
    QFETCH(QString, change);
    QFETCH(int, fromPoints);
    QFETCH(int, toPoints);
    QFETCH(QString, toFamily);
    QFETCH(bool, sheet);
    const QFont applicationFont = QApplication::font();
    const QString applicationSheet = qApp->styleSheet();
    const QString styleName = QApplication::style()->name();
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(applicationSheet);
        if (change == QLatin1String("style"))
            QApplication::setStyle(styleName);
        QApplication::setFont(applicationFont);
        QCoreApplication::sendPostedEvents();
    });
    const auto applySheet = [&] {
        if (sheet)
            qApp->setStyleSheet(QLivrey(QFontMetrics(QApplication::font()), Palette::light()).toString());
    };

    QFont from = applicationFont;
    from.setPointSize(fromPoints);
    QFont to = from;
    to.setPointSize(toPoints);
    if (!toFamily.isEmpty()) {
        to.setFamily(toFamily);
        QVERIFY(QFontInfo(to).family() != QFontInfo(from).family());
    }
    QApplication::setFont(from);
    QCoreApplication::sendPostedEvents();
    applySheet();
    const int em = QFontMetrics(change == QLatin1String("style") ? from : to).height();

    TabsWindow live;
    live.build(em);
    QVERIFY(showLaidOut(&live.window));
    const int ourBarBefore = barOf(live.tabs)->height();
    const int qtBarBefore = live.qtTabs->tabBar()->height();

    if (change == QLatin1String("application font")) {
        QApplication::setFont(to);
        QCoreApplication::sendPostedEvents(); // Qt posts the application's font to the windows
        applySheet();
    } else if (change == QLatin1String("tab widget font")) {
        live.tabs->setFont(to);
        live.qtTabs->setFont(to);
        // Qt hands the font on at once: the row and the bar follow at once too.
        int tallest = TabStrip::MIN_HEIGHT;
        for (int i = 0; i < live.tabs->count(); ++i)
            tallest = qMax(tallest, tabAt(barOf(live.tabs), i)->height());
        QCOMPARE(barOf(live.tabs)->height(), tallest);
    } else if (change == QLatin1String("tab font")) {
        tabAt(barOf(live.tabs), 1)->setFont(to);
    } else {
        QApplication::setStyle(new RoomyStyle);
    }
    QCoreApplication::processEvents();

    TabsWindow fresh;
    if (change == QLatin1String("tab widget font")) {
        fresh.tabs->setFont(to);
        fresh.qtTabs->setFont(to);
    }
    fresh.build(em);
    if (change == QLatin1String("tab font"))
        tabAt(barOf(fresh.tabs), 1)->setFont(to);
    QVERIFY(showLaidOut(&fresh.window));
    QCoreApplication::processEvents();

    // What the tab's own font decides, under any sheet.
    QTabBarEx *bar = barOf(live.tabs);
    QTabBarEx *freshBar = barOf(fresh.tabs);
    int tallest = TabStrip::MIN_HEIGHT;
    for (int i = 0; i < bar->count(); ++i) {
        Tab *tab = tabAt(bar, i);
        Tab *freshTab = tabAt(freshBar, i);
        QCOMPARE(tab->font(), freshTab->font());
        const int h = tab->fontMetrics().height();
        QCOMPARE(tab->height(), 2 * h);
        tallest = qMax(tallest, tab->height());
        QCOMPARE(tab->minimumHeight(), freshTab->minimumHeight());
        QCOMPARE(tab->maximumHeight(), freshTab->maximumHeight());
        QCOMPARE(tab->layout()->contentsMargins(),
                 QMargins(Q_PADDING_MEDIUM + h + Q_SPACING_EXTREME_SMALL, 0, Q_PADDING_SMALL, 0));
        QCOMPARE(tab->layout()->contentsMargins(), freshTab->layout()->contentsMargins());

        // The icon square and the underline, painted in colours of their own.
        const QImage image = tab->grab().toImage();
        const QColor highlight = tab->palette().color(QPalette::Highlight);
        if (i == 0) {
            const int top = tab->height() / 2 - h / 2;
            QCOMPARE(areaOf(image, Qt::red), QRect(Q_PADDING_MEDIUM, top, h, h));
        }
        if (tab->isSelected()) {
            const QRect underline
                = areaOf(image.copy(0, tab->height() / 2, tab->width(), tab->height()), highlight)
                      .translated(0, tab->height() / 2);
            QCOMPARE(underline, QRect(0, tab->height() - h / 4, tab->width(), h / 4));
        }
    }
    QCOMPARE(stripOf(bar)->height(), tallest);
    QCOMPARE(stripOf(bar)->height(), stripOf(freshBar)->height());
    QCOMPARE(bar->height(), tallest);
    QCOMPARE(bar->height(), freshBar->height());
    QCOMPARE(bar->minimumHeight(), freshBar->minimumHeight());
    QCOMPARE(bar->maximumHeight(), freshBar->maximumHeight());
    QCOMPARE(stackOf(live.tabs)->geometry(), stackOf(fresh.tabs)->geometry());
    QCOMPARE(live.tabs->widget(1)->geometry(), fresh.tabs->widget(1)->geometry());

    // Qt's tab bar beside it follows the application's font the same way.
    const int grown = QFontMetrics(to).height() - QFontMetrics(from).height();
    if (change == QLatin1String("application font") && fromPoints != toPoints) {
        QCOMPARE(bar->height() > ourBarBefore, grown > 0);
        QCOMPARE(live.qtTabs->tabBar()->height() > qtBarBefore, grown > 0);
    }

    // What the labels' font decides: their widths, the size hints, the image.
    for (int i = 0; i < bar->count(); ++i)
        QCOMPARE(tabAt(bar, i)->findChild<QLabel *>()->font(),
                 tabAt(freshBar, i)->findChild<QLabel *>()->font());
    for (int i = 0; i < bar->count(); ++i) {
        QCOMPARE(tabAt(bar, i)->geometry(), tabAt(freshBar, i)->geometry());
        QCOMPARE(tabAt(bar, i)->sizeHint(), tabAt(freshBar, i)->sizeHint());
    }
    QCOMPARE(stripOf(bar)->sizeHint(), stripOf(freshBar)->sizeHint());
    QCOMPARE(bar->sizeHint(), freshBar->sizeHint());
    QCOMPARE(live.tabs->sizeHint(), fresh.tabs->sizeHint());
    QCOMPARE(live.tabs->minimumSizeHint(), fresh.tabs->minimumSizeHint());
    QCOMPARE(live.tabs->grab().toImage(), fresh.tabs->grab().toImage());
}

QTEST_MAIN(TestTabBarEx)
#include "tst_tabbarex.moc"
