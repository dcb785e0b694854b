/*
 * Tests a tool bar that takes actions and widgets as items and looks entries up by object name.
 * The table tests describe items as short strings: Items builds the objects, add and insert pass
 * them to the matching overload, and itemOf and entriesOf translate the bar's entries back to item
 * indexes, so a row can state the expected order as numbers. The other tests build their items by
 * hand and check tooltips, removal, object lifetime, refused nulls and style sheet matching.
 */
#include "varnel/errors.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/toolbar.h"
#include "varnel/widgets/tooltip.h"

#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include <memory>

using namespace varnel;

namespace {

// Items of a table row: "action:NAME" or "widget:NAME" (an empty NAME leaves the
// object name empty).
struct Items
{
    // Parent of the actions. As a member it is destroyed after the destructor body has run, and
    // takes the actions with it.
    QObject owner;
    QList<QObject *> all;
    // QPointers, because a bar may delete a widget it took before this list is walked.
    QList<QPointer<QWidget>> widgets;

    explicit Items(const QStringList &specs)
    {
        for (const QString &spec : specs) {
            // Takes everything after the first colon, so "action:" yields an empty name.
            const QString name = spec.section(QLatin1Char(':'), 1);
            QObject *item = nullptr;
            if (spec.startsWith(QLatin1String("action"))) {
                item = new varnel::QAction(QStringLiteral("A ") + name, &owner);
            } else {
                // Created without a parent, so that a parent found later means a bar has taken the
                // label.
                auto *label = new QLabel(QStringLiteral("W ") + name);
                widgets << label;
                item = label;
            }
            item->setObjectName(name);
            all << item;
        }
    }
    ~Items()
    {
        // Widgets that a bar took went with the bar.
        for (const QPointer<QWidget> &widget : std::as_const(widgets)) {
            // A label that was turned down as a duplicate still has no parent and is deleted here.
            // One with a parent is left to that parent.
            if (widget && !widget->parent())
                delete widget.data();
        }
    }
};

::QAction *add(varnel::QToolBar &bar, QObject *item)
{
    // The cast picks the overload. Whatever is not a varnel::QAction must be a widget, since the
    // static_cast below does not check.
    if (auto *action = qobject_cast<varnel::QAction *>(item))
        return bar.addItem(action);
    return bar.addItem(static_cast<QWidget *>(item));
}

::QAction *insert(varnel::QToolBar &bar, QObject *item, const QObject *before)
{
    if (auto *action = qobject_cast<varnel::QAction *>(item))
        return bar.insertItem(action, before);
    return bar.insertItem(static_cast<QWidget *>(item), before);
}

// Which item an entry stands for, as its index in `items`; -1 for none.
int itemOf(const varnel::QToolBar &bar, const Items &items, const ::QAction *entry)
{
    // An action is its own entry, but a widget sits behind a wrapper action made by Qt, so it is
    // matched through widgetForAction. That call takes a non-const pointer, hence the const_cast.
    for (int i = 0; i < items.all.size(); ++i) {
        QObject *item = items.all[i];
        if (item == entry)
            return i;
        if (item->isWidgetType() && bar.widgetForAction(const_cast<::QAction *>(entry)) == item)
            return i;
    }
    return -1;
}

// Lists the bar's entries in order as item indexes. With item 3 inserted between items 0 and 1 the
// result is {0, 3, 1}; an entry that belongs to no item shows up as -1.
QList<int> entriesOf(const varnel::QToolBar &bar, const Items &items)
{
    QList<int> result;
    for (const ::QAction *entry : bar.actions())
        result << itemOf(bar, items, entry);
    return result;
}

// Renders the widget alone into an image of its own size, so `at` is in the widget's coordinates
// wherever it sits in its parent. The transparent fill keeps unpainted pixels from holding random
// values.
QColor pixelOf(QWidget *widget, QPoint at)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image);
    return image.pixelColor(at);
}

} // namespace

class TestToolBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction();
    void toolButtonsGetAMargin();
    void addItemDuplicates_data();
    void addItemDuplicates();
    void insertItemAnchors_data();
    void insertItemAnchors();
    void actionEntriesGetAToolTipFilter();
    void removeWidget();
    void widgetEntries_leaveNothingBehind_data();
    void widgetEntries_leaveNothingBehind();
    void nullItemsAreRefused();
    void styleSheetsSelectTheBars();
};

void TestToolBar::construction()
{
    varnel::QToolBar plain;
    QVERIFY(plain.windowTitle().isEmpty());
    QVERIFY(plain.objectName().isEmpty());
    QVERIFY(!plain.parent());
    QCOMPARE(plain.styleSheet(), QStringLiteral("QToolBar QToolButton { margin: 4px; }"));

    QViewToolBar named(QStringLiteral("Edit"), QStringLiteral("top-tool-bar"));
    QCOMPARE(named.windowTitle(), QStringLiteral("Edit"));
    QCOMPARE(named.objectName(), QStringLiteral("top-tool-bar"));
    QCOMPARE(named.styleSheet(), plain.styleSheet());
    QVERIFY(qobject_cast<varnel::QToolBar *>(&named));
    QVERIFY(!qobject_cast<QViewToolBar *>(&plain));
}

void TestToolBar::toolButtonsGetAMargin()
{
    QObject owner;
    varnel::QToolBar ours;
    ::QToolBar qts; // styled the same way, less the margin
    qts.setStyleSheet(QStringLiteral("QToolBar QToolButton { margin: 0px; }"));
    // One action can be on both bars, because each bar makes its own button for it. Text and font
    // therefore match and only the margin differs.
    auto *a = new varnel::QAction(QStringLiteral("Action"), &owner);
    ours.addItem(a);
    qts.addAction(a);
    // Showing the bars polishes their buttons, so the style sheets are in effect when the size
    // hints are read.
    ours.show();
    qts.show();
    const QSize with = ours.widgetForAction(a)->sizeHint();
    const QSize without = qts.widgetForAction(a)->sizeHint();
    // A margin of 4 pixels on each side adds 4 + 4 = 8 to both width and height.
    QCOMPARE(with, without + QSize(8, 8));
}

void TestToolBar::addItemDuplicates_data()
{
    QTest::addColumn<QStringList>("items");
    // {0, 0} means that the second add made no entry and handed back the one of item 0.
    QTest::addColumn<QList<int>>("returned"); // per add: the item whose entry came back
    QTest::addColumn<QList<int>>("entries"); // the bar's entries, as items
    // The first four rows pair the two kinds in every order: a name in use blocks a new item
    // whatever its kind.
    QTest::newRow("two actions, one name")
        << QStringList {"action:undo", "action:undo"} << QList<int> {0, 0} << QList<int> {0};
    QTest::newRow("widget named like an action")
        << QStringList {"action:mode", "widget:mode"} << QList<int> {0, 0} << QList<int> {0};
    QTest::newRow("two widgets, one name")
        << QStringList {"widget:combo", "widget:combo"} << QList<int> {0, 0} << QList<int> {0};
    QTest::newRow("action named like a widget")
        << QStringList {"widget:combo", "action:combo"} << QList<int> {0, 0} << QList<int> {0};
    // Empty names do not count as equal here, so four unnamed items give four entries.
    QTest::newRow("unnamed items always add") << QStringList {"action:", "widget:", "action:", "widget:"}
                                              << QList<int> {0, 1, 2, 3} << QList<int> {0, 1, 2, 3};
    QTest::newRow("an entry is found again by its own name")
        << QStringList {"action:a", "widget:b", "action:c"} << QList<int> {0, 1, 2} << QList<int> {0, 1, 2};
}

void TestToolBar::addItemDuplicates()
{
    QFETCH(QStringList, items);
    QFETCH(QList<int>, returned);
    QFETCH(QList<int>, entries);
    // Declared before the bar so that the bar is destroyed first. The labels it took are then
    // gone, and their QPointers null, when Items cleans up.
    Items made(items);
    varnel::QToolBar bar;
    QList<int> got;
    for (QObject *item : std::as_const(made.all)) {
        ::QAction *entry = add(bar, item);
        got << itemOf(bar, made, entry);
        // Only a widget that got its own entry is checked. In the row "action:mode", "widget:mode"
        // the second add returns item 0 while the widget has index 1, so the check is skipped.
        if (item->isWidgetType() && got.last() == made.all.indexOf(item))
            QCOMPARE(entry->objectName(), item->objectName()); // named like its widget
    }
    QCOMPARE(got, returned);
    QCOMPARE(entriesOf(bar, made), entries);
    // Adding every item again changes nothing for named items.
    if (!items.first().endsWith(QLatin1Char(':'))) {
        // No row mixes named and unnamed items, so looking at the first one is enough to decide
        // for the whole row.
        for (QObject *item : std::as_const(made.all))
            add(bar, item);
        QCOMPARE(entriesOf(bar, made), entries);
    }
}

void TestToolBar::insertItemAnchors_data()
{
    QTest::addColumn<QStringList>("items"); // all but the last are added first, by addItem
    // The test only asks whether this is negative. -1 and -2 both select the fresh object, and
    // just `beforeName` tells them apart.
    QTest::addColumn<int>("before"); // the item named as `before`; -1 for a fresh unnamed object
    QTest::addColumn<QString>("beforeName"); // with before == -2: a fresh object of that name
    QTest::addColumn<QList<int>>("entries");
    // Items 0, 1 and 2 are on the bar and item 3 goes in front of item 1, giving 0, 3, 1, 2.
    QTest::newRow("before the second of three")
        << QStringList {"action:one", "widget:two", "action:three", "action:new"} << 1 << QString()
        << QList<int> {0, 3, 1, 2};
    QTest::newRow("a widget before the first")
        << QStringList {"action:one", "widget:two", "widget:new"} << 0 << QString() << QList<int> {2, 0, 1};
    QTest::newRow("no entry of that name appends") << QStringList {"action:one", "action:two", "action:new"}
                                                   << -2 << QStringLiteral("missing") << QList<int> {0, 1, 2};
    // The anchor is matched by name, not by identity: a separate object called "two" still places
    // the new action before item 1.
    QTest::newRow("before need not be on the bar") << QStringList {"action:one", "action:two", "action:new"}
                                                   << -2 << QStringLiteral("two") << QList<int> {0, 2, 1};
    QTest::newRow("an unnamed before, every entry named: appends")
        << QStringList {"action:one", "action:two", "action:new"} << -1 << QString() << QList<int> {0, 1, 2};
    // For an anchor an empty name does match an empty name, unlike in addItem's duplicate check.
    // Items 1 and 2 are both unnamed and the first of them wins.
    QTest::newRow("an unnamed before finds the first unnamed entry")
        << QStringList {"action:one", "action:", "action:", "action:new"} << -1 << QString()
        << QList<int> {0, 3, 1, 2};
    // insertItem does not look for duplicates, so the widget gets an entry of its own in front of
    // the action with the same name.
    QTest::newRow("a name already on the bar is added again")
        << QStringList {"action:one", "widget:one"} << -2 << QStringLiteral("one") << QList<int> {1, 0};
}

void TestToolBar::insertItemAnchors()
{
    QFETCH(QStringList, items);
    QFETCH(int, before);
    QFETCH(QString, beforeName);
    QFETCH(QList<int>, entries);
    Items made(items);
    varnel::QToolBar bar;
    for (int i = 0; i < made.all.size() - 1; ++i)
        add(bar, made.all[i]);
    QObject fresh;
    fresh.setObjectName(beforeName);
    const QObject *anchor = before >= 0 ? made.all[before] : &fresh;
    QObject *item = made.all.last();
    ::QAction *entry = insert(bar, item, anchor);
    QCOMPARE(itemOf(bar, made, entry), made.all.size() - 1);
    QCOMPARE(entriesOf(bar, made), entries);
    // addItem names a widget's entry after the widget, whereas insertItem leaves the entry
    // unnamed.
    if (item->isWidgetType())
        QVERIFY(entry->objectName().isEmpty());
}

void TestToolBar::actionEntriesGetAToolTipFilter()
{
    QObject owner;
    varnel::QToolBar bar;
    auto *a = new varnel::QAction(QStringLiteral("Undo"), &owner);
    a->setToolTip(QStringLiteral("Undo the last edit"));
    bar.addItem(a);
    bar.show();
    QWidget *button = bar.widgetForAction(a);
    // Held in a QPointer because the filter can die with its button. A raw pointer could by chance
    // equal the address of the second filter and fail the comparison below.
    QPointer<QToolTipFilter> first = varnel::QToolBar::toolTipFilter(a);
    QVERIFY(first);
    QCOMPARE(first->widget(), button);
    // Sending the help event straight to the button avoids waiting for a real hover. Delivery is
    // synchronous, so the tooltip can be checked on the next line.
    QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), button->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(button, &event);
    QVERIFY(first->isToolTipVisible());
    QCOMPARE(first->toolTip()->text(), QStringLiteral("Undo the last edit"));

    // Adding the action again replaces the filter with one for its new button.
    QObject anchor;
    bar.insertItem(a, &anchor);
    QToolTipFilter *second = varnel::QToolBar::toolTipFilter(a);
    QVERIFY(second);
    QVERIFY(second != first);
    QCOMPARE(second->widget(), bar.widgetForAction(a));

    // Widget entries get none; the removed action keeps the property, whose filter
    // went with the button.
    auto *label = new QLabel(QStringLiteral("label"));
    ::QAction *labelEntry = bar.addItem(label);
    QVERIFY(!varnel::QToolBar::toolTipFilter(labelEntry));
    bar.removeWidget(bar.widgetForAction(a));
    // isValid only tells that the property is still set, not that the filter it refers to is
    // alive.
    QVERIFY(a->property(varnel::QToolBar::TOOL_TIP_FILTER_PROPERTY).isValid());
}

void TestToolBar::removeWidget()
{
    QObject owner;
    varnel::QToolBar bar;
    auto *a = new varnel::QAction(QStringLiteral("a"), &owner);
    auto *label = new QLabel(QStringLiteral("label"));
    auto *b = new varnel::QAction(QStringLiteral("b"), &owner);
    bar.addItem(a);
    bar.addItem(label);
    bar.addItem(b);

    QLabel stranger;
    // A widget that is not on the bar and a null pointer are both ignored, so all three entries
    // stay.
    bar.removeWidget(&stranger);
    bar.removeWidget(nullptr);
    QCOMPARE(bar.actions().size(), 3);

    bar.removeWidget(label);
    QCOMPARE(bar.actions(), (QList<::QAction *> {a, b}));
    // An action is taken off through the button that the bar made for it. The action itself lives
    // on under `owner`.
    bar.removeWidget(bar.widgetForAction(b));
    QCOMPARE(bar.actions(), QList<::QAction *> {a});
}

void TestToolBar::widgetEntries_leaveNothingBehind_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("taken");
    // Four ways on and three ways off make 12 rows. The test compares these strings literally and
    // handles the last of each list in an else branch, so a reworded string would silently run
    // that branch.
    for (const char *how : {"addItem", "insertItem", "Qt's addWidget", "Qt's insertWidget"}) {
        for (const char *taken : {"removed, then deleted", "deleted on the bar", "its action deleted"})
            QTest::addRow("%s, %s", how, taken) << how << taken;
    }
}

// The widget action that Qt makes for a widget entry goes once the widget has:
// entries put on and taken off again and again leave the bar as it was.
void TestToolBar::widgetEntries_leaveNothingBehind()
{
    QFETCH(QString, how);
    QFETCH(QString, taken);
    QObject owner;
    varnel::QToolBar bar;
    auto *first = new varnel::QAction(QStringLiteral("first"), &owner);
    first->setObjectName(QStringLiteral("first"));
    bar.addItem(first);
    // -1 means not measured yet. The baseline is taken at the end of the first round, so helper
    // children that the bar creates once and keeps are not mistaken for leftovers.
    qsizetype objects = -1;
    for (int round = 0; round < 20; ++round) {
        auto *label = new QLabel(QStringLiteral("label"));
        // The name is the same in every round, so with addItem a named entry left over from the
        // last round would come back instead of a new one and fail the widget check below.
        label->setObjectName(QStringLiteral("label"));
        ::QAction *entry = nullptr;
        if (how == QLatin1String("addItem"))
            entry = bar.addItem(label);
        else if (how == QLatin1String("insertItem"))
            entry = bar.insertItem(label, first);
        else if (how == QLatin1String("Qt's addWidget"))
            entry = bar.addWidget(label);
        else
            entry = bar.insertWidget(first, label);
        QCOMPARE(bar.widgetForAction(entry), label);
        const QPointer<::QAction> wrapper(entry);
        if (taken == QLatin1String("removed, then deleted")) {
            bar.removeWidget(label);
            // The widget is the caller's again: alive, hidden and without a parent.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Deferred deletes have just been delivered, so a deletion queued for the label by
            // removeWidget would already have struck.
            QVERIFY(!label->parent());
            QVERIFY(label->isHidden());
            delete label;
        } else if (taken == QLatin1String("deleted on the bar")) {
            delete label;
        } else {
            const QPointer<QLabel> alive(label);
            delete entry; // Qt's widget action takes its widget along
            QVERIFY(!alive);
        }
        // Checked before the deferred deletes are delivered: the entry has to leave the bar at
        // once, even if its wrapper object is destroyed later.
        QCOMPARE(bar.actions(), QList<::QAction *> {first});
        // No event loop runs between rounds, so deferred deletions must be delivered explicitly or
        // the wrapper would still be alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!wrapper);
        if (objects < 0)
            objects = bar.findChildren<QObject *>().size();
        // A single object left behind per round would already show in the second round, as one
        // child more than the baseline.
        QCOMPARE(bar.findChildren<QObject *>().size(), objects);
    }
}

void TestToolBar::nullItemsAreRefused()
{
    varnel::QToolBar bar;
    QObject owner;
    auto *a = new varnel::QAction(QStringLiteral("a"), &owner);
    // The casts choose the overload, as a bare nullptr would fit both.
    QVERIFY_THROWS_EXCEPTION(TypeError, bar.addItem(static_cast<varnel::QAction *>(nullptr)));
    QVERIFY_THROWS_EXCEPTION(TypeError, bar.addItem(static_cast<QWidget *>(nullptr)));
    QVERIFY_THROWS_EXCEPTION(TypeError, bar.insertItem(a, nullptr));
    QVERIFY_THROWS_EXCEPTION(TypeError, bar.insertItem(static_cast<QWidget *>(nullptr), &owner));
    // A refused call must leave no entry behind, including the insert where the action was fine
    // and only the anchor was null.
    QVERIFY(bar.actions().isEmpty());
}

void TestToolBar::styleSheetsSelectTheBars()
{
    QWidget host;
    // A type selector also matches derived classes, so the first rule applies to both bars. Style
    // sheets write the namespace separator :: as --. Both rules are equally specific, so the later
    // one wins for the view bar and their order matters.
    host.setStyleSheet(QStringLiteral("QToolBar { background: #00ff00; border: none; }"
                                      "varnel--QViewToolBar { background: #ff0000; }"));
    auto *plain = new varnel::QToolBar;
    auto *view = new QViewToolBar;
    // Done before the host is shown, because children present at that point are shown along with
    // it. The host also deletes both bars.
    plain->setParent(&host);
    view->setParent(&host);
    plain->setGeometry(0, 0, 100, 30);
    view->setGeometry(0, 40, 100, 30);
    host.resize(120, 80);
    host.show();
    // (50, 15) is the middle of a 100x30 bar, away from its edges and handle.
    QCOMPARE(pixelOf(plain, QPoint(50, 15)), QColor(0, 255, 0));
    QCOMPARE(pixelOf(view, QPoint(50, 15)), QColor(255, 0, 0));
}

// Provides main with a QApplication, which widgets need. The moc include has to follow the class,
// since a Q_OBJECT class defined in a .cpp gets its meta-object code that way.
QTEST_MAIN(TestToolBar)
#include "tst_toolbar.moc"
