// The tab bar once a host has used the scroll area's own calls on it: its row of
// tabs replaced, taken out or deleted.

#include "folimarktesting.h"

#include "testlimits.h"
#include "varnel/errors.h"
#include "varnel/widgets/folimark.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace varnel;
using namespace folimarktesting;

class TestTabBarEx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutItsRowTheBarIsEmpty_data();
    void withoutItsRowTheBarIsEmpty();
    void rowPutBackServesAgain();
    void takenRowOutlivesItsBar();
    void tabWidgetWithoutItsRow();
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

QTEST_MAIN(TestTabBarEx)
#include "tst_tabbarex.moc"
