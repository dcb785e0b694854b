// Pressing, reordering and dragging tabs out, driven by mouse events sent to the
// tabs, and drops onto strips built by hand. One gesture between two windows runs
// for real where there is a window system (see liveDragBetweenWindows).

#include "folimarktesting.h"
#include "modalstep.h"

#include "testlimits.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/folimark.h"
#include "varnel/widgets/gadgetkey.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>

using namespace varnel;
using namespace folimarktesting;

namespace {

const char *const RECORD = "xvarnel_dragged_tab";
const QString TAB_FORMAT = QStringLiteral("application/x-xvarnel-tab");

// Notes every write of the drag record on the application object:
// "strip=<object name>,tab=<text>,from=<index>" or "cleared".
class RecordSpy : public QObject
{
public:
    RecordSpy() { qApp->installEventFilter(this); }
    ~RecordSpy() override { qApp->removeEventFilter(this); }
    QStringList writes;

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (obj != qApp || event->type() != QEvent::DynamicPropertyChange)
            return false;
        const QVariantMap record = qApp->property(RECORD).toMap();
        if (record.isEmpty()) {
            writes << QStringLiteral("cleared");
            return false;
        }
        auto *strip = qobject_cast<TabStrip *>(
            record.value(QStringLiteral("source_strip")).value<QPointer<QObject>>());
        auto *tab = qobject_cast<Tab *>(record.value(QStringLiteral("widget")).value<QPointer<QObject>>());
        writes << QStringLiteral("strip=%1,tab=%2,from=%3")
                      .arg(strip ? strip->objectName() : QStringLiteral("?"),
                           tab ? tab->text() : QStringLiteral("?"))
                      .arg(record.value(QStringLiteral("from_index"), -1).toInt());
        return false;
    }
};

// A tab bar with tabs A, B, C of the given widths, no spacing, shown and laid out.
struct Row
{
    explicit Row(const QList<int> &widths = {100, 80, 120})
    {
        tabs.resize(600, 120);
        for (int i = 0; i < widths.size(); ++i) {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("page ") + QChar(u'A' + i));
            tabs.addTab(page, QString(QChar(u'A' + i)));
            tabAt(bar(), i)->setFixedWidth(widths.at(i));
        }
        stripOf(bar())->setObjectName(QStringLiteral("strip"));
    }
    QTabBarEx *bar() { return barOf(&tabs); }
    TabStrip *strip() { return stripOf(bar()); }
    Tab *tab(int i) { return tabAt(bar(), i); }

    QFolimark tabs;
};

// Shows the row and, beside it, target with pages T, U and V.
bool showWithTarget(Row &source, QFolimark &target)
{
    target.resize(600, 120);
    addPages(&target, 3, QStringLiteral("T"));
    return showLaidOut(&source.tabs) && showLaidOut(&target);
}

// Press a tab at (10, 10), then move it by (dx, dy) from there.
void pressAndMove(Tab *tab, int dx, int dy)
{
    const QPoint press(10, 10);
    sendMouse(tab, QEvent::MouseButtonPress, press);
    sendMouse(tab, QEvent::MouseMove, press + QPoint(dx, dy), Qt::NoButton);
}

// Moves the pressed tab so that its left edge would be at `left` in the strip,
// keeping the grabbed point (10, 10) under the pointer.
void moveLeftEdgeTo(Tab *tab, int left)
{
    const QPoint inStrip(left + 10, 10);
    sendMouse(tab, QEvent::MouseMove, inStrip - tab->pos(), Qt::NoButton);
}

struct Drop
{
    bool accepted;
    Qt::DropAction action;
};

// Enters `target` and drops there, as a drag does: Qt delivers a drop only to the
// widget that accepted the drag's entering.
Drop deliverDrop(TabStrip *target, const QPoint &pos, const QMimeData *mime)
{
    QDragEnterEvent enter(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(QPointF(pos), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    QApplication::sendEvent(target, &event);
    return {event.isAccepted(), event.dropAction()};
}

// Drops on `target` at `pos` (strip coordinates) with the record of a drag of
// `tab` from `source` at `from`; a null source writes no record.
Drop dropOn(TabStrip *target, const QPoint &pos, TabStrip *source, Tab *tab, int from, bool withFormat = true)
{
    if (source) {
        QVariantMap record;
        record.insert(QStringLiteral("source_strip"), QVariant::fromValue(QPointer<QObject>(source)));
        record.insert(QStringLiteral("widget"), QVariant::fromValue(QPointer<QObject>(tab)));
        record.insert(QStringLiteral("from_index"), from);
        qApp->setProperty(RECORD, record);
    }
    QMimeData mime;
    if (withFormat)
        mime.setData(TAB_FORMAT, QByteArrayLiteral("tab"));
    else
        mime.setText(QStringLiteral("tab"));
    const Drop drop = deliverDrop(target, pos, &mime);
    qApp->setProperty(RECORD, QVariant());
    return drop;
}

// Drops on `target` at `pos` as soon as a tab's drag writes its record, from inside
// the dragged tab's own mouse event, where the drag's loop would deliver the drop.
class DropWhenDragged : public QObject
{
public:
    DropWhenDragged(TabStrip *target, const QPoint &pos)
        : _target(target)
        , _pos(pos)
    {
        qApp->installEventFilter(this);
    }
    ~DropWhenDragged() override { qApp->removeEventFilter(this); }
    bool dropped = false;
    bool accepted = false;

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (obj != qApp || event->type() != QEvent::DynamicPropertyChange || dropped
            || static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() != RECORD
            || qApp->property(RECORD).isNull())
            return false;
        dropped = true;
        QMimeData mime;
        mime.setData(TAB_FORMAT, QByteArrayLiteral("tab"));
        accepted = deliverDrop(_target, _pos, &mime).accepted;
        return false;
    }

private:
    TabStrip *_target;
    QPoint _pos;
};

QPoint centreOf(Tab *tab)
{
    return tab->geometry().center();
}

// Beyond the row's end: left of the last tab under right to left.
QPoint pastTheLastTab(QTabBarEx *bar)
{
    const QRect last = tabAt(bar, bar->count() - 1)->geometry();
    return QPoint(bar->isRightToLeft() ? last.left() - 20 : last.right() + 20, 10);
}

// Names the icons a test hands out, so that a failure shows which tab shows which.
class IconNames
{
public:
    QIcon add(const QString &name, const QIcon &icon)
    {
        _known.append({name, imageOf(icon)});
        return icon;
    }
    QIcon add(const QString &name, const QColor &colour)
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        return add(name, QIcon(pixmap));
    }
    QString nameOf(const QIcon &icon) const
    {
        if (icon.isNull())
            return QStringLiteral("none");
        const QImage image = imageOf(icon);
        for (const auto &[name, known] : _known) {
            if (known == image)
                return name;
        }
        return QStringLiteral("?");
    }

private:
    QList<std::pair<QString, QImage>> _known;
};

// What the tab at `index` shows, read through the index-taking getters:
// "text|tool tip|icon|closeable or fixed".
QString tabShown(QFolimark *tabs, int index, const IconNames &icons)
{
    return QStringList {tabs->tabText(index), tabs->tabToolTip(index), icons.nameOf(tabs->tabIcon(index)),
                        barOf(tabs)->isTabCloseable(index) ? QStringLiteral("closeable")
                                                           : QStringLiteral("fixed")}
        .join(u'|');
}

// The tab of `text` found without an index.
Tab *tabWithText(TabStrip *strip, const QString &text)
{
    for (Tab *tab : strip->findChildren<Tab *>()) {
        if (tab->text() == text)
            return tab;
    }
    return nullptr;
}

// Drags the tab at `from` by its centre onto the centre of the tab at `onto`, in
// four moves, and lets go there.
void dragSideways(QFolimark *tabs, int from, int onto)
{
    Tab *dragged = tabAt(barOf(tabs), from);
    Tab *target = tabAt(barOf(tabs), onto);
    const QPoint start = dragged->mapToGlobal(dragged->rect().center());
    const QPoint end = target->mapToGlobal(target->rect().center());
    sendMouse(dragged, QEvent::MouseButtonPress, dragged->mapFromGlobal(start));
    for (int step = 1; step <= 4; ++step)
        sendMouse(dragged, QEvent::MouseMove, dragged->mapFromGlobal(start + (end - start) * step / 4),
                  Qt::NoButton);
    sendMouse(dragged, QEvent::MouseButtonRelease, dragged->mapFromGlobal(end), Qt::LeftButton, Qt::NoButton);
}

// The same gesture on Qt's tab widget.
void dragSideways(QTabWidget *tabs, int from, int onto)
{
    QTabBar *bar = tabs->tabBar();
    const QPoint start = bar->tabRect(from).center();
    const QPoint end = bar->tabRect(onto).center();
    sendMouse(bar, QEvent::MouseButtonPress, start);
    for (int step = 1; step <= 4; ++step)
        sendMouse(bar, QEvent::MouseMove, start + (end - start) * step / 4, Qt::NoButton);
    sendMouse(bar, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
}

// The tab that is current, drawn selected and shown alike, or what differs.
QString currentTab(QFolimark *tabs)
{
    const int index = tabs->currentIndex();
    const QString current = index >= 0 ? tabs->tabText(index) : QStringLiteral("none");
    QStringList selected;
    for (int i : selectedIndexes(barOf(tabs)))
        selected << tabs->tabText(i);
    QWidget *page = stackOf(tabs)->currentWidget();
    const QString shown = page ? page->objectName().mid(5) : QStringLiteral("none");
    if (selected == QStringList {current} && shown == current)
        return current;
    return QStringLiteral("current %1, selected %2, shown %3").arg(current, selected.join(u','), shown);
}

template<typename TabWidget> QStringList tabTexts(TabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

} // namespace

class TestFolimarkDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QTheme::instance()->setDark(false);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Pointer handling
    void filterResults_data();
    void filterResults();
    void pressSelectsThenClicks();
    void directionThresholds_data();
    void directionThresholds();
    void reorderSlots_data();
    void reorderSlots();
    void clampKeepsTheLowerBound();
    void releaseCompletesTheReorder_data();
    void releaseCompletesTheReorder();
    void doubleClickAndStrayEvents();
    void changingTabsDuringAReorder_data();
    void changingTabsDuringAReorder();
    void lostReleaseEndsThePress_data();
    void lostReleaseEndsThePress();
    void hostUsesIndexesDuringASidewaysDrag_data();
    void hostUsesIndexesDuringASidewaysDrag();
    void sidewaysDropLandsUnderThePointer_data();
    void sidewaysDropLandsUnderThePointer();
    void sidewaysDropAfterTheHostKeptItsTab_data();
    void sidewaysDropAfterTheHostKeptItsTab();

    // Drops
    void dragEnterAndMoveTestTheFormat();
    void dropsBetweenTabWidgets_data();
    void dropsBetweenTabWidgets();
    void droppingTheOnlyTab();
    void pagesDeletedByHostSlotsDuringADrop_data();
    void pagesDeletedByHostSlotsDuringADrop();
    void dropsOnTheOwnStrip_data();
    void dropsOnTheOwnStrip();
    void ignoredDrops();
    void hostChangesTheCurrentTabDuringTheDrag_data();
    void hostChangesTheCurrentTabDuringTheDrag();
    void dropFollowedByAHostClosingATab();
    void dropIntoATabWidgetInsideTheDraggedPage_data();
    void dropIntoATabWidgetInsideTheDraggedPage();

    void liveDragBetweenWindows();
    void sourceDeletedDuringTheDrag_data();
    void sourceDeletedDuringTheDrag();
    void emptiedSourceClosedByItsHost();
};

// ---------------------------------------------------------------------------
// Pointer handling

void TestFolimarkDrag::filterResults_data()
{
    QTest::addColumn<bool>("onTab");
    QTest::addColumn<bool>("pressedBefore");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("consumed");
    const int press = QEvent::MouseButtonPress;
    QTest::newRow("not a tab") << false << false << press << int(Qt::LeftButton) << false;
    QTest::newRow("left press, idle") << true << false << press << int(Qt::LeftButton) << true;
    QTest::newRow("left press while pressed") << true << true << press << int(Qt::LeftButton) << true;
    QTest::newRow("right press") << true << false << press << int(Qt::RightButton) << false;
    QTest::newRow("release, idle") << true << false << int(QEvent::MouseButtonRelease) << int(Qt::RightButton)
                                   << true;
    QTest::newRow("double click, right")
        << true << false << int(QEvent::MouseButtonDblClick) << int(Qt::RightButton) << true;
    QTest::newRow("move, idle") << true << false << int(QEvent::MouseMove) << int(Qt::NoButton) << true;
    QTest::newRow("move, pressed") << true << true << int(QEvent::MouseMove) << int(Qt::NoButton) << true;
}

void TestFolimarkDrag::filterResults()
{
    QFETCH(bool, onTab);
    QFETCH(bool, pressedBefore);
    QFETCH(int, type);
    QFETCH(int, button);
    QFETCH(bool, consumed);
    Row row;
    if (pressedBefore)
        QVERIFY(filterResult(row.strip(), row.tab(1), QEvent::MouseButtonPress, QPoint(5, 5)));
    QObject *obj = onTab ? static_cast<QObject *>(row.tab(1)) : row.strip();
    QCOMPARE(filterResult(row.strip(), obj, QEvent::Type(type), QPoint(5, 5), Qt::MouseButton(button)),
             consumed);

    // Other events reach the tab.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QVERIFY(!row.strip()->eventFilter(row.tab(1), &key));
}

void TestFolimarkDrag::pressSelectsThenClicks()
{
    Row row;
    BarLog log(row.bar());
    sendMouse(row.tab(2), QEvent::MouseButtonPress, QPoint(5, 5));
    QCOMPARE(log, (QStringList {"current:2", "clicked:2"}));
    QCOMPARE(row.tabs.currentIndex(), 2);
    sendMouse(row.tab(2), QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    sendMouse(row.tab(2), QEvent::MouseButtonPress, QPoint(5, 5));
    QCOMPARE(log, (QStringList {"current:2", "clicked:2", "clicked:2"}));
    // A left press while one is followed (whose release went elsewhere) is a press
    // of its own; a right press passes by.
    sendMouse(row.tab(0), QEvent::MouseButtonPress, QPoint(5, 5));
    sendMouse(row.tab(0), QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    sendMouse(row.tab(1), QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    QCOMPARE(log, (QStringList {"current:2", "clicked:2", "clicked:2", "current:0", "clicked:0"}));
    // The right press started nothing: a long move finds the strip idle.
    sendMouse(row.tab(1), QEvent::MouseMove, QPoint(40, 5), Qt::NoButton);
    QVERIFY(placeHolderOf(row.strip())->isHidden());
}

void TestFolimarkDrag::directionThresholds_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<QString>("direction");
    QTest::newRow("7 right") << 7 << 0 << "none";
    QTest::newRow("8 right, 3 down") << 8 << 3 << "horizontal";
    QTest::newRow("8 left") << -8 << 0 << "horizontal";
    QTest::newRow("10 right, 10 down") << 10 << 10 << "none";
    QTest::newRow("5 right, 12 down") << 5 << 12 << "vertical";
    QTest::newRow("12 up") << 0 << -12 << "vertical";
    QTest::newRow("11 down") << 0 << 11 << "none";
    QTest::newRow("12 right, 12 down") << 12 << 12 << "none";
}

void TestFolimarkDrag::directionThresholds()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(QString, direction);
    Row row;
    QVERIFY(showLaidOut(&row.tabs));
    RecordSpy records;
    Tab *b = row.tab(1);
    const QPoint where = b->pos();
    pressAndMove(b, dx, dy);

    // The deciding move neither moves the tab nor starts the drag out.
    QCOMPARE(b->pos(), where);
    QCOMPARE(records.writes, QStringList());
    QWidget *placeHolder = placeHolderOf(row.strip());
    if (direction == QLatin1String("horizontal")) {
        QVERIFY(!placeHolder->isHidden());
        QCOMPARE(placeHolder->size(), b->size());
        QCOMPARE(rowOf(row.strip())->indexOf(placeHolder), 1);
        QCOMPARE(rowOf(row.strip())->indexOf(b), -1);
        QCOMPARE(b->parentWidget(), row.strip());
    } else {
        QVERIFY(placeHolder->isHidden());
        QCOMPARE(rowTexts(row.bar()), (QStringList {"A", "B", "C"}));
    }

    // The next move: a pending drag out runs (here it ends at once, refused),
    // writing and then clearing the record; an undecided press decides now.
    sendMouse(b, QEvent::MouseMove, QPoint(10, 10) + QPoint(20, 0), Qt::NoButton);
    if (direction == QLatin1String("vertical")) {
        QCOMPARE(records.writes, (QStringList {"strip=strip,tab=B,from=1", "cleared"}));
        QVERIFY(qApp->property(RECORD).isNull());
        // The press is over: further moves start nothing.
        sendMouse(b, QEvent::MouseMove, QPoint(60, 10), Qt::NoButton);
        QVERIFY(placeHolder->isHidden());
    } else {
        QCOMPARE(records.writes, QStringList());
        QVERIFY(!placeHolder->isHidden());
    }
    sendMouse(b, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    QVERIFY(placeHolder->isHidden());
    QCOMPARE(row.tabs.count(), 3);
}

void TestFolimarkDrag::reorderSlots_data()
{
    // Tabs A (100 px), B (80 px), C (120 px); B is dragged. The other tabs' slots
    // start at 0, 100 and 220. Under right to left the same rows run mirrored: x
    // counts from the strip's right edge, to B's right edge.
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("shownAt");
    for (bool rightToLeft : {false, true}) {
        const char *direction = rightToLeft ? "right to left" : "left to right";
        QTest::addRow("one pixel before B's start, %s", direction) << rightToLeft << 99 << 0 << 99;
        QTest::addRow("B's own start, %s", direction) << rightToLeft << 100 << 1 << 100;
        QTest::addRow("within C, %s", direction) << rightToLeft << 219 << 1 << 219;
        QTest::addRow("C's whole width, %s", direction) << rightToLeft << 220 << 2 << 220;
        QTest::addRow("beyond the row's start, %s", direction) << rightToLeft << -50 << 0 << 0;
        QTest::addRow("beyond the row's end, %s", direction) << rightToLeft << 500 << 2 << 220;
    }
}

void TestFolimarkDrag::reorderSlots()
{
    QFETCH(bool, rightToLeft);
    QFETCH(int, left);
    QFETCH(int, slot);
    QFETCH(int, shownAt);
    if (rightToLeft)
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    Row row;
    QVERIFY(showLaidOut(&row.tabs));
    const int width = row.strip()->width();
    auto mirrored = [&](int x, int tabWidth = 80) { return rightToLeft ? width - x - tabWidth : x; };
    QCOMPARE(row.tab(2)->x(), mirrored(180, 120));
    Tab *b = row.tab(1);
    left = mirrored(left);
    shownAt = mirrored(shownAt);
    pressAndMove(b, rightToLeft ? -8 : 8, 0);
    moveLeftEdgeTo(b, left);
    QCOMPARE(rowOf(row.strip())->indexOf(placeHolderOf(row.strip())), slot);
    QCOMPARE(b->pos(), QPoint(shownAt, 0));
    QVERIFY(b->isVisible());
}

void TestFolimarkDrag::clampKeepsTheLowerBound()
{
    QCOMPARE(TabStrip::clamp(5, 0, 10), 5);
    QCOMPARE(TabStrip::clamp(-5, 0, 10), 0);
    QCOMPARE(TabStrip::clamp(15, 0, 10), 10);
    // A tab wider than the room left: the row's start wins.
    QCOMPARE(TabStrip::clamp(15, 10, 0), 10);
    QCOMPARE(TabStrip::clamp(-15, 10, 0), 10);
}

void TestFolimarkDrag::releaseCompletesTheReorder_data()
{
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("releaseButton");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("expectedSignals");
    QTest::newRow("in its own slot") << 1 << 110 << int(Qt::LeftButton) << QStringList {"A", "B", "C"}
                                     << QStringList();
    QTest::newRow("before A") << 1 << 20 << int(Qt::LeftButton) << QStringList {"B", "A", "C"}
                              << QStringList {"moved:1,0", "current:0"};
    QTest::newRow("right button ends it") << 1 << 250 << int(Qt::RightButton) << QStringList {"A", "C", "B"}
                                          << QStringList {"moved:1,2", "current:2"};
    QTest::newRow("first to last") << 0 << 300 << int(Qt::LeftButton) << QStringList {"B", "C", "A"}
                                   << QStringList {"moved:0,2", "current:2"};
}

void TestFolimarkDrag::releaseCompletesTheReorder()
{
    QFETCH(int, pressed);
    QFETCH(int, left);
    QFETCH(int, releaseButton);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expectedSignals);
    Row row;
    QVERIFY(showLaidOut(&row.tabs));
    Tab *tab = row.tab(pressed);
    const QString pageName = row.tabs.widget(pressed)->objectName();
    sendMouse(tab, QEvent::MouseButtonPress, QPoint(10, 10));
    BarLog log(row.bar());
    FolimarkLog hostLog(&row.tabs);
    QString shownWhenAnnounced;
    connect(&row.tabs, &QFolimark::currentChanged, this,
            [&] { shownWhenAnnounced = stackOf(&row.tabs)->currentWidget()->objectName(); });

    sendMouse(tab, QEvent::MouseMove, QPoint(18, 10), Qt::NoButton);
    moveLeftEdgeTo(tab, left);
    sendMouse(tab, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::MouseButton(releaseButton), Qt::NoButton);

    QCOMPARE(log, expectedSignals);
    QCOMPARE(rowTexts(row.bar()), texts);
    const int to = int(texts.indexOf(tab->text()));
    QCOMPARE(row.tabs.currentIndex(), to);
    QCOMPARE(selectedIndexes(row.bar()), QList<int> {to});
    QVERIFY(placeHolderOf(row.strip())->isHidden());
    // The pages follow the tabs; the host hears only currentChanged, once the
    // moved page is shown.
    QCOMPARE(row.tabs.widget(to)->objectName(), pageName);
    QCOMPARE(stackOf(&row.tabs)->currentWidget()->objectName(), pageName);
    QCOMPARE(hostLog,
             expectedSignals.isEmpty() ? QStringList() : QStringList {QStringLiteral("current:%1").arg(to)});
    if (!expectedSignals.isEmpty())
        QCOMPARE(shownWhenAnnounced, pageName);
    // The strip is idle again: a move starts nothing.
    sendMouse(tab, QEvent::MouseMove, QPoint(60, 10), Qt::NoButton);
    QVERIFY(placeHolderOf(row.strip())->isHidden());
}

void TestFolimarkDrag::doubleClickAndStrayEvents()
{
    Row row;
    BarLog log(row.bar());
    // A release and a move with no press followed are consumed without a signal.
    sendMouse(row.tab(1), QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    sendMouse(row.tab(1), QEvent::MouseMove, QPoint(40, 5), Qt::NoButton, Qt::NoButton);
    QCOMPARE(log, QStringList());

    sendMouse(row.tab(1), QEvent::MouseButtonDblClick, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    QCOMPARE(log, QStringList {"double:1"});

    // A double click leaves a followed press as it was.
    sendMouse(row.tab(2), QEvent::MouseButtonPress, QPoint(10, 10));
    sendMouse(row.tab(2), QEvent::MouseButtonDblClick, QPoint(10, 10));
    sendMouse(row.tab(2), QEvent::MouseMove, QPoint(20, 10), Qt::NoButton);
    QVERIFY(!placeHolderOf(row.strip())->isHidden());
    QCOMPARE(log, (QStringList {"double:1", "current:2", "clicked:2", "double:2"}));
}

void TestFolimarkDrag::changingTabsDuringAReorder_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("remove the dragged tab") << "remove 1" << QStringList {"A", "C"};
    QTest::newRow("remove the tab in the slot it reached") << "remove 2" << QStringList {"A", "B"};
    QTest::newRow("insert in front") << "insert 0" << QStringList {"new", "A", "B", "C"};
    QTest::newRow("make another tab current") << "select 0" << QStringList {"A", "B", "C"};
}

void TestFolimarkDrag::changingTabsDuringAReorder()
{
    // The host changes the tabs while B is dragged sideways past C: the tab goes
    // back to its place first, so that tabs and pages stay in step.
    QFETCH(QString, change);
    QFETCH(QStringList, texts);
    Row row;
    QVERIFY(showLaidOut(&row.tabs));
    Tab *b = row.tab(1);
    pressAndMove(b, 8, 0);
    moveLeftEdgeTo(b, 220);
    QCOMPARE(rowTexts(row.bar()), (QStringList {"A", "C", "_"}));
    QCOMPARE(row.tabs.tabText(1), QStringLiteral("B")); // indexes keep the pages' order
    BarLog log(row.bar());

    const int index = change.mid(7).toInt();
    if (change.startsWith(QLatin1String("remove"))) {
        row.tabs.removeTab(index);
    } else if (change.startsWith(QLatin1String("select"))) {
        row.tabs.setCurrentIndex(index);
    } else {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("page new"));
        row.tabs.insertTab(index, page, QStringLiteral("new"));
    }
    QCOMPARE(rowTexts(row.bar()), texts);
    QStringList pages;
    for (const QString &text : texts)
        pages << QStringLiteral("page ") + text;
    QCOMPARE(pageNames(&row.tabs), pages);
    QVERIFY(placeHolderOf(row.strip())->isHidden());
    QCOMPARE(selectedIndexes(row.bar()), QList<int> {row.tabs.currentIndex()});
    QCOMPARE(stackOf(&row.tabs)->currentWidget(), row.tabs.widget(row.tabs.currentIndex()));

    // The gesture is over: its release moves nothing.
    log.clear();
    if (texts.contains(QStringLiteral("B")))
        sendMouse(b, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(log, QStringList());
    QCOMPARE(rowTexts(row.bar()), texts);
}

void TestFolimarkDrag::lostReleaseEndsThePress_data()
{
    QTest::addColumn<bool>("dialog"); // the host's modal dialog takes the release, else it goes elsewhere
    QTest::addColumn<bool>("strayMove"); // a move with no button held reaches the pressed tab
    QTest::addColumn<bool>("intoTarget"); // C goes into another tab widget, else to the row's front
    QTest::newRow("dialog, sideways") << true << false << false;
    QTest::newRow("dialog, into another tab widget") << true << false << true;
    QTest::newRow("release elsewhere, sideways") << false << false << false;
    QTest::newRow("release elsewhere, into another tab widget") << false << false << true;
    QTest::newRow("a move without a button, sideways") << false << true << false;
    QTest::newRow("a move without a button, into another tab widget") << false << true << true;
}

void TestFolimarkDrag::lostReleaseEndsThePress()
{
    // A is pressed and its release never reaches the strip; then C is dragged.
    QFETCH(bool, dialog);
    QFETCH(bool, strayMove);
    QFETCH(bool, intoTarget);
    Row source;
    QFolimark target;
    QVERIFY(showWithTarget(source, target));
    source.tabs.setCurrentIndex(1);
    bool dialogShown = false;
    if (dialog) {
        connect(&source.tabs, &QFolimark::currentChanged, this, [&] {
            if (std::exchange(dialogShown, true))
                return;
            whenModal<QDialog>([](QDialog *shown) {
                QTest::mouseRelease(shown, Qt::LeftButton, {}, QPoint(5, 5));
                shown->reject();
            });
            QDialog modal(&source.tabs);
            modal.exec();
        });
    }
    Tab *a = source.tab(0);
    Tab *c = source.tab(2);
    sendMouse(a, QEvent::MouseButtonPress, QPoint(10, 10));
    QCOMPARE(dialogShown, dialog);
    if (!dialog)
        sendMouse(stackOf(&source.tabs)->currentWidget(), QEvent::MouseButtonRelease, QPoint(10, 10),
                  Qt::LeftButton, Qt::NoButton);
    QCOMPARE(source.tabs.currentIndex(), 0);
    BarLog log(source.bar());
    if (strayMove) {
        // A host that tracks the pointer over its tabs lets moves with no button
        // held reach the strip; they drag nothing.
        a->setMouseTracking(true);
        sendMouse(a, QEvent::MouseMove, QPoint(60, 10), Qt::NoButton, Qt::NoButton);
        sendMouse(a, QEvent::MouseMove, QPoint(80, 10), Qt::NoButton, Qt::NoButton);
        QVERIFY(placeHolderOf(source.strip())->isHidden());
        QCOMPARE(rowTexts(source.bar()), (QStringList {"A", "B", "C"}));
        QCOMPARE(log, QStringList());
    }

    // The press on C is a click of its own.
    sendMouse(c, QEvent::MouseButtonPress, QPoint(10, 10));
    QCOMPARE(log, (QStringList {"current:2", "clicked:2"}));
    log.clear();
    if (intoTarget) {
        QPointer<QWidget> page = source.tabs.widget(2);
        DropWhenDragged drop(stripOf(barOf(&target)), pastTheLastTab(barOf(&target)));
        sendMouse(c, QEvent::MouseMove, QPoint(10, 24), Qt::NoButton); // decides: out of the row
        sendMouse(c, QEvent::MouseMove, QPoint(10, 40), Qt::NoButton); // the drag runs
        QVERIFY(drop.accepted);
        QCOMPARE(rowTexts(barOf(&target)), (QStringList {"T", "U", "V", "C"}));
        QCOMPARE(target.widget(3), page.data());
        QCOMPARE(target.currentIndex(), 3);
        QCOMPARE(stackOf(&target)->currentWidget(), page.data());
        QCOMPARE(rowTexts(source.bar()), (QStringList {"A", "B"}));
        QCOMPARE(pageNames(&source.tabs), (QStringList {"page A", "page B"}));
        return;
    }
    sendMouse(c, QEvent::MouseMove, QPoint(18, 10), Qt::NoButton);
    moveLeftEdgeTo(c, 0);
    sendMouse(c, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(log, (QStringList {"moved:2,0", "current:0"}));
    QCOMPARE(rowTexts(source.bar()), (QStringList {"C", "A", "B"}));
    QCOMPARE(pageNames(&source.tabs), (QStringList {"page C", "page A", "page B"}));
    QCOMPARE(selectedIndexes(source.bar()), QList<int> {0});
    QCOMPARE(stackOf(&source.tabs)->currentWidget()->objectName(), QStringLiteral("page C"));
}

void TestFolimarkDrag::hostUsesIndexesDuringASidewaysDrag_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("other"); // at another index, else at currentIndex()
    QTest::addColumn<bool>("dialog"); // a modal dialog takes the release, else the button is held
    QTest::addColumn<QStringList>("order"); // the pages' order after the gesture
    // A is dragged past C; a change that keeps the drag going lets it land there.
    const QStringList dropped {"B", "C", "A", "D"};
    const QList<std::tuple<const char *, QStringList, QStringList>> changes {
        {"text", dropped, dropped},
        {"tool tip", dropped, dropped},
        {"icon", dropped, dropped},
        {"named icon", dropped, dropped},
        {"closeable", dropped, dropped},
        {"remove", {"B", "C", "D"}, {"A", "C", "D"}},
        {"insert", {"N", "A", "B", "C", "D"}, {"A", "N", "B", "C", "D"}},
        {"close button", {"B", "C", "D"}, {"A", "C", "D"}},
        // The menu makes the tab current, which ends the drag of another one.
        {"context menu", dropped, {"A", "B", "C", "D"}},
    };
    for (bool dialog : {false, true}) {
        for (const auto &[change, onCurrent, onOther] : changes) {
            for (bool other : {false, true}) {
                QTest::addRow("%s, %s, %s", change, other ? "another tab" : "current tab",
                              dialog ? "release to a dialog" : "button held")
                    << QString::fromLatin1(change) << other << dialog << (other ? onOther : onCurrent);
            }
        }
    }
}

void TestFolimarkDrag::hostUsesIndexesDuringASidewaysDrag()
{
    // A, current, is dragged sideways past C: the row shows B, C, A, D while the
    // pages keep their order until the drop. The host reads and changes tabs by
    // index meanwhile, at currentIndex() or at 1, as an autosave timer or a file
    // watcher does; every index must name its page's tab, before and after the drop.
    QFETCH(QString, change);
    QFETCH(bool, other);
    QFETCH(bool, dialog);
    QFETCH(QStringList, order);
    Row row({60, 60, 60, 60});
    QVERIFY(showLaidOut(&row.tabs));
    IconNames icons;
    const QList<QColor> colours {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QMap<QString, QString> expected; // page name: what its tab shows
    for (int i = 0; i < row.tabs.count(); ++i) {
        const QString text = row.tabs.tabText(i);
        row.tabs.setTabToolTip(i, QStringLiteral("tip ") + text);
        row.tabs.setTabIcon(i, icons.add(text, colours.at(i)));
        expected.insert(row.tabs.widget(i)->objectName(), QStringLiteral("%1|tip %1|%1|closeable").arg(text));
    }
    const QIcon mark = icons.add(QStringLiteral("mark"), Qt::black);
    icons.add(QStringLiteral("history"), QTheme::instance()->icon(QStringLiteral("history")));
    auto shown = [&] {
        QStringList tabs;
        for (int i = 0; i < row.tabs.count(); ++i)
            tabs << tabShown(&row.tabs, i, icons);
        return tabs;
    };
    auto wanted = [&] {
        QStringList tabs;
        for (int i = 0; i < row.tabs.count(); ++i)
            tabs << (row.tabs.widget(i) ? expected.value(row.tabs.widget(i)->objectName())
                                        : QStringLiteral("no page"));
        return tabs;
    };

    QPointer<Tab> a = row.tab(0);
    pressAndMove(a, 8, 0);
    moveLeftEdgeTo(a, 130);
    QCOMPARE(rowTexts(row.bar()), (QStringList {"B", "C", "_", "D"}));
    if (dialog) {
        whenModal<QDialog>([](QDialog *shown) {
            QTest::mouseRelease(shown, Qt::LeftButton, {}, QPoint(5, 5));
            shown->reject();
        });
        QDialog modal(&row.tabs);
        modal.exec();
        QVERIFY(!placeHolderOf(row.strip())->isHidden()); // the strip never saw the release
    }
    QCOMPARE(row.tabs.currentIndex(), 0);
    QCOMPARE(stackOf(&row.tabs)->currentWidget()->objectName(), QStringLiteral("page A"));
    QCOMPARE(shown(), wanted());

    const int index = other ? 1 : row.tabs.currentIndex();
    // The host knows its pages by name: the tab it means is that page's.
    const QString page = row.tabs.widget(index)->objectName();
    const QString name = page.mid(5);
    auto expect = [&](int part, const QString &value) {
        QStringList parts = expected.value(page).split(u'|');
        parts[part] = value;
        expected.insert(page, parts.join(u'|'));
    };
    QString contextPage;
    connect(&row.tabs, &QFolimark::tabContextMenuRequested, this, [&](int at) {
        contextPage = row.tabs.widget(at) ? row.tabs.widget(at)->objectName() : QString();
    });
    connect(&row.tabs, &QFolimark::tabCloseRequested, this, [&](int at) { row.tabs.removeTab(at); });
    if (change == QLatin1String("text")) {
        row.tabs.setTabText(index, name + QStringLiteral(" *"));
        expect(0, name + QStringLiteral(" *"));
    } else if (change == QLatin1String("tool tip")) {
        row.tabs.setTabToolTip(index, QStringLiteral("changed"));
        expect(1, QStringLiteral("changed"));
    } else if (change == QLatin1String("icon")) {
        row.tabs.setTabIcon(index, mark);
        expect(2, QStringLiteral("mark"));
    } else if (change == QLatin1String("named icon")) {
        row.tabs.setTabNamedIcon(index, QStringLiteral("history"), false);
        expect(2, QStringLiteral("history"));
    } else if (change == QLatin1String("closeable")) {
        row.bar()->setTabCloseable(index, false);
        expect(3, QStringLiteral("fixed"));
    } else if (change == QLatin1String("remove")) {
        row.tabs.removeTab(index);
        expected.remove(page);
    } else if (change == QLatin1String("insert")) {
        auto *added = new QWidget;
        added->setObjectName(QStringLiteral("page N"));
        row.tabs.insertTab(index, added, QStringLiteral("N"));
        expected.insert(added->objectName(), QStringLiteral("N||none|closeable"));
    } else if (change == QLatin1String("close button")) {
        closeButtonOf(tabWithText(row.strip(), name))->click();
        expected.remove(page);
    } else if (change == QLatin1String("context menu")) {
        Tab *tab = tabWithText(row.strip(), name);
        const QPoint global = tab->mapToGlobal(tab->rect().center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, row.tabs.mapFromGlobal(global), global);
        QApplication::sendEvent(&row.tabs, &event);
        QCOMPARE(contextPage, page);
    }
    QCOMPARE(shown(), wanted());

    // The gesture ends: at the release, or at the next press once a dialog took it.
    if (!dialog) {
        if (a && row.strip()->indexOf(a) >= 0)
            sendMouse(a, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    } else {
        Tab *d = tabWithText(row.strip(), QStringLiteral("D"));
        sendMouse(d, QEvent::MouseButtonPress, QPoint(10, 10));
        sendMouse(d, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    }

    QStringList pages;
    for (const QString &letter : order)
        pages << QStringLiteral("page ") + letter;
    QCOMPARE(pageNames(&row.tabs), pages);
    QCOMPARE(shown(), wanted());
    // The row shows the tabs in the same order, none missing, and no placeholder.
    QStringList texts;
    for (int i = 0; i < row.tabs.count(); ++i)
        texts << row.tabs.tabText(i);
    QCOMPARE(rowTexts(row.bar()), texts);
    QVERIFY(placeHolderOf(row.strip())->isHidden());
    QCOMPARE(selectedIndexes(row.bar()), QList<int> {row.tabs.currentIndex()});
    QCOMPARE(stackOf(&row.tabs)->currentWidget(), row.tabs.widget(row.tabs.currentIndex()));
}

void TestFolimarkDrag::sidewaysDropLandsUnderThePointer_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");
    QTest::addColumn<QStringList>("order");
    const QList<std::tuple<const char *, int, int, QStringList>> drags {
        {"B onto A", 1, 0, {"B", "A", "C", "D"}},
        {"A onto D", 0, 3, {"B", "C", "D", "A"}},
        {"D onto A", 3, 0, {"D", "A", "B", "C"}},
        {"C onto B", 2, 1, {"A", "C", "B", "D"}},
    };
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const auto &[name, from, onto, order] : drags) {
            QTest::addRow("%s, %s", name, direction == Qt::LeftToRight ? "left to right" : "right to left")
                << direction << from << onto << order;
        }
    }
}

void TestFolimarkDrag::sidewaysDropLandsUnderThePointer()
{
    // A tab dragged by its centre onto another tab's centre takes that tab's slot,
    // as in Qt's own tab widget, whichever way the row runs.
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(QStringList, order);
    QGuiApplication::setLayoutDirection(direction);
    Row row({60, 60, 60, 60});
    QTabWidget reference;
    reference.setMovable(true);
    reference.resize(600, 120);
    // Tabs as wide as the row's: Qt's tab bar reorders by where the dragged tab's
    // edges land, and with tabs as wide as their letters in the font in use, a
    // gesture from centre to centre may stop a slot short there.
    reference.tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: 60px; }"));
    for (const QString &text : tabTexts(&row.tabs))
        reference.addTab(new QWidget, text);
    QVERIFY(showLaidOut(&row.tabs));
    QVERIFY(showLaidOut(&reference));
    QCOMPARE(row.tab(0)->x() > row.tab(1)->x(), direction == Qt::RightToLeft);

    dragSideways(&reference, from, onto);
    dragSideways(&row.tabs, from, onto);
    QCOMPARE(tabTexts(&reference), order);
    QCOMPARE(tabTexts(&row.tabs), tabTexts(&reference));
    QCOMPARE(rowTexts(row.bar()), order);
    QCOMPARE(row.tabs.currentIndex(), onto);
    QCOMPARE(stackOf(&row.tabs)->currentWidget()->objectName(), QStringLiteral("page ") + order.at(onto));
}

void TestFolimarkDrag::sidewaysDropAfterTheHostKeptItsTab_data()
{
    QTest::addColumn<bool>("vetoAlways"); // else only the press's change is refused
    QTest::addColumn<int>("onto");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("current");
    QTest::newRow("onto the kept tab") << false << 0 << QStringList {"B", "A", "C", "D"} << "B";
    QTest::newRow("past the kept tab") << false << 2 << QStringList {"A", "C", "B", "D"} << "B";
    QTest::newRow("onto the kept tab, refused again") << true << 0 << QStringList {"B", "A", "C", "D"} << "A";
}

void TestFolimarkDrag::sidewaysDropAfterTheHostKeptItsTab()
{
    // The host puts A back from its currentChanged() slot when the press on B makes
    // B current ("save first?" answered no); then B is dragged sideways and dropped.
    // One tab is current, drawn selected, shown and announced alike.
    QFETCH(bool, vetoAlways);
    QFETCH(int, onto);
    QFETCH(QStringList, order);
    QFETCH(QString, current);
    Row row({60, 60, 60, 60});
    QVERIFY(showLaidOut(&row.tabs));
    QWidget *pageA = row.tabs.widget(0);
    bool vetoed = false;
    QPointer<QWidget> announced;
    connect(&row.tabs, &QFolimark::currentChanged, this, [&](int index) {
        announced = row.tabs.widget(index);
        if (announced != pageA && (vetoAlways || !std::exchange(vetoed, true)))
            row.tabs.setCurrentWidget(pageA);
    });

    // A host listening to the bar finds the move made, A still current.
    QStringList atTheMove;
    connect(row.bar(), &QTabBarEx::tabMoved, this, [&] { atTheMove << currentTab(&row.tabs); });

    dragSideways(&row.tabs, 1, onto);
    QVERIFY(vetoed || vetoAlways);
    QCOMPARE(atTheMove, QStringList {"A"});
    QCOMPARE(tabTexts(&row.tabs), order);
    QStringList pages;
    for (const QString &text : order)
        pages << QStringLiteral("page ") + text;
    QCOMPARE(pageNames(&row.tabs), pages);
    QCOMPARE(currentTab(&row.tabs), current);
    QCOMPARE(announced.data(), row.tabs.widget(row.tabs.currentIndex()));
}

// ---------------------------------------------------------------------------
// Drops

void TestFolimarkDrag::dragEnterAndMoveTestTheFormat()
{
    Row row;
    for (bool withFormat : {true, false}) {
        QMimeData mime;
        if (withFormat)
            mime.setData(TAB_FORMAT, QByteArrayLiteral("anything"));
        else
            mime.setText(QStringLiteral("tab"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row.strip(), &enter);
        QCOMPARE(enter.isAccepted(), withFormat);
        QDragMoveEvent move(QPoint(6, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row.strip(), &move);
        QCOMPARE(move.isAccepted(), withFormat);
        if (withFormat)
            QCOMPARE(move.dropAction(), Qt::MoveAction);
        QDragLeaveEvent leave;
        QApplication::sendEvent(row.strip(), &leave);
    }
}

void TestFolimarkDrag::dropsBetweenTabWidgets_data()
{
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QString>("where"); // "past the last tab", "on T3", "in a gap", "below the tabs"
    QTest::addColumn<int>("at");
    for (bool rightToLeft : {false, true}) {
        const char *direction = rightToLeft ? "right to left" : "left to right";
        QTest::addRow("past the last tab, %s", direction) << rightToLeft << "past" << 3;
        QTest::addRow("onto the third tab, %s", direction) << rightToLeft << "third" << 2;
        QTest::addRow("into a gap between tabs, %s", direction) << rightToLeft << "gap" << 3;
        QTest::addRow("below the tabs, %s", direction) << rightToLeft << "below" << 3;
    }
}

void TestFolimarkDrag::dropsBetweenTabWidgets()
{
    QFETCH(bool, rightToLeft);
    QFETCH(QString, where);
    QFETCH(int, at);
    if (rightToLeft)
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    Row source;
    QFolimark target;
    target.resize(600, 120);
    // Tabs lower than the strip, with room below them.
    target.setFont(fontOfLowTabs(target.font()));
    addPages(&target, 3, QStringLiteral("T"));
    target.setTabsClosable(false);
    stripOf(barOf(&target))->layout()->itemAt(0)->layout()->setSpacing(6);
    QVERIFY(showLaidOut(&source.tabs));
    QVERIFY(showLaidOut(&target));

    // The dragged tab: B, pressed (and so current), with a themed icon and a tool tip.
    const int receivers = themeReceivers();
    source.bar()->setTabNamedIcon(1, QStringLiteral("copy"));
    source.bar()->setTabToolTip(1, QStringLiteral("tip"));
    QCOMPARE(themeReceivers(), receivers + 1);
    source.tabs.setCurrentIndex(1);
    QPointer<Tab> dragged = source.tab(1);
    QPointer<QWidget> page = source.tabs.widget(1);
    const QImage picture = dragged->icon().pixmap(16).toImage();

    TabStrip *strip = stripOf(barOf(&target));
    QPoint point;
    if (where == QLatin1String("past"))
        point = pastTheLastTab(barOf(&target));
    else if (where == QLatin1String("third"))
        point = rightToLeft ? tabAt(barOf(&target), 2)->geometry().topRight()
                            : tabAt(barOf(&target), 2)->geometry().topLeft();
    else if (where == QLatin1String("gap"))
        point = QPoint(rightToLeft ? tabAt(barOf(&target), 0)->geometry().left() - 3
                                   : tabAt(barOf(&target), 0)->geometry().right() + 3,
                       10);
    else
        point = QPoint(tabAt(barOf(&target), 0)->geometry().center().x(),
                       tabAt(barOf(&target), 0)->geometry().bottom() + 2);
    QVERIFY(point.y() < strip->height());

    BarLog sourceLog(source.bar());
    BarLog targetLog(barOf(&target));
    const Drop drop = dropOn(strip, point, source.strip(), dragged, 1);
    QVERIFY(drop.accepted);
    QCOMPARE(drop.action, Qt::MoveAction);

    QStringList texts {"T", "U", "V"};
    texts.insert(at, QStringLiteral("B"));
    QCOMPARE(rowTexts(barOf(&target)), texts);
    QCOMPARE(target.widget(at), page.data());
    QCOMPARE(page->parentWidget(), stackOf(&target));
    QCOMPARE(target.currentIndex(), at);
    QCOMPARE(stackOf(&target)->currentWidget(), page.data());
    QCOMPARE(targetLog, QStringList {QStringLiteral("current:%1").arg(at)});

    QCOMPARE(rowTexts(source.bar()), (QStringList {"A", "C"}));
    QCOMPARE(pageNames(&source.tabs), (QStringList {"page A", "page C"}));
    QCOMPARE(source.tabs.currentIndex(), 1);
    QCOMPARE(stackOf(&source.tabs)->currentWidget()->objectName(), QStringLiteral("page C"));
    QCOMPARE(sourceLog, QStringList {"current:1"});

    // Text and picture travel; the tool tip, the theme link and the closeable flag
    // (the target's own applies) do not. The old tab goes once back in the loop.
    QCOMPARE(target.tabText(at), QStringLiteral("B"));
    QCOMPARE(target.tabIcon(at).pixmap(16).toImage(), picture);
    QCOMPARE(target.tabToolTip(at), QString());
    QCOMPARE(tabAt(barOf(&target), at)->toolTipDuration(), -1);
    QVERIFY(!barOf(&target)->isTabCloseable(at));
    QVERIFY(dragged);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dragged);
    QCOMPARE(themeReceivers(), receivers);
}

void TestFolimarkDrag::droppingTheOnlyTab()
{
    QFolimark source;
    QFolimark target;
    addPages(&source, 1);
    addPages(&target, 2, QStringLiteral("T"));
    QVERIFY(showLaidOut(&target));
    BarLog sourceLog(barOf(&source));
    const Drop drop = dropOn(stripOf(barOf(&target)), pastTheLastTab(barOf(&target)), stripOf(barOf(&source)),
                             tabAt(barOf(&source), 0), 0);
    QVERIFY(drop.accepted);
    QCOMPARE(source.count(), 0);
    QCOMPARE(source.currentIndex(), -1);
    QCOMPARE(sourceLog, QStringList {"current:-1"});
    QCOMPARE(rowTexts(barOf(&target)), (QStringList {"T", "U", "A"}));
    QCOMPARE(pageNames(&target), (QStringList {"page T", "page U", "page A"}));
}

void TestFolimarkDrag::pagesDeletedByHostSlotsDuringADrop_data()
{
    QTest::addColumn<bool>("sourceSlot");
    QTest::addColumn<QStringList>("sourceTexts");
    QTest::addColumn<QStringList>("targetTexts");
    // B of A, B, C is dropped past the last of T, U, V; a slot on one side's
    // currentChanged() deletes the first page of the other.
    QTest::newRow("the target's slot deletes a source page")
        << false << QStringList {"C"} << QStringList {"T", "U", "V", "B"};
    QTest::newRow("the source's slot deletes a target page")
        << true << QStringList {"A", "C"} << QStringList {"U", "V", "B"};
}

void TestFolimarkDrag::pagesDeletedByHostSlotsDuringADrop()
{
    QFETCH(bool, sourceSlot);
    QFETCH(QStringList, sourceTexts);
    QFETCH(QStringList, targetTexts);
    Row source;
    QFolimark target;
    QVERIFY(showWithTarget(source, target));
    source.tabs.setCurrentIndex(1);

    QFolimark *announcing = sourceSlot ? &source.tabs : &target;
    QFolimark *other = sourceSlot ? &target : &source.tabs;
    QPointer<QWidget> victim = other->widget(0);
    connect(announcing, &QFolimark::currentChanged, announcing, [&victim] { delete victim.data(); });
    const Drop drop
        = dropOn(stripOf(barOf(&target)), pastTheLastTab(barOf(&target)), source.strip(), source.tab(1), 1);
    QVERIFY(drop.accepted);
    QVERIFY(!victim);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(rowTexts(source.bar()), sourceTexts);
    QCOMPARE(rowTexts(barOf(&target)), targetTexts);
    // Each tab still stands for its own page, on both sides.
    for (QFolimark *tabs : {&source.tabs, &target}) {
        QStringList expected;
        for (const QString &text : rowTexts(barOf(tabs)))
            expected << QStringLiteral("page ") + text;
        QCOMPARE(pageNames(tabs), expected);
        QCOMPARE(stackOf(tabs)->currentWidget(), tabs->widget(tabs->currentIndex()));
    }
}

void TestFolimarkDrag::dropsOnTheOwnStrip_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("where"); // "on N" or "past"
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("expectedSignals");
    QTest::addColumn<int>("current");
    QTest::newRow("tab 1 onto tab 3")
        << 1 << "on 3" << QStringList {"A", "C", "D", "B"} << QStringList {"moved:1,3", "current:3"} << 3;
    QTest::newRow("tab 1 onto itself")
        << 1 << "on 1" << QStringList {"A", "B", "C", "D"} << QStringList() << 1;
    QTest::newRow("tab 1 past the last")
        << 1 << "past" << QStringList {"A", "C", "D", "B"} << QStringList {"moved:1,4", "current:3"} << 3;
    QTest::newRow("the last tab past the end")
        << 3 << "past" << QStringList {"A", "B", "C", "D"} << QStringList {"moved:3,4"} << 3;
    QTest::newRow("tab 2 onto tab 0")
        << 2 << "on 0" << QStringList {"C", "A", "B", "D"} << QStringList {"moved:2,0", "current:0"} << 0;
}

void TestFolimarkDrag::dropsOnTheOwnStrip()
{
    QFETCH(int, from);
    QFETCH(QString, where);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expectedSignals);
    QFETCH(int, current);
    Row row({60, 60, 60, 60});
    QVERIFY(showLaidOut(&row.tabs));
    row.tabs.setCurrentIndex(from); // the press that began the drag made it current
    const QString pageName = row.tabs.widget(from)->objectName();
    Tab *tab = row.tab(from);
    const QPoint point = where == QLatin1String("past") ? pastTheLastTab(row.bar())
                                                        : centreOf(row.tab(where.mid(3).toInt()));
    BarLog log(row.bar());
    // A host slot on currentChanged finds the moved page shown.
    QString shownWhenAnnounced;
    connect(&row.tabs, &QFolimark::currentChanged, this,
            [&] { shownWhenAnnounced = stackOf(&row.tabs)->currentWidget()->objectName(); });

    const Drop drop = dropOn(row.strip(), point, row.strip(), tab, from);
    QVERIFY(drop.accepted);
    QCOMPARE(rowTexts(row.bar()), texts);
    QCOMPARE(log, expectedSignals);
    QCOMPARE(row.tabs.currentIndex(), current);
    QCOMPARE(selectedIndexes(row.bar()), QList<int> {current});
    QCOMPARE(row.tabs.widget(int(texts.indexOf(tab->text())))->objectName(), pageName);
    QCOMPARE(stackOf(&row.tabs)->currentWidget()->objectName(), pageName);
    if (expectedSignals.contains(QStringLiteral("current:%1").arg(current)))
        QCOMPARE(shownWhenAnnounced, pageName);

    // Still one close request per click, under the new index.
    log.clear();
    closeButtonOf(tab)->click();
    QCOMPARE(log, QStringList {QStringLiteral("close:%1").arg(current)});
}

void TestFolimarkDrag::ignoredDrops()
{
    Row source;
    Row target;
    QTabBarEx loose; // a bar outside any tab widget
    addTabs(&loose, 2);
    QVERIFY(showLaidOut(&target.tabs));
    const QPoint point = pastTheLastTab(target.bar());
    auto unchanged = [&] {
        return rowTexts(source.bar()) == QStringList {"A", "B", "C"}
        && rowTexts(target.bar()) == QStringList {"A", "B", "C"} && source.tabs.count() == 3
            && target.tabs.count() == 3 && loose.count() == 2;
    };

    // Without the format, or without a record (another program's drag).
    QVERIFY(!dropOn(target.strip(), point, source.strip(), source.tab(1), 1, false).accepted);
    QVERIFY(!dropOn(target.strip(), point, nullptr, nullptr, -1).accepted);
    // A record that no longer describes its strip: a tab gone, a stale index.
    QVERIFY(!dropOn(target.strip(), point, source.strip(), nullptr, 1).accepted);
    QVERIFY(!dropOn(target.strip(), point, source.strip(), source.tab(1), 2).accepted);
    QVERIFY(!dropOn(target.strip(), point, source.strip(), source.tab(1), -1).accepted);
    // From or onto a strip without a tab widget.
    QVERIFY(!dropOn(target.strip(), point, stripOf(&loose), tabAt(&loose, 0), 0).accepted);
    QVERIFY(!dropOn(stripOf(&loose), QPoint(300, 10), source.strip(), source.tab(0), 0).accepted);
    QVERIFY(unchanged());

    // A record whose strip was deleted.
    {
        auto gone = std::make_unique<QFolimark>();
        addPages(gone.get(), 1);
        QVariantMap record;
        record.insert(QStringLiteral("source_strip"),
                      QVariant::fromValue(QPointer<QObject>(stripOf(barOf(gone.get())))));
        record.insert(QStringLiteral("widget"),
                      QVariant::fromValue(QPointer<QObject>(tabAt(barOf(gone.get()), 0))));
        record.insert(QStringLiteral("from_index"), 0);
        gone.reset();
        qApp->setProperty(RECORD, record);
        QMimeData mime;
        mime.setData(TAB_FORMAT, QByteArrayLiteral("tab"));
        const Drop drop = deliverDrop(target.strip(), point, &mime);
        qApp->setProperty(RECORD, QVariant());
        QVERIFY(!drop.accepted);
    }
    QVERIFY(unchanged());

    // Only the strip takes a tab: the page area does not.
    QVERIFY(!stackOf(&target.tabs)->acceptDrops());
    QVERIFY(!target.tabs.acceptDrops());
}

void TestFolimarkDrag::hostChangesTheCurrentTabDuringTheDrag_data()
{
    QTest::addColumn<int>("hostCurrent");
    QTest::addColumn<QString>("where"); // "on N" or "past"
    QTest::addColumn<QStringList>("expectedSignals");
    // The moved tab takes the index of the tab the host made current.
    QTest::newRow("the last tab, drop past it") << 3 << "past" << QStringList {"moved:1,4", "current:3"};
    QTest::newRow("the last tab, drop on it") << 3 << "on 3" << QStringList {"moved:1,3", "current:3"};
    QTest::newRow("the first tab, drop past the last")
        << 0 << "past" << QStringList {"moved:1,4", "current:3"};
}

void TestFolimarkDrag::hostChangesTheCurrentTabDuringTheDrag()
{
    // The drag's own loop runs the host's timers: B was pressed (and so made
    // current), then the host made another tab current before the drop.
    QFETCH(int, hostCurrent);
    QFETCH(QString, where);
    QFETCH(QStringList, expectedSignals);
    Row row({60, 60, 60, 60});
    QVERIFY(showLaidOut(&row.tabs));
    row.tabs.setCurrentIndex(1);
    Tab *b = row.tab(1);
    row.tabs.setCurrentIndex(hostCurrent);
    const QPoint point = where == QLatin1String("past") ? pastTheLastTab(row.bar())
                                                        : centreOf(row.tab(where.mid(3).toInt()));
    BarLog log(row.bar());
    // The move is announced with the host's current tab still current.
    QStringList atTheMove;
    connect(row.bar(), &QTabBarEx::tabMoved, this, [&] { atTheMove << currentTab(&row.tabs); });
    QVERIFY(dropOn(row.strip(), point, row.strip(), b, 1).accepted);

    QCOMPARE(atTheMove, QStringList {QString(QChar(u'A' + hostCurrent))});
    QCOMPARE(rowTexts(row.bar()), (QStringList {"A", "C", "D", "B"}));
    QCOMPARE(log, expectedSignals);
    QCOMPARE(row.tabs.currentIndex(), 3);
    QCOMPARE(selectedIndexes(row.bar()), QList<int> {3});
    QCOMPARE(pageNames(&row.tabs), (QStringList {"page A", "page C", "page D", "page B"}));
    QCOMPARE(stackOf(&row.tabs)->currentWidget()->objectName(), QStringLiteral("page B"));
}

void TestFolimarkDrag::dropFollowedByAHostClosingATab()
{
    // The target's host closes its preview tab in front once another tab becomes
    // current: the tabs shift under the drop index.
    Row source;
    QFolimark target;
    QVERIFY(showWithTarget(source, target));
    connect(&target, &QFolimark::currentChanged, &target, [&target](int index) {
        if (index > 0 && target.tabText(0) == QLatin1String("T"))
            target.removeTab(0);
    });
    source.tabs.setCurrentIndex(1);
    QPointer<QWidget> page = source.tabs.widget(1);
    const QPoint point = tabAt(barOf(&target), 2)->geometry().center();
    QVERIFY(dropOn(stripOf(barOf(&target)), point, source.strip(), source.tab(1), 1).accepted);

    QCOMPARE(rowTexts(barOf(&target)), (QStringList {"U", "B", "V"}));
    QCOMPARE(target.currentIndex(), 1);
    QCOMPARE(selectedIndexes(barOf(&target)), QList<int> {1});
    QCOMPARE(stackOf(&target)->currentWidget(), page.data());
}

void TestFolimarkDrag::dropIntoATabWidgetInsideTheDraggedPage_data()
{
    QTest::addColumn<bool>("pageIsTheTarget"); // else the target lies deeper inside the page
    QTest::newRow("the page is the target") << true;
    QTest::newRow("the target is inside the page") << false;
}

void TestFolimarkDrag::dropIntoATabWidgetInsideTheDraggedPage()
{
    // The outer tab B is dragged out of its row and dropped on the inner row, on
    // screen inside B's own page.
    QFETCH(bool, pageIsTheTarget);
    Row outer;
    auto *inner = new QFolimark;
    addPages(inner, 2, QStringLiteral("X"));
    QWidget *page = inner;
    if (!pageIsTheTarget) {
        page = new QWidget;
        auto *layout = new QHBoxLayout(page);
        auto *middle = new QWidget;
        (new QHBoxLayout(middle))->addWidget(inner);
        layout->addWidget(middle);
    }
    page->setObjectName(QStringLiteral("page N"));
    outer.tabs.insertTab(1, page, QStringLiteral("N"));
    outer.tabs.setCurrentIndex(1);
    QVERIFY(showLaidOut(&outer.tabs));
    QVERIFY(inner->isVisible());

    BarLog outerLog(outer.bar());
    BarLog innerLog(barOf(inner));
    const Drop drop
        = dropOn(stripOf(barOf(inner)), pastTheLastTab(barOf(inner)), outer.strip(), outer.tab(1), 1);
    QVERIFY(!drop.accepted);
    QCOMPARE(rowTexts(outer.bar()), (QStringList {"A", "N", "B", "C"}));
    QCOMPARE(pageNames(&outer.tabs), (QStringList {"page A", "page N", "page B", "page C"}));
    QCOMPARE(outer.tabs.currentIndex(), 1);
    QCOMPARE(stackOf(&outer.tabs)->currentWidget(), page);
    QCOMPARE(rowTexts(barOf(inner)), (QStringList {"X", "Y"}));
    QCOMPARE(outerLog, QStringList());
    QCOMPARE(innerLog, QStringList());
}

// ---------------------------------------------------------------------------
// The real gesture: press a tab, drag it down out of its row, across into another
// window and release it there. Needs a window system with drag and drop (run under
// xvfb-run with QT_QPA_PLATFORM=xcb); skipped on the offscreen platform.

namespace {

// Runs action inside the drag's own event loop, once the drag has started. A timer
// started before the press would run it in the press itself whenever the machine
// stalls for longer than the timer's interval meanwhile.
void whileDragging(QObject *context, std::function<void()> action)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, action = std::move(action)] {
        if (qApp->property(RECORD).isNull())
            return;
        poll->stop();
        action();
    });
    poll->start(10);
}

} // namespace

void TestFolimarkDrag::liveDragBetweenWindows()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the xcb platform (run under xvfb-run with QT_QPA_PLATFORM=xcb)");

    QFolimark source;
    QFolimark target;
    addPages(&source, 3);
    addPages(&target, 3, QStringLiteral("T"));
    source.setGeometry(40, 40, 400, 160);
    target.setGeometry(520, 40, 400, 160);
    QVERIFY(showLaidOut(&source));
    QVERIFY(showLaidOut(&target));
    QWindow *sourceWindow = source.windowHandle();
    QWindow *targetWindow = target.windowHandle();
    QVERIFY(sourceWindow && targetWindow);

    QPointer<Tab> dragged = tabAt(barOf(&source), 1);
    QPointer<QWidget> page = source.widget(1);
    bool insideTabEvent = false;
    bool deletedInsideTabEvent = false;
    connect(dragged, &QObject::destroyed, this, [&] { deletedInsideTabEvent = insideTabEvent; });

    const QPoint grab = dragged->mapTo(&source, QPoint(10, 10));
    bool dropRan = false;
    QObject timers; // goes before the locals the timers use
    // The pointer crosses into the other window and lets go over the empty end of
    // its row.
    whileDragging(&timers, [&] {
        const QPoint dropGlobal = stripOf(barOf(&target))->mapToGlobal(pastTheLastTab(barOf(&target)));
        const QPoint outGlobal = sourceWindow->mapToGlobal(grab + QPoint(0, 30));
        for (int step = 1; step <= 4; ++step) {
            const QPoint global = outGlobal + (dropGlobal - outGlobal) * step / 4;
            QTest::mouseMove(targetWindow, targetWindow->mapFromGlobal(global));
            QTest::qWait(50);
        }
        QTest::mouseRelease(targetWindow, Qt::LeftButton, Qt::NoModifier,
                            targetWindow->mapFromGlobal(dropGlobal));
        dropRan = true;
    });
    // A drag that the release did not end would wait for input for ever; a timer
    // lets go once more, after the tests' wait.
    QTimer::singleShot(testlimits::waitMs, &timers, [&] {
        if (!qApp->property(RECORD).isNull())
            QTest::mouseRelease(sourceWindow, Qt::LeftButton, Qt::NoModifier, grab);
    });

    QTest::mousePress(sourceWindow, Qt::LeftButton, Qt::NoModifier, grab);
    QCOMPARE(source.currentIndex(), 1);
    QTest::mouseMove(sourceWindow, grab + QPoint(0, 14)); // decides: out of the row
    {
        // The drag runs inside the tab's next move event.
        const QPoint at(10, 40);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(dragged->mapToGlobal(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        insideTabEvent = true;
        QApplication::sendEvent(dragged, &move);
        insideTabEvent = false;
    }
    QVERIFY(dropRan);
    QVERIFY(qApp->property(RECORD).isNull());

    QCOMPARE(rowTexts(barOf(&target)), (QStringList {"T", "U", "V", "B"}));
    QCOMPARE(target.widget(3), page.data());
    QCOMPARE(target.currentIndex(), 3);
    QCOMPARE(rowTexts(barOf(&source)), (QStringList {"A", "C"}));
    QCOMPARE(pageNames(&source), (QStringList {"page A", "page C"}));

    // The dragged tab went only after its own mouse event had returned.
    QVERIFY(!deletedInsideTabEvent);
    QTRY_VERIFY_WITH_TIMEOUT(!dragged, testlimits::waitMs);
}

namespace {

// A live drag out of a source tab widget, on the heap so that the host's code may
// delete it while the drag runs, towards a target tab widget beside it.
struct LiveDrag
{
    explicit LiveDrag(int sourceTabs)
        : source(new QFolimark)
    {
        addPages(source, sourceTabs);
        addPages(&target, 3, QStringLiteral("T"));
        source->setGeometry(40, 40, 400, 160);
        target.setGeometry(520, 40, 400, 160);
    }
    ~LiveDrag() { delete source.data(); }

    bool shown() { return showLaidOut(source) && showLaidOut(&target); }

    // Past the target's last tab, in the target window.
    QPoint dropPoint() { return stripOf(barOf(&target))->mapTo(&target, pastTheLastTab(barOf(&target))); }

    // Presses the tab and pulls it down out of its row; the drag runs, and ends,
    // inside this call.
    void dragOut(Tab *tab)
    {
        QWindow *window = source->windowHandle();
        const QPoint grab = tab->mapTo(source, QPoint(10, 10));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grab);
        QTest::mouseMove(window, grab + QPoint(0, 14));
        const QPoint at(10, 40);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(tab->mapToGlobal(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tab, &move);
    }

    QPointer<QFolimark> source;
    QFolimark target;
};

} // namespace

// The drag's event loop runs the host's code too: a timer deletes the source tab
// widget (the strip, the dragged tab and the drag object's parent with it) while the
// tab is being dragged, after closing the dragged tab or not. The drag ends there,
// nothing is dropped, nothing dangles and nothing is left over.
void TestFolimarkDrag::sourceDeletedDuringTheDrag_data()
{
    QTest::addColumn<bool>("closeTheTabFirst");
    QTest::newRow("tab widget deleted") << false;
    QTest::newRow("dragged tab closed, then tab widget deleted") << true;
}

void TestFolimarkDrag::sourceDeletedDuringTheDrag()
{
    QFETCH(bool, closeTheTabFirst);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the xcb platform (run under xvfb-run with QT_QPA_PLATFORM=xcb)");

    LiveDrag drag(3);
    QVERIFY(drag.shown());
    QPointer<Tab> dragged = tabAt(barOf(drag.source), 1);
    bool deletedDuringDrag = false;
    QObject timers;
    whileDragging(&timers, [&] {
        QWindow *targetWindow = drag.target.windowHandle();
        QTest::mouseMove(targetWindow, drag.dropPoint());
        QTest::qWait(50);
        deletedDuringDrag = !qApp->property(RECORD).isNull();
        if (closeTheTabFirst)
            drag.source->removeTab(1);
        delete drag.source.data();
        QTest::qWait(50);
        // Over the other strip, where a drop would be taken.
        QTest::mouseRelease(targetWindow, Qt::LeftButton, Qt::NoModifier, drag.dropPoint());
    });
    drag.dragOut(dragged);
    QVERIFY(deletedDuringDrag);
    QVERIFY(!drag.source);
    QVERIFY(qApp->property(RECORD).isNull());
    QCOMPARE(rowTexts(barOf(&drag.target)), (QStringList {"T", "U", "V"}));
    QTRY_VERIFY_WITH_TIMEOUT(!dragged, testlimits::waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(qApp->findChildren<QDrag *>().isEmpty(), testlimits::waitMs);
}

// The host closes a tab widget once its last tab has left it, as a detached window
// would. The deletion it asks for runs while the drag's own event loop still does.
void TestFolimarkDrag::emptiedSourceClosedByItsHost()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the xcb platform (run under xvfb-run with QT_QPA_PLATFORM=xcb)");

    LiveDrag drag(1);
    QFolimark *source = drag.source;
    connect(source, &QFolimark::currentChanged, source, [source](int index) {
        if (index < 0)
            source->deleteLater();
    });
    QVERIFY(drag.shown());
    QPointer<QWidget> page = source->widget(0);
    QObject timers;
    whileDragging(&timers, [&] {
        QWindow *targetWindow = drag.target.windowHandle();
        QTest::mouseMove(targetWindow, drag.dropPoint());
        QTest::qWait(50);
        QTest::mouseRelease(targetWindow, Qt::LeftButton, Qt::NoModifier, drag.dropPoint());
    });
    drag.dragOut(tabAt(barOf(source), 0));
    QTRY_VERIFY_WITH_TIMEOUT(!drag.source, testlimits::waitMs);
    QCOMPARE(rowTexts(barOf(&drag.target)), (QStringList {"T", "U", "V", "A"}));
    QCOMPARE(drag.target.widget(3), page.data());
    QVERIFY(qApp->property(RECORD).isNull());
    QTRY_VERIFY_WITH_TIMEOUT(qApp->findChildren<QDrag *>().isEmpty(), testlimits::waitMs);
}

QTEST_MAIN(TestFolimarkDrag)
#include "tst_folimark_drag.moc"
